#pragma once

#include "core/ZRTProcessorAccess.h"
#include "shell/ZRTServiceAddresses.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <functional>

/** The instance's processing settings: the tree "Global_Properties" with the number of 2x
    oversampling stages ("OversamplingFactor", 0..2) and the index of the graph's internal block
    size ("InternalBlockSize", 0..5 = 8..256 samples at 44.1 kHz, anything else 256).

    The tree is what presets and the host state save and restore. The audio thread never reads
    it: every change of the tree (by any writer) is mirrored into atomics here and raises the
    matching pending-change flag, which the processor takes with an exchange when it applies the
    change. The service addresses are read from the environment once, at construction. */
class ZRTProcessorSettings : public ZRTProcessorAccess,
                             private juce::ValueTree::Listener
{
public:
    static const juce::Identifier SETTINGS_TREE_TYPE;          // "Global_Properties"
    static const juce::Identifier OVERSAMPLE_FACTOR_PROPERTY;  // "OversamplingFactor"
    static const juce::Identifier INTERNAL_BLOCK_SIZE;         // "InternalBlockSize"

    static constexpr int DEFAULT_OVERSAMPLING_STAGES = 0;
    static constexpr int MAX_OVERSAMPLING_STAGES = 2;
    static constexpr int DEFAULT_INTERNAL_BLOCK_SIZE_INDEX = 5;
    static constexpr double INTERNAL_BLOCK_SIZE_REFERENCE_RATE = 44100.0;

    /** Message thread (processor construction). Writes the two defaults where absent. */
    explicit ZRTProcessorSettings (ZRTProcessorInterface* processorInterface);
    ~ZRTProcessorSettings() override;

    /** The live settings tree. Message thread or the host's state thread; never the audio thread. */
    juce::ValueTree& getSettingsTree() noexcept { return mSettingsTree; }

    /** Writes the number of stages, clamped to 0..2, only when it changes. Not the audio thread. */
    void setOversamplingStages (int stages);
    /** Writes the block-size index only when it changes. Not the audio thread. */
    void setInternalBlockSizeIndex (int index);

    /** Applies a saved "Global_Properties" tree (a preset's or the host state's): the stages
        clamped to 0..2, each property written only when it changes; missing or unreadable
        values keep the present ones. Not the audio thread. */
    void applySettingsTree (const juce::ValueTree& savedTree);

    /** Reads an int property without undefined conversions: NaN and infinities give
        `defaultValue`, huge numbers the nearest int. */
    static int readIntProperty (const juce::ValueTree& tree, const juce::Identifier& property, int defaultValue);

    /** Any thread: the mirrored values. Stages are always within 0..2. */
    int getOversamplingStages() const noexcept { return mOversamplingStages.load(); }
    int getInternalBlockSizeIndex() const noexcept { return mInternalBlockSizeIndex.load(); }

    /** Any thread; each returns whether a change was pending and clears the flag. */
    bool takePendingOversamplingChange() noexcept { return mPendingOversamplingChange.exchange (false); }
    bool takePendingBlockSizeChange() noexcept { return mPendingBlockSizeChange.exchange (false); }
    bool hasPendingChange() const noexcept { return mPendingOversamplingChange.load() || mPendingBlockSizeChange.load(); }

    /** The session tempo scalar that the block road last passed on to the nodes (-1 before the
        first block). Audio thread. */
    float getLastTempoScalar() const noexcept { return mLastTempoScalar.load (std::memory_order_relaxed); }
    void setLastTempoScalar (float scalar) noexcept { mLastTempoScalar.store (scalar, std::memory_order_relaxed); }

    /** Called on the writing thread after a pending flag was raised (never on the audio thread).
        The processor uses it to schedule the change on the message thread. */
    void setPendingChangeCallback (std::function<void()> callback);

    /** The host's name for usage events: the framework's description of a known host, otherwise
        "Unknown - " and the host application's file name without extension. */
    juce::String getHostTypeString() const;

    /** The service addresses read from the environment when this object was constructed. */
    const ZRTServiceAddresses& getServiceAddresses() const noexcept { return mServiceAddresses; }

    /** Graph block size in samples for a block-size index and an oversampled rate:
        the table entry (256 outside 0..5) scaled by max(44100, rate) / 44100, truncated. */
    static int getInternalBlockSize (int index, double oversampledSampleRate) noexcept;
    /** The block-size table entry for an index (256 outside 0..5). */
    static int getInternalBlockSizeBase (int index) noexcept;
    static int clampOversamplingStages (int stages) noexcept;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    void _readTree (bool raisePendingFlags);

    juce::ValueTree mSettingsTree { SETTINGS_TREE_TYPE };
    std::atomic<int> mOversamplingStages { DEFAULT_OVERSAMPLING_STAGES };
    std::atomic<int> mInternalBlockSizeIndex { DEFAULT_INTERNAL_BLOCK_SIZE_INDEX };
    std::atomic<bool> mPendingOversamplingChange { false };
    std::atomic<bool> mPendingBlockSizeChange { false };
    std::atomic<float> mLastTempoScalar { -1.0f };
    std::function<void()> mPendingChangeCallback;
    const ZRTServiceAddresses mServiceAddresses;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorSettings)
};

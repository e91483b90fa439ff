#pragma once

#include "parameters/ZRTParamInfo.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

class ZRTParameterMappingConversion;
template <typename ListenerType>
class ZRTSafeListenerList;

/** One host-automatable parameter. The host sees a normalised value 0..1; inside, the value is
    read through the active one of the parameter's value mappings (decibels, a fraction, hertz,
    a tempo division), snapped to that mapping's grid.

    Threads
    - The value (`setValue`, `setValueIgnoringListener`) may be set from any thread, the audio
      thread included: such a call only stores atomics. It never allocates, locks or posts.
    - Listeners are called on the message thread only: at once when the value is set there,
      otherwise by a poll of the message thread that delivers one `parameterChanged` for any
      number of changes since the last poll.
    - The ramp (`getNextSmoothMappedValue`, `advanceSmoothing`) belongs to the audio thread:
      other threads publish a target (the value) and requests (`setSmoothingLength`,
      `requestSmoothingReset`) through atomics; the audio thread picks them up at its next read.
    - Mapping switches, listener registration and host notification run on the message thread.
    - Destroy the parameter on the message thread (the processor does). */
class ZRTParameter : public juce::AudioProcessorParameterWithID,
                     public ZRTProcessorAccess
{
public:
    /** Notified on the message thread; each call carries the parameter's identifier. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged (const juce::String& parameterID) = 0;
        virtual void parameterMappingChanged (const juce::String& parameterID) = 0;
        virtual void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) = 0;
        virtual void lockStateChanged (const juce::String& parameterID) = 0;
    };

    /** Builds the parameter at its mapping's default. Allocates. */
    ZRTParameter (ZRTProcessorInterface* processorInterface, int tableIndex, ZRTParamInfo paramInfo);
    ~ZRTParameter() override;

    //==============================================================================
    // Host side
    /** Any thread; lock-free. */
    float getValue() const override;
    /** Any thread (host automation, editor, presets); never allocates or locks. */
    void setValue (float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    juce::String getText (float normalisedValue, int maximumLength) const override;
    /** The normalised value of a typed text; text without a number answers the present value,
        so a host that sets what it gets back changes nothing. */
    float getValueForText (const juce::String& text) const override;
    /** The same, with none for text without a number, for callers that then skip the write. */
    std::optional<float> findValueForText (const juce::String& text) const;
    bool isAutomatable() const override { return true; }

    using juce::AudioProcessorParameter::addListener;
    using juce::AudioProcessorParameter::removeListener;

    //==============================================================================
    // Setting
    /** Sets the normalised value. NaN becomes the active mapping's default; infinities and
        other values outside 0..1 are limited to 0..1. Every listener is notified (the argument excludes no
        one). Any thread; never allocates or locks. */
    void setValueIgnoringListener (float newValue, Listener* listener);

    /** Sets a value in the active mapping's units (snapped), then tells the host. Message
        thread. */
    void setMappedValueIgnoringListenerNotifyingHost (float mappedValue, Listener* listener);

    /** Switches the active mapping (index clamped) without touching the node's state tree; the
        value is carried over as the conversion flag says and the ramp jumps. Message thread. */
    void setCurrentMappingSkipModel (int mappingIndex);

    void setConvertOnMappingSwitch (bool shouldConvert) noexcept { mConvertOnMappingSwitch.store (shouldConvert); }
    bool getConvertOnMappingSwitch() const noexcept { return mConvertOnMappingSwitch.load(); }

    //==============================================================================
    // Listeners (message thread)
    void addListener (Listener* listener);
    void removeListener (Listener* listener);
    /** Calls `lockStateChanged` on every listener on the message thread. */
    void sendLockStateChangedMessage();
    /** Calls `modulatorConnectionChanged` on every listener on the message thread and marks the
        value changed. */
    void sendModulatorConnectionChangedMessage (int modulatorIndex);

    //==============================================================================
    // Audio thread
    /** Advances the ramp by `numSamples` and returns the active mapping's snapped value of the
        ramp's position. Audio thread; never allocates or locks. */
    float getNextSmoothMappedValue (int numSamples) noexcept;

    /** Advances the ramp by `numSamples` and returns its normalised position (not limited).
        Audio thread; never allocates or locks. */
    float advanceSmoothing (int numSamples) noexcept
    {
        // Inline for the settled case, which nearly every parameter is in nearly every block: no
        // ramp running (its position then is its target), the same target, no reset pending.
        const auto target = mValue.load (std::memory_order_relaxed);

        if (mRamp.stepsLeft == 0 && target == mRamp.target && ! mSmoothingResetRequested.load (std::memory_order_acquire))
            return mRamp.current;

        return advanceRamp (numSamples);
    }

    /** Ramp length in steps; the ramp then jumps to the value at the next read. Called when the
        owning node is prepared; any thread. */
    void setSmoothingLength (int numSteps) noexcept;
    int getSmoothingLength() const noexcept { return mSmoothingLength.load (std::memory_order_relaxed); }

    /** The ramp jumps to the value at the next read. Any thread. */
    void requestSmoothingReset() noexcept;

    /** The recompute flag: set by every value change and modulator change, consumed by the
        node when it refreshes the parameter. Any thread; lock-free. */
    bool hasValueChanged() const noexcept { return mValueChanged.load (std::memory_order_acquire); }
    bool consumeValueChanged() noexcept { return mValueChanged.exchange (false, std::memory_order_acq_rel); }
    void markValueChanged() noexcept
    {
        mValueChanged.store (true, std::memory_order_release);
        noteChange();
    }

    /** A count that moves after every change of any parameter's value, mapping, ramp length or
        reset request (and of a node's modulation bindings): a node that finds it where it left
        it, with every ramp finished, knows that all of its values stand without reading each
        parameter. Any thread; lock-free. */
    static std::uint32_t getChangeGeneration() noexcept { return sChangeGeneration.load (std::memory_order_acquire); }
    /** Moves the change count; after the change itself, so that a reader who sees the new count
        sees the change. Any thread; lock-free. */
    static void noteChange() noexcept { sChangeGeneration.fetch_add (1, std::memory_order_acq_rel); }
    /** Whether the ramp has no steps left (its position is then its target). Audio thread. */
    bool isRampFinished() const noexcept { return mRamp.stepsLeft == 0; }

    //==============================================================================
    // Queries (any thread unless noted; lock-free)
    /** The active mapping's snapped value of the present normalised value. */
    float getMappedValue() const noexcept;
    /** A normalised value through the active mapping, snapped. */
    float convertNormalisedToMapped (float normalisedValue) const noexcept;
    /** A value in the active mapping's units, snapped and limited to its range, to 0..1. */
    float convertMappedToNormalised (float mappedValue) const noexcept;

    int getActiveMappingIndex() const noexcept { return mActiveMapping.load (std::memory_order_acquire); }
    const Mapping& getActiveMapping() const noexcept;
    const Mapping& getMapping (int mappingIndex) const noexcept;
    int getNumMappings() const noexcept { return mParamInfo.mappings.size(); }

    const ZRTParamInfo& getParamInfo() const noexcept { return mParamInfo; }
    int getParameterIndex() const noexcept { return mParameterIndex; }
    const juce::String& getIdentifier() const noexcept { return paramID; }

    /** The conversion record of the last mapping switch. Message thread. */
    const ZRTParameterMappingConversion& getMappingConversion() const noexcept { return *mMappingConversion; }

    /** Holds back what a change made on this thread tells the parameter's listeners and the host,
        and tells it, in the order it came, when the hold ends. Made before taking a lock that the
        audio thread also takes, it ends after that lock is released: a host may take any time
        over a notification, and a block waits only briefly for the lock. Message thread; one
        hold at a time per parameter. */
    class ScopedNotificationHold
    {
    public:
        explicit ScopedNotificationHold (ZRTParameter& parameter);
        ~ScopedNotificationHold();

    private:
        ZRTParameter& mParameter;

        JUCE_DECLARE_NON_COPYABLE (ScopedNotificationHold)
    };

private:
    class PendingNotifier;

    enum PendingBits : unsigned int
    {
        pendingValue = 1u << 0,
        pendingMapping = 1u << 1,
        pendingLock = 1u << 2
    };

    /** advanceSmoothing's general case: picks up a reset or a new target, then steps. */
    float advanceRamp (int numSamples) noexcept;
    float sanitiseNormalised (float value) const noexcept;
    int limitMappingIndex (int mappingIndex) const noexcept;
    void storeValue (float newValue) noexcept;
    void notify (unsigned int bits);
    void deliver (unsigned int bits);
    void deliverPending();
    void tellHost (float normalisedValue);

    /** One notification held back by a ScopedNotificationHold: listener bits, or a host value. */
    struct HeldNotification
    {
        bool toHost = false;
        unsigned int bits = 0;
        float value = 0.0f;
    };

    /** Whether a hold made on this thread is in place; the notification is then kept for it. */
    bool holdsBack (const HeldNotification& notification) noexcept;
    double getTempoForConversion() const;

    const int mParameterIndex;
    ZRTParamInfo mParamInfo; // not changed after construction
    juce::Array<float> mDefaultPositions; // each mapping's default, normalised; set at construction
    std::atomic<float> mValue { 0.0f };
    std::atomic<int> mActiveMapping { 0 };
    std::atomic<bool> mValueChanged { true };
    std::atomic<bool> mConvertOnMappingSwitch { false };

    // Published to the audio thread.
    std::atomic<int> mSmoothingLength { 0 };
    std::atomic<bool> mSmoothingResetRequested { false };

    // Owned by the audio thread.
    struct Ramp
    {
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        int stepsLeft = 0;
    };
    Ramp mRamp;
    static inline std::atomic<std::uint32_t> sChangeGeneration { 0 };

    std::atomic<unsigned int> mPendingNotifications { 0 };
    std::atomic<juce::Thread::ThreadID> mHoldingThread { nullptr };
    std::array<HeldNotification, 8> mHeld {}; // only the holding thread touches these
    std::size_t mNumHeld = 0;
    std::unique_ptr<ZRTSafeListenerList<Listener>> mListeners;
    std::unique_ptr<PendingNotifier> mPendingNotifier;
    std::unique_ptr<ZRTParameterMappingConversion> mMappingConversion;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTParameter)
};

#pragma once

#include "core/ZRTProcessorAccess.h"
#include "shell/samples/ZRTInMemorySample.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <memory>

/** Lets a developer hear the effect on a known sound without a host: in the standalone wrapper
    it loops the sample file named in the global settings in place of the input. In every other
    wrapper it stays inert: it loads nothing, listens to nothing and plays nothing. */
class ZRTProcessorTestAudio final : public ZRTProcessorAccess, private juce::ValueTree::Listener
{
public:
    /** Developer feature (bool): play the test sample. */
    static const juce::Identifier PLAY_STANDALONE_TEST_SAMPLE_ID;
    /** Setting (text): full path of the test sample file. */
    static const juce::Identifier STANDALONE_TEST_SAMPLE_PATH_ID;

    /** Message thread, inside the processor's constructor. */
    explicit ZRTProcessorTestAudio (ZRTProcessorInterface* processorInterface);
    ~ZRTProcessorTestAudio() override;

    /** From the processor's prepareToPlay: reads the play flag, loads the sample named in the
        settings when none holds audio yet, and converts it to `sampleRate`. Allocates; takes the
        processor's callback lock while it changes the sample. */
    void prepareToPlay (double sampleRate);

    /** Audio thread, under the processor's callback lock: replaces the work block (two
        channels) with the next part of the looping sample when playing. Never allocates. */
    void _generateSimpleSample (juce::AudioBuffer<float>& buffer) const;

    bool isStandalone() const noexcept { return mIsStandalone; }
    bool isPlaying() const noexcept { return mShouldPlay.load (std::memory_order_relaxed); }
    /** The sample in use (null outside the standalone wrapper). Read it under the callback lock. */
    const ZRTInMemorySample* getSample() const noexcept { return mSample.get(); }

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    static bool _isUsableFile (const juce::File& file);
    void _installSample (std::unique_ptr<ZRTInMemorySample> sample);

    const bool mIsStandalone;
    std::atomic<double> mSampleRate { 0.0 };
    std::atomic<bool> mShouldPlay { false };
    std::unique_ptr<ZRTInMemorySample> mSample;
    /** Audio thread only. */
    mutable int mLoopPosition = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTProcessorTestAudio)
};

#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_audio_processors/juce_audio_processors.h>

/** Routes the host's main input into the processor's two-channel work buffer: a mono input
    feeds both work channels, a stereo input its left and right; a missing source gives silence.
    The work buffer is sized to the host block size at preparation. */
class ZRTProcessorChannelHandler : public ZRTProcessorAccess
{
public:
    /** Buffer channel indices of the left and right sources; -1 means missing. */
    struct InputSources
    {
        int mLeft = -1;
        int mRight = -1;
    };

    ZRTProcessorChannelHandler (ZRTProcessorInterface* processorInterface,
                                juce::String inputBusName, juce::String sidechainBusName, juce::String outputBusName);

    /** Sizes the work buffer to two channels of `blockSize` samples (reallocated only when the
        size differs). Allocates; not on a real-time audio thread. */
    void prepare (int blockSize);

    /** The sources from the processor's current input buses, in bus order: a mono bus sets both
        to its channel 0, a stereo bus left = channel 0 and right = channel 1; other layouts
        change nothing; a later bus overrides an earlier one. Not on the audio thread. */
    static InputSources findInputSources (const juce::AudioProcessor& processor);

    /** Audio thread; never allocates. Copies `numSamples` (at most the prepared size) from
        `buffer` at `startSample` into the work channels (zeros for a missing source, or a source
        beyond the buffer's channels, or a buffer marked clear). */
    void routeInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                     InputSources sources) noexcept;

    float* const* getWorkChannels() noexcept { return mWorkBuffer.getArrayOfWritePointers(); }
    juce::AudioBuffer<float>& getWorkBuffer() noexcept { return mWorkBuffer; }
    int getWorkBufferSize() const noexcept { return mWorkBuffer.getNumSamples(); }

    const juce::String& getInputBusName() const noexcept { return mInputBusName; }
    const juce::String& getSidechainBusName() const noexcept { return mSidechainBusName; }
    const juce::String& getOutputBusName() const noexcept { return mOutputBusName; }

private:
    juce::String mInputBusName, mSidechainBusName, mOutputBusName;
    juce::AudioBuffer<float> mWorkBuffer;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorChannelHandler)
};

#pragma once

#include "shell/samples/ZRTSampleBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A whole audio file held in memory as float channels, convertible to another sample rate.
    `getLeft` and `getRight` give the two channels that are played (the same one for a mono
    file). Load and resample off the audio thread; the audio thread only reads a sample that is
    no longer being changed. */
class ZRTInMemorySample final : public ZRTSampleBase
{
public:
    explicit ZRTInMemorySample (ZRTGlobalFormatManager* formatManager) noexcept;
    ~ZRTInMemorySample() override;

    /** Converts the loaded audio to `newRate` in place (the first two channels; any others
        become silent). Does nothing when nothing is loaded, the sample is empty or the rate is
        already `newRate`. Returns false, leaving the sample as it was, when `newRate` is not a
        usable rate or the result would exceed the size limits. Loading threads; allocates. */
    bool resampleInternal (float newRate);

    /** The length a conversion of `length` samples from `fromRate` to `toRate` produces:
        ceil(length * toRate / fromRate). */
    static juce::int64 getResampledLength (juce::int64 length, double fromRate, double toRate) noexcept;

    const float* getLeft() const noexcept { return mLeft; }
    const float* getRight() const noexcept { return mRight; }
    const juce::AudioBuffer<float>& getBuffer() const noexcept { return mBuffer; }

    /** True when loaded with at least one sample. */
    bool holdsAudio() const noexcept { return mIsLoaded != 0 && mLength > 0; }

protected:
    bool readerInitialized() override;

private:
    void _pointChannels() noexcept;

    juce::AudioBuffer<float> mBuffer;
    const float* mLeft = nullptr;
    const float* mRight = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTInMemorySample)
};

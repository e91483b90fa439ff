#include "shell/samples/ZRTInMemorySample.h"

#include "shell/samples/ZRTSampleRateConverter.h"

#include <cmath>
#include <limits>

ZRTInMemorySample::ZRTInMemorySample (ZRTGlobalFormatManager* formatManager) noexcept
    : ZRTSampleBase (formatManager)
{
}

ZRTInMemorySample::~ZRTInMemorySample() = default;

bool ZRTInMemorySample::readerInitialized()
{
    if (mReader == nullptr || mNumChannels <= 0 || mLength < 0)
        return false;

    juce::AudioBuffer<float> buffer (mNumChannels, mLength);

    // A reader that reports a failure leaves the previous audio in place.
    if (mLength > 0 && ! mReader->read (&buffer, 0, mLength, 0, true, true))
        return false;

    mBuffer = std::move (buffer);
    _pointChannels();
    return true;
}

juce::int64 ZRTInMemorySample::getResampledLength (juce::int64 length, double fromRate, double toRate) noexcept
{
    if (length <= 0 || ! (fromRate > 0.0) || ! (toRate > 0.0))
        return 0;

    // Multiplying first keeps whole-number rates exact (44100 samples at 44.1 kHz become
    // exactly 48000 at 48 kHz, not 48001 from a rounded ratio).
    return (juce::int64) std::ceil ((double) length * toRate / fromRate);
}

bool ZRTInMemorySample::resampleInternal (float newRate)
{
    if (mIsLoaded == 0 || mLength <= 0 || newRate == mSampleRate)
        return true;

    // Every check comes before the allocation: a bad rate or an absurd result allocates nothing.
    if (! std::isfinite (newRate) || newRate < kMinSampleRate || newRate > kMaxSampleRate || ! (mSampleRate > 0.0f))
        return false;

    const auto ratio = (double) newRate / (double) mSampleRate;
    const auto newLength = getResampledLength (mLength, mSampleRate, newRate);

    if (ratio > ZRTSampleRateConverter::kMaxRatio || ratio < 1.0 / ZRTSampleRateConverter::kMaxRatio
        || newLength <= 0 || newLength > kMaxTotalSamples / juce::jmax (1, mNumChannels)
        || newLength > std::numeric_limits<std::int32_t>::max())
        return false;

    juce::AudioBuffer<float> converted (mNumChannels, (int) newLength);
    converted.clear();

    // Only the first two channels are ever played.
    const auto numToConvert = juce::jmin (mNumChannels, 2);

    for (int channel = 0; channel < numToConvert; ++channel)
        if (! ZRTSampleRateConverter::convert (mBuffer.getReadPointer (channel), mLength,
                                               converted.getWritePointer (channel), (int) newLength, ratio))
            return false;

    mBuffer = std::move (converted);
    mSampleRate = newRate;
    mLength = (std::int32_t) mBuffer.getNumSamples();
    _pointChannels();
    return true;
}

void ZRTInMemorySample::_pointChannels() noexcept
{
    if (mBuffer.getNumChannels() <= 0)
    {
        mLeft = mRight = nullptr;
        return;
    }

    mLeft = mBuffer.getReadPointer (0);
    mRight = mBuffer.getNumChannels() == 2 ? mBuffer.getReadPointer (1) : mLeft;
}

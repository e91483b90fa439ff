#include "audio/dsp/ZRTGain.h"

#include <cmath>

float ZRTGain::decibelsToGain (float decibels, float floorDecibels, float fadeStartDecibels) noexcept
{
    auto gain = std::pow (10.0f, 0.05f * decibels);

    if (decibels < fadeStartDecibels)
    {
        // Below the floor the factor would turn negative and invert the signal: silence instead.
        const auto factor = (decibels - floorDecibels) / (fadeStartDecibels - floorDecibels);
        gain *= factor > 0.0f ? factor : 0.0f;
    }

    return gain;
}

void ZRTGain::setTargetDecibels (float decibels) noexcept
{
    auto& smoother = mSmoothers[0];

    // Most blocks bring the level the gain already rests at: setting it again would change
    // nothing, and the check is cheaper than the ramp's tolerant comparison. Its value is
    // compared too, since the owner may move the ramp directly.
    if (! mIsRamping && decibels == mLastDecibels && ! smoother.isSmoothing() && smoother.getCurrentValue() == decibels)
        return;

    if (mSmoothingEnabled)
        smoother.setTargetValue (decibels);
    else
        smoother.setCurrentAndTargetValue (decibels);

    mIsRamping = smoother.isSmoothing();

    // A jump without a ramp (ramp length 0 or smoothing off) must still reach the gain.
    if (! mIsRamping && smoother.getCurrentValue() != mLastDecibels)
    {
        mLastDecibels = smoother.getCurrentValue();
        mGain = decibelsToGain (mLastDecibels, mFloorDecibels, mFadeStartDecibels);
    }
}

void ZRTGain::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = buffer.getNumChannels();

    if (channels <= 0)
        return;

    processBlock (buffer.getWritePointer (0), channels > 1 ? buffer.getWritePointer (1) : nullptr, buffer.getNumSamples());
}

void ZRTGain::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (! mIsRamping)
    {
        // Plain loops, which the compiler vectorises: the framework's call sorts out alignment
        // first, which costs more than the multiplications themselves in a small block.
        const auto gain = mGain;

        if (left != nullptr)
            for (int i = 0; i < numSamples; ++i)
                left[i] *= gain;

        if (right != nullptr)
            for (int i = 0; i < numSamples; ++i)
                right[i] *= gain;
        return;
    }

    auto& smoother = mSmoothers[0];

    for (int i = 0; i < numSamples; ++i)
    {
        const auto decibels = smoother.getNextValue();

        if (decibels != mLastDecibels)
        {
            mLastDecibels = decibels;
            mGain = decibelsToGain (decibels, mFloorDecibels, mFadeStartDecibels);
        }

        if (left != nullptr)  left[i] *= mGain;
        if (right != nullptr) right[i] *= mGain;
    }

    mIsRamping = smoother.isSmoothing();
}

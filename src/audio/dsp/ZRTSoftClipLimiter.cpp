#include "audio/dsp/ZRTSoftClipLimiter.h"

#include <algorithm>
#include <cmath>

void ZRTSoftClipLimiter::prepareToPlay (float sampleRate, float blockSize)
{
    ZRTDSPBase<0>::prepareToPlay (sampleRate, blockSize);

    for (int i = 0; i < 2; ++i)
        mDynamics.getFollower (i).prepare (sampleRate);
}

float ZRTSoftClipLimiter::softClip (float x) noexcept
{
    if (x > 3.0f)
        return 1.0f;

    if (std::isnan (x))
        return 0.0f;

    if (x < -3.0f)
        return -1.0f;

    const auto x2 = x * x;
    // Rounding may not lift the curve above its ceiling.
    return std::clamp (x * (27.0f + x2) / (27.0f + 9.0f * x2), -1.0f, 1.0f);
}

float ZRTSoftClipLimiter::cubicDrive (float x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0f + x2 * (0.31755f + 0.2033f * x2));
}

void ZRTSoftClipLimiter::configureForMode() noexcept
{
    const auto attackSeconds = mMode == 1 ? 0.1f : 0.2f;

    for (int i = 0; i < 2; ++i)
    {
        auto& follower = mDynamics.getFollower (i);
        follower.setMode (0);
        follower.setAttackSamples (attackSeconds * mSampleRate);
        follower.setReleaseSamples (0.025f * mSampleRate);
    }

    if (mMode == 1)
        mDynamics.setCurveFields (0.0f, 1.0e7f, 6.0f, -6.0f, 6.0f, 6.0f, -0.99999988f);
    else
        mDynamics.setCurveFields (12.0f, 4.0f, 12.0f, 0.0f, 24.0f, 6.0f, 1.0f / 4.0f - 1.0f);
}

void ZRTSoftClipLimiter::processBlock (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto channels = buffer.getNumChannels();

    if (channels < 2)
        return;

    processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), buffer.getNumSamples());
}

void ZRTSoftClipLimiter::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (mMode != 1 && mMode != 2)
        return;

    configureForMode();

    const auto driven = mMode == 2;

    for (int i = 0; i < numSamples; ++i)
    {
        auto l = left[i] * preGain;
        auto r = right[i] * preGain;

        mDynamics.processSample (l, r);

        if (driven)
        {
            l = cubicDrive (l);
            r = cubicDrive (r);
        }

        left[i] = softClip (l) * postGain;
        right[i] = softClip (r) * postGain;
    }
}

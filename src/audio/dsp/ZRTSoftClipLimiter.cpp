#include "audio/dsp/ZRTSoftClipLimiter.h"

#include "audio/dsp/ZRTBranchFree.h"

void ZRTSoftClipLimiter::prepareToPlay (float sampleRate, float blockSize)
{
    ZRTDSPBase<0>::prepareToPlay (sampleRate, blockSize);

    for (int i = 0; i < 2; ++i)
        mDynamics.getFollower (i).prepare (sampleRate);
}

namespace
{
using ZRTBranchFree::pick;

/** The clipper with every candidate computed and the result picked, so that a block of samples
    is clipped side by side. */
inline float clip (float x) noexcept
{
    const auto x2 = x * x;
    const auto curve = x * (27.0f + x2) / (27.0f + 9.0f * x2);
    // Rounding may not lift the curve above its ceiling (std::clamp's comparisons).
    const auto clamped = pick (curve < -1.0f, -1.0f, pick (1.0f < curve, 1.0f, curve));
    return pick (x > 3.0f, 1.0f, pick (x != x, 0.0f, pick (x < -3.0f, -1.0f, clamped)));
}

inline float drive (float x) noexcept
{
    const auto x2 = x * x;
    return x * (1.0f + x2 * (0.31755f + 0.2033f * x2));
}
} // namespace

float ZRTSoftClipLimiter::softClip (float x) noexcept
{
    return clip (x);
}

float ZRTSoftClipLimiter::cubicDrive (float x) noexcept
{
    return drive (x);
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

    if (numSamples <= 0)
        return;

    // Three passes over the block, each the per-sample arithmetic in the same order: the input
    // gain, the gain computer (a recursion), then drive, clipper and output gain (independent
    // per sample, so they run side by side).
    for (int i = 0; i < numSamples; ++i)
    {
        left[i] *= preGain;
        right[i] *= preGain;
    }

    mDynamics.processBlock (left, right, numSamples);

    if (mMode == 2)
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = clip (drive (left[i])) * postGain;
            right[i] = clip (drive (right[i])) * postGain;
        }
    }
    else
    {
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = clip (left[i]) * postGain;
            right[i] = clip (right[i]) * postGain;
        }
    }
}

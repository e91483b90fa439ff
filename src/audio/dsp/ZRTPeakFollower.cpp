/*
 * Sets up one follower's state and turns attack and release times in samples into its per-sample
 * smoothing coefficients, so setTimeConstant must come before the time setters for its value to
 * count.
 */
#include "audio/dsp/ZRTPeakFollower.h"

#include <cmath>

void ZRTPeakFollower::prepare (float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mHold = mResetValue;
}

float ZRTPeakFollower::coefficientFor (float timeConstant, float samples) noexcept
{
    // With the default time constant of -2, 100 samples give exp(-0.02), about 0.980, so modes 0
    // and 1 close about 2% of the gap to the input each sample.
    return samples > 0.0f ? std::exp (timeConstant / samples) : 0.0f;
}

void ZRTPeakFollower::setAttackSamples (float samples) noexcept
{
    if (samples != mAttackSamples)
    {
        mAttackSamples = samples;
        // An unchanged time keeps the old coefficient even after a new time constant.
        mAttackCoefficient = coefficientFor (mTimeConstant, samples);
    }
}

void ZRTPeakFollower::setReleaseSamples (float samples) noexcept
{
    if (samples != mReleaseSamples)
    {
        mReleaseSamples = samples;
        mReleaseCoefficient = coefficientFor (mTimeConstant, samples);
    }
}

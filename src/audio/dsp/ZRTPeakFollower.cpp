#include "audio/dsp/ZRTPeakFollower.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr float smallestNormal = 1.1754944e-38f;
constexpr float softZeroKnee = 1.6e-5f;
} // namespace

void ZRTPeakFollower::prepare (float sampleRate) noexcept
{
    mSampleRate = sampleRate;
    mEnvelope = mResetValue;
    mHold = mResetValue;
}

float ZRTPeakFollower::softZero (float v) noexcept
{
    if (v < smallestNormal)
        return 0.0f;

    if (v <= softZeroKnee)
        return v * ((v - smallestNormal) * 0.99999988f / softZeroKnee);

    return v;
}

float ZRTPeakFollower::coefficientFor (float timeConstant, float samples) noexcept
{
    return samples > 0.0f ? std::exp (timeConstant / samples) : 0.0f;
}

void ZRTPeakFollower::setAttackSamples (float samples) noexcept
{
    if (samples != mAttackSamples)
    {
        mAttackSamples = samples;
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

float ZRTPeakFollower::processSampleAbs (float x) noexcept
{
    // A NaN or infinite sample would poison the envelope for good: NaN counts as silence,
    // infinity as the loudest finite level.
    auto a = std::abs (x);
    if (! (a <= std::numeric_limits<float>::max()))
        a = std::isnan (a) ? 0.0f : std::numeric_limits<float>::max();

    switch (mMode)
    {
        case 0:
        case 1:
        {
            const auto k = a > mEnvelope ? mAttackCoefficient : mReleaseCoefficient;
            mEnvelope = a + (mEnvelope - a) * k;
            break;
        }
        case 2:
            mHold = softZero (std::max (mReleaseCoefficient * mHold, a));
            mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mHold;
            break;
        case 3:
            mHold = softZero (std::max (mReleaseCoefficient * mHold + (1.0f - mReleaseCoefficient) * a, a));
            mEnvelope = mAttackCoefficient * mEnvelope + (1.0f - mAttackCoefficient) * mHold;
            break;
        default:
            break;
    }

    mEnvelope = softZero (mEnvelope);
    return mEnvelope;
}

#include "audio/dsp/ZRTDynamicsLegacy.h"

#include <algorithm>
#include <cmath>

float ZRTDynamicsLegacy::levelDecibels (float envelope) noexcept
{
    if (! (envelope > 0.0f))
        return -100.0f;

    return std::max (20.0f * std::log10 (envelope), -100.0f);
}

void ZRTDynamicsLegacy::setCurve (float threshold, float ratio, float kneeHalfWidth, float range) noexcept
{
    setCurveFields (threshold, ratio, kneeHalfWidth, threshold - kneeHalfWidth, threshold + kneeHalfWidth,
                    range, ratio != 0.0f ? 1.0f / ratio - 1.0f : 0.0f);
}

void ZRTDynamicsLegacy::setCurveFields (float threshold, float ratio, float kneeHalfWidth, float kneeLow,
                                        float kneeHigh, float range, float slope) noexcept
{
    const auto kneeChanged = kneeLow != mKneeLow || kneeHigh != mKneeHigh || ! mIdentityBoundKnown;

    mThreshold = threshold;
    mRatio = ratio;
    mKneeHalfWidth = kneeHalfWidth;
    mKneeLow = kneeLow;
    mKneeHigh = kneeHigh;
    mRange = range;
    mSlope = slope;

    // Below the knee the compressor and limiter curves return their input (gain 1). An envelope
    // under this bound (a hair under the knee in linear terms, well beyond rounding) is certainly
    // there, so its level need not be taken at all. Owners set the curve every block: the power
    // is only taken when the knee moves.
    if (kneeChanged)
    {
        const auto usable = kneeLow <= kneeHigh && kneeLow > -100.0f && std::isfinite (kneeLow);
        mIdentityBelowEnvelope = usable ? (float) (std::pow (10.0, (double) kneeLow / 20.0) * (1.0 - 1.0e-5)) : 0.0f;
        mIdentityBoundKnown = true;
    }
}

float ZRTDynamicsLegacy::calcCurve (float x) const noexcept
{
    const auto T = mThreshold, R = mRatio, W = mKneeHalfWidth, S = mSlope;
    const auto inKnee = W > 0.0f && mKneeLow <= x && x <= mKneeHigh;

    auto square = [] (float v) { return v * v; };

    switch (mCurveType)
    {
        case compressor:
            if (inKnee)         return x + S * square (x - T + W) / (4.0f * W);
            if (x > mKneeHigh)  return T + (x - T) / R;
            return x;

        case limiter:
            if (inKnee)         return x + S * square (x - T + W) / (4.0f * W);
            if (x > mKneeHigh)  return T;
            return x;

        case upwardCompressor:
        {
            auto y = x;
            if (inKnee)             y = x - S * square (x - T - W) / (4.0f * W);
            else if (x < mKneeLow)  y = T + (x - T) / R;
            return std::min (y, x + mRange);
        }

        case expander:
            if (inKnee)     return x + S * R * square (x - T - W) / (4.0f * W);
            if (x < T)      return T + (x - T) * R;
            return x;

        case upwardExpander:
        {
            auto y = x;
            if (inKnee)     y = x - S * R * square (x - T + W) / (4.0f * W);
            else if (x > T) y = T + (x - T) * R;
            return std::min (y, x + mRange);
        }

        default:
            return 0.0f;
    }
}

float ZRTDynamicsLegacy::gainForLevel (float level) const noexcept
{
    // Where the curve returns its input the gain is 10^0 = 1, without a power.
    const auto change = calcCurve (level) - level;
    return change == 0.0f ? 1.0f : std::pow (10.0f, 0.05f * change);
}

void ZRTDynamicsLegacy::processSample (float& left, float& right) noexcept
{
    const auto envelopeLeft = mFollowers[0].processSampleAbs (left);
    const auto envelopeRight = mFollowers[1].processSampleAbs (right);

    if (mStereoLink || (mCurveType != compressor && mCurveType != limiter))
    {
        mLevelLeft = levelDecibels (envelopeLeft);
        mLevelRight = levelDecibels (envelopeRight);
        mLevelsPending = false;

        if (mStereoLink)
        {
            const auto level = std::max (mLevelLeft, mLevelRight);
            mGainLeft = mGainRight = gainForLevel (level);
        }
        else
        {
            mGainLeft = gainForLevel (mLevelLeft);
            mGainRight = gainForLevel (mLevelRight);
        }
    }
    else
    {
        // Per channel: an envelope certainly below the knee has gain 1 and its level is only
        // taken when someone asks for it (the logarithm is most of the cost per frame).
        mPendingEnvelope[0] = envelopeLeft;
        mPendingEnvelope[1] = envelopeRight;
        mLevelsPending = true;
        mGainLeft = gainForEnvelope (envelopeLeft);
        mGainRight = gainForEnvelope (envelopeRight);
    }

    left *= mGainLeft;
    right *= mGainRight;
}

void ZRTDynamicsLegacy::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (numSamples <= 0)
        return;

    if (mStereoLink || (mCurveType != compressor && mCurveType != limiter))
    {
        for (int i = 0; i < numSamples; ++i)
            processSample (left[i], right[i]);

        return;
    }

    // The unlinked compressor and limiter (the output limiter's case). The followers are stepped
    // as local copies so that their envelopes stay in registers (stores to the samples could
    // alias them); only the last frame's envelopes and gains are kept for the readers.
    auto followerLeft = mFollowers[0];
    auto followerRight = mFollowers[1];
    float envelopeLeft = 0.0f, envelopeRight = 0.0f, gainLeft = 1.0f, gainRight = 1.0f;

    for (int i = 0; i < numSamples; ++i)
    {
        envelopeLeft = followerLeft.processSampleAbs (left[i]);
        envelopeRight = followerRight.processSampleAbs (right[i]);
        gainLeft = gainForEnvelope (envelopeLeft);
        gainRight = gainForEnvelope (envelopeRight);
        left[i] *= gainLeft;
        right[i] *= gainRight;
    }

    mFollowers[0] = followerLeft;
    mFollowers[1] = followerRight;
    mPendingEnvelope[0] = envelopeLeft;
    mPendingEnvelope[1] = envelopeRight;
    mLevelsPending = true;
    mGainLeft = gainLeft;
    mGainRight = gainRight;
}

float ZRTDynamicsLegacy::getLevelLeft() const noexcept
{
    return mLevelsPending ? levelDecibels (mPendingEnvelope[0]) : mLevelLeft;
}

float ZRTDynamicsLegacy::getLevelRight() const noexcept
{
    return mLevelsPending ? levelDecibels (mPendingEnvelope[1]) : mLevelRight;
}

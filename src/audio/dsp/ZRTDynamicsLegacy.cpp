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
    mThreshold = threshold;
    mRatio = ratio;
    mKneeHalfWidth = kneeHalfWidth;
    mKneeLow = kneeLow;
    mKneeHigh = kneeHigh;
    mRange = range;
    mSlope = slope;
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

void ZRTDynamicsLegacy::processSample (float& left, float& right) noexcept
{
    mLevelLeft = levelDecibels (mFollowers[0].processSampleAbs (left));
    mLevelRight = levelDecibels (mFollowers[1].processSampleAbs (right));

    if (mStereoLink)
    {
        const auto level = std::max (mLevelLeft, mLevelRight);
        mGainLeft = mGainRight = std::pow (10.0f, 0.05f * (calcCurve (level) - level));
    }
    else
    {
        mGainLeft = std::pow (10.0f, 0.05f * (calcCurve (mLevelLeft) - mLevelLeft));
        mGainRight = std::pow (10.0f, 0.05f * (calcCurve (mLevelRight) - mLevelRight));
    }

    left *= mGainLeft;
    right *= mGainRight;
}

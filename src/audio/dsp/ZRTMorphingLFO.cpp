#include "audio/dsp/ZRTMorphingLFO.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float pi = 3.1415927f;
constexpr float twoPi = 2.0f * pi;
constexpr float largestBelowOne = 0.99999988f;
constexpr float morphBandOne = 0.33333334f;
constexpr float morphBandTwo = 0.6666667f;
} // namespace

ZRTMorphingLFO::ZRTMorphingLFO()
{
    mRandom.setSeedRandomly();
}

void ZRTMorphingLFO::prepareToPlay (float sampleRate, float blockSize)
{
    ZRTDSPBase<0>::prepareToPlay (sampleRate, blockSize);

    for (std::size_t element = 0; element < 3; ++element)
        for (auto* window : { &mRandomA, &mRandomB, &mRandomC, &mRandomD })
            (*window)[element] = mRandom.nextFloat();
}

float ZRTMorphingLFO::fractionOf (float v, int phaseMode) noexcept
{
    const auto whole = std::floor (v);

    if (phaseMode == loop)
        return std::clamp (v - whole, 0.0f, largestBelowOne);

    if (v == whole && v != 0.0f)
        return 1.0f;

    return v - whole;
}

float ZRTMorphingLFO::approximateSine (float a) noexcept
{
    // Bhaskara's rational sine, 5 pi^2 taken as 49.348026.
    if (a > 0.0f)
    {
        const auto p = (pi - a) * a;
        return 16.0f * p / (49.348026f - 4.0f * p);
    }

    const auto p = (a + pi) * (-a);
    return -16.0f * p / (49.348026f - 4.0f * p);
}

float ZRTMorphingLFO::tableSine (float position) noexcept
{
    const auto x = (float) sineTableSize * position;
    const auto i = (int) x;
    const auto f = x - (float) i;
    return (1.0f - f) * mSineTable[(size_t) (i & (sineTableSize - 1))]
         + f * mSineTable[(size_t) ((i + 1) & (sineTableSize - 1))];
}

float ZRTMorphingLFO::applyDepth (float value, float depth) noexcept
{
    if (depth >= 0.0f)
        return value * depth;

    return value * depth - std::max (depth, -1.0f);
}

float ZRTMorphingLFO::_sine (float v, float r) const noexcept
{
    const auto x = fractionOf (v, mPhaseMode);
    const auto s = tableSine (x);

    if (r == 0.0f)
        return s;

    const auto a = mRandomA[mRandomIndex], b = mRandomB[mRandomIndex];
    const auto pa = mRandomC[mRandomIndex], pb = mRandomD[mRandomIndex];

    auto q = x + 0.75f;
    if (q > 1.0f)
        q -= 1.0f;

    const auto w = 0.5f - 0.5f * approximateSine (twoPi * q - pi);
    const auto X = (1.0f - s) * pa + s * a;

    float Z;
    if (x > 0.5f)
    {
        const auto p = x - 0.5f;
        Z = (1.0f - p) * b + p * a;
    }
    else
    {
        const auto p = x + 0.5f;
        Z = (1.0f - p) * pb + p * pa;
    }

    const auto val = 0.5f - 0.5f * approximateSine ((w * X + (1.0f - w) * Z) * twoPi - pi);
    return (1.0f - r) * s + r * val;
}

float ZRTMorphingLFO::triangleShape (float x, float r) const noexcept
{
    const auto a = mRandomA[mRandomIndex], b = mRandomB[mRandomIndex];
    const auto pa = mRandomC[mRandomIndex], pb = mRandomD[mRandomIndex];

    float tri, random;

    if (x < 0.25f)
    {
        const auto t = 4.0f * x;
        tri = 2.0f * x + 0.5f;
        random = (1.0f - t) * pa + t * pb;
    }
    else if (x < 0.75f)
    {
        const auto t = 2.0f * (x - 0.25f);
        tri = 1.0f - t;
        random = (1.0f - t) * pb + t * b;
    }
    else
    {
        const auto t = 4.0f * (x - 0.75f);
        tri = 2.0f * (x - 0.75f);
        random = (1.0f - t) * b + t * a;
    }

    if (r == 0.0f)
        return tri;

    return r * random + (1.0f - r) * tri;
}

float ZRTMorphingLFO::sawShape (float x, float r) const noexcept
{
    const auto falling = 1.0f - x;

    if (r == 0.0f)
        return falling;

    const auto a = mRandomA[mRandomIndex], b = mRandomB[mRandomIndex];
    return (1.0f - r) * falling + (1.0f - 0.875f * a * b) * falling * r;
}

float ZRTMorphingLFO::squareShape (float x, float r) const noexcept
{
    if (r == 0.0f)
        return x <= 0.5f ? 1.0f : 0.0f;

    if (x <= 0.5f)
        return (1.0f - r) + r * mRandomA[mRandomIndex];

    return r * mRandomB[mRandomIndex];
}

float ZRTMorphingLFO::evaluateShape (std::uint32_t shape, float v) const noexcept
{
    const auto r = mRandomAmount;

    switch (shape)
    {
        case sine:      return _sine (v, r);
        case triangle:  return triangleShape (fractionOf (v, mPhaseMode), r);
        case saw:       return sawShape (fractionOf (v, mPhaseMode), r);
        case square:    return squareShape (fractionOf (v, mPhaseMode), r);
        default:        return 0.0f;
    }
}

void ZRTMorphingLFO::advanceRandomWindows() noexcept
{
    mRandomC.push (mRandomA.back());
    mRandomD.push (mRandomB.back());
    mRandomA.push (mRandom.nextFloat());
    mRandomB.push (mRandom.nextFloat());
}

float ZRTMorphingLFO::getNextSample (double numSamples) noexcept
{
    advancePhase (numSamples);
    return evaluateAtPhase (numSamples);
}

float ZRTMorphingLFO::evaluateAtPhase (double numSamples) noexcept
{

    const auto v = (float) (mPhase + mPhaseOffset);
    mRandomIndex = v < 0.0f ? 0 : (v > 1.0f ? 2 : 1);

    float value;

    if (mUseFixedShape)
    {
        value = evaluateShape (mFixedShape, v);
    }
    else
    {
        const auto m = mMorph;
        std::uint32_t first, second;
        float k;

        if (m < morphBandOne)       { first = sine;     second = triangle; k = 3.0f * m; }
        else if (m < morphBandTwo)  { first = triangle; second = saw;      k = 3.0f * (m - morphBandOne); }
        else                        { first = saw;      second = square;   k = 3.0f * (m - morphBandTwo); }

        if (k <= 0.0f)
            value = evaluateShape (first, v);
        else if (k >= 1.0f)
            value = evaluateShape (second, v);
        else
            value = evaluateShape (first, v) * (1.0f - k) + evaluateShape (second, v) * k;
    }

    mLastShapeValue = value;
    const auto out = applyDepth (value, mDepth);

    if (mIsFading && mFadeLength > 0)
    {
        // Rounded to nearest, ties to even; bounded so that a huge step cannot overflow.
        const auto step = std::clamp (std::nearbyint (numSamples), 0.0, 1.0e9);
        mFadePosition = (std::int32_t) std::min ((double) mFadePosition + step, 2.0e9);
        auto g = (float) mFadePosition / (float) mFadeLength;
        if (mFadeOut)
            g = 1.0f - g;
        mFadeGain = std::clamp (g, 0.0f, 1.0f);
    }

    if (mFadePosition >= mFadeLength)
    {
        mFadePosition = 0;
        mIsFading = false;
    }

    return std::clamp (out, 0.0f, 1.0f) * mFadeGain;
}

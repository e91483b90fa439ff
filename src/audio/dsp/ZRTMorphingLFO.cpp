#include "audio/dsp/ZRTMorphingLFO.h"
#include "audio/dsp/ZRTSineLanes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace
{
using ZRTSineLanes::largestBelowOne;
using ZRTSineLanes::pi;
using ZRTSineLanes::twoPi;
static_assert (ZRTSineLanes::tableSize == ZRTMorphingLFO::sineTableSize);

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

bool ZRTMorphingLFO::isPlainSine() const noexcept
{
    // A NaN depth is left to the general path, whose std::max and the vector max pass it differently.
    const auto isSine = mUseFixedShape ? mFixedShape == sine : mMorph < morphBandOne && 3.0f * mMorph <= 0.0f;
    return isSine && mRandomAmount == 0.0f && ! mIsFading && mFadePosition == 0 && ! std::isnan (mDepth);
}

float ZRTMorphingLFO::getNextSample (double numSamples) noexcept
{
    advancePhase (numSamples);
    return evaluateAtPhase (numSamples);
}

float ZRTMorphingLFO::positionForEvaluation() noexcept
{
    const auto v = (float) (mPhase + mPhaseOffset);
    mRandomIndex = v < 0.0f ? 0 : (v > 1.0f ? 2 : 1);
    return v;
}

float ZRTMorphingLFO::evaluateAtPhase (double numSamples) noexcept
{
    const auto v = positionForEvaluation();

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

    return finishOutput (value, numSamples);
}

float ZRTMorphingLFO::finishOutput (float value, double numSamples) noexcept
{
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

//==============================================================================
namespace
{
std::atomic<int> gLaneWidthLimit { 8 };

template <typename Value>
bool sameBits (Value a, Value b) noexcept
{
    return std::memcmp (&a, &b, sizeof (Value)) == 0;
}

/** The sine kernels (the widest the machine has code for) where the lane limit allows them;
    null for one by one. Eight lanes (AVX2) also where AVX-512 is there: sixteen measured
    slower, their gathers and divisions cost more than the pass saves. */
const ZRTSineKernels* sineKernels() noexcept
{
    static const auto* const widest = ZRTVectorDispatch::pick (&ZRTVectorUnit::sines);
    return widest != nullptr && gLaneWidthLimit.load (std::memory_order_relaxed) >= widest->lanes ? widest : nullptr;
}

/** The lanes past count up to the next whole vector. */
std::size_t paddedLanes (std::size_t count, const ZRTSineKernels& kernels) noexcept
{
    const auto lanes = (std::size_t) kernels.lanes;
    return std::min ((count + lanes - 1) / lanes * lanes, ZRTSineLanes::capacity);
}
} // namespace

void ZRTMorphingLFO::limitBatchLaneWidth (int lanes) noexcept
{
    gLaneWidthLimit.store (std::max (lanes, 1), std::memory_order_relaxed);
}

// Inlined into the batches, where it runs once per LFO.
__attribute__ ((always_inline)) inline void ZRTMorphingLFO::advanceWithRun (StepRun& run, double numSamples, bool settingsShared) noexcept
{
    // LFOs that run in step (a chorus side's voices share one phase and rate) advance alike:
    // the phase is worked out once for each run of them. Compared bit for bit, so that a shared
    // result is exactly what each would have computed. Where the caller knows that every LFO
    // of the batch has one sample rate and phase mode, only phase and rate are compared.
    const auto* source = run.source;
    const auto inStep = source != nullptr && sameBits (mPhase, run.from) && sameBits (mRate, source->mRate)
                     && (settingsShared || (sameBits (mSampleRate, source->mSampleRate) && mPhaseMode == source->mPhaseMode));

    if (! inStep)
    {
        run.source = this;
        run.from = mPhase;
        run.wrapped = false;
        run.to = advancedPhase (mPhase, mRate, mSampleRate, numSamples, mPhaseMode, run.wrapped);
    }

    mPhase = run.to;
    if (run.wrapped)
        advanceRandomWindows();
}

bool ZRTMorphingLFO::getNextPlainSines (ZRTMorphingLFO* const* lfos, std::size_t count, double numSamples, float* out,
                                        bool loopingAtFullDepth) noexcept
{
    const auto* kernels = sineKernels();

    if (count > ZRTSineLanes::capacity || kernels == nullptr)
        return false;

    if (count == 0)
        return true;

    ZRTSineLanes::Plain lanes;
    StepRun run;
    bool uniform = true;

    if (loopingAtFullDepth)
    {
        // Read back, these settings would cost more per LFO than everything else here. The
        // random window index is left alone: without a random amount nothing reads it, and an
        // evaluation that does sets it first.
        for (std::size_t k = 0; k < count; ++k)
        {
            auto& lfo = *lfos[k];
            jassert (lfo.isPlainSine() && lfo.mPhaseMode == loop && lfo.mDepth == 1.0f && lfo.mFadeGain == 1.0f);
            jassert (sameBits (lfo.mSampleRate, lfos[0]->mSampleRate));
            lfo.advanceWithRun (run, numSamples, true);
            lanes.position[k] = (float) (lfo.mPhase + lfo.mPhaseOffset);
        }
    }
    else
    {
        for (std::size_t k = 0; k < count; ++k)
        {
            auto& lfo = *lfos[k];
            jassert (lfo.isPlainSine());
            lfo.advanceWithRun (run, numSamples);
            lanes.position[k] = lfo.positionForEvaluation();
            uniform &= (lfo.mPhaseMode == loop) & (lfo.mDepth == 1.0f) & (lfo.mFadeGain == 1.0f);
        }
    }

    lanes.uniform = uniform;

    // The padding repeats the last lane: a value that is not a constant, so that the compiler
    // does not turn these few stores into calls to memset.
    const auto padded = paddedLanes (count, *kernels);

    for (auto lane = count; lane < padded; ++lane)
        lanes.position[lane] = lanes.position[count - 1];

    if (! lanes.uniform)
    {
        for (std::size_t lane = 0; lane < padded; ++lane)
        {
            const auto& lfo = *lfos[std::min (lane, count - 1)];
            lanes.looping[lane] = lfo.mPhaseMode == loop ? 1.0f : 0.0f;
            lanes.depth[lane] = lfo.mDepth;
            lanes.gain[lane] = lfo.mFadeGain;
        }
    }

    kernels->evaluatePlain (lanes, count, mSineTable.data());

    // What finishOutput leaves: the shape value; no fade runs, so nothing else moves.
    for (std::size_t k = 0; k < count; ++k)
        lfos[k]->mLastShapeValue = lanes.shape[k];

    kernels->copyValues (lanes.value, out, count);
    return true;
}

void ZRTMorphingLFO::getNextSamples (ZRTMorphingLFO* const* lfos, std::size_t count, double numSamples, float* out) noexcept
{
    // A vector of lanes at a time where there is a kernel (capacity is a whole number of
    // vectors), else one by one.
    const auto* kernels = sineKernels();

    if (kernels == nullptr)
    {
        for (std::size_t k = 0; k < count; ++k)
            out[k] = lfos[k]->getNextSample (numSamples);
        return;
    }

    if (std::all_of (lfos, lfos + count, [] (const ZRTMorphingLFO* lfo) { return lfo->isPlainSine(); })
        && getNextPlainSines (lfos, count, numSamples, out))
        return;

    ZRTSineLanes::Mixed lanes;

    for (std::size_t start = 0; start < count; start += ZRTSineLanes::capacity)
    {
        const auto end = std::min (count, start + ZRTSineLanes::capacity);
        lanes.count = 0;
        lanes.anyRandom = false;

        StepRun run;

        for (std::size_t k = start; k < end; ++k)
        {
            auto& lfo = *lfos[k];
            lfo.advanceWithRun (run, numSamples);

            // The shape choice of evaluateAtPhase: a fixed sine, or a morph that lands on the sine alone.
            const auto isSine = lfo.mUseFixedShape ? lfo.mFixedShape == sine : lfo.mMorph < morphBandOne && 3.0f * lfo.mMorph <= 0.0f;

            if (! isSine)
            {
                out[k] = lfo.evaluateAtPhase (numSamples);
                continue;
            }

            const auto lane = lanes.count++;
            lanes.position[lane] = lfo.positionForEvaluation();
            lanes.looping[lane] = lfo.mPhaseMode == loop ? 1.0f : 0.0f;
            const auto i = lfo.mRandomIndex;
            lanes.lfo[lane] = k;
            lanes.amount[lane] = lfo.mRandomAmount;

            // Without a random amount the windows are not used (zeros keep the lane's
            // discarded variation finite).
            const auto random = lfo.mRandomAmount != 0.0f;
            lanes.anyRandom = lanes.anyRandom || random;
            lanes.a[lane] = random ? lfo.mRandomA[i] : 0.0f;
            lanes.b[lane] = random ? lfo.mRandomB[i] : 0.0f;
            lanes.pa[lane] = random ? lfo.mRandomC[i] : 0.0f;
            lanes.pb[lane] = random ? lfo.mRandomD[i] : 0.0f;
        }

        // The last vector reads a few lanes past the count: they hold harmless values.
        const auto paddedCount = paddedLanes (lanes.count, *kernels);

        for (auto lane = lanes.count; lane < paddedCount; ++lane)
        {
            lanes.position[lane] = lanes.amount[lane] = 0.0f;
            lanes.a[lane] = lanes.b[lane] = lanes.pa[lane] = lanes.pb[lane] = 0.0f;
            lanes.looping[lane] = 0.0f;
        }

        kernels->evaluateMixed (lanes, mSineTable.data());

        for (std::size_t lane = 0; lane < lanes.count; ++lane)
        {
            const auto k = lanes.lfo[lane];
            out[k] = lfos[k]->finishOutput (lanes.value[lane], numSamples);
        }
    }
}

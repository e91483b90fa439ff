#include "audio/dsp/ZRTMorphingLFO.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
#endif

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
/** The inputs of the fixed-shape sines of one batch, one lane per LFO. */
struct SineLanes
{
    static constexpr std::size_t capacity = 64;

    // Left uninitialised: a pass fills the lanes it uses (and the few after them that the last
    // group of eight reads), and clearing 2 KiB per chunk would cost more than the sines.
    std::size_t count = 0;
    bool anyRandom = false;
    std::size_t lfo[capacity];
    alignas (32) float position[capacity];
    alignas (32) std::int32_t looping[capacity];
    alignas (32) float amount[capacity];
    alignas (32) float a[capacity], b[capacity], pa[capacity], pb[capacity];
    alignas (32) float value[capacity];
};

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #define PELLIX_LFO_AVX2 1

/** Bhaskara's sine as approximateSine computes it, both halves worked out and the right one
    kept per lane. */
__attribute__ ((target ("avx2"))) inline __m256 approximateSines (__m256 angle) noexcept
{
    const auto positive = _mm256_cmp_ps (angle, _mm256_setzero_ps(), _CMP_GT_OQ);
    const auto above = _mm256_mul_ps (_mm256_sub_ps (_mm256_set1_ps (pi), angle), angle);
    const auto below = _mm256_mul_ps (_mm256_add_ps (angle, _mm256_set1_ps (pi)), _mm256_sub_ps (_mm256_setzero_ps(), angle));
    const auto p = _mm256_blendv_ps (below, above, positive);
    const auto numerator = _mm256_blendv_ps (_mm256_mul_ps (_mm256_set1_ps (-16.0f), p), _mm256_mul_ps (_mm256_set1_ps (16.0f), p), positive);
    return _mm256_div_ps (numerator, _mm256_sub_ps (_mm256_set1_ps (49.348026f), _mm256_mul_ps (_mm256_set1_ps (4.0f), p)));
}

/** The table sine and its random variation for eight lanes at a time, step for step as _sine
    and tableSine do them (no fused multiply-adds, the same order of operations), so that every
    lane has the bits the scalar code gives. Lanes past count hold zeros and are not read. */
/** fractionOf and tableSine of eight positions: looping phases keep v - floor (v) within
    [0, 1); the others reach 1 at a whole non-zero v. (max and min pass a NaN through where
    std::clamp does.) x is the fraction, the result the table sine. */
__attribute__ ((target ("avx2"))) inline __m256 tableSines (__m256 v, __m256 loopingMask, const float* table, __m256& x) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    const auto wrap = _mm256_set1_epi32 (ZRTMorphingLFO::sineTableSize - 1);
    const auto floorV = _mm256_floor_ps (v);
    const auto rest = _mm256_sub_ps (v, floorV);
    const auto looped = _mm256_min_ps (_mm256_set1_ps (largestBelowOne), _mm256_max_ps (_mm256_setzero_ps(), rest));
    const auto atWhole = _mm256_and_ps (_mm256_cmp_ps (v, floorV, _CMP_EQ_OQ), _mm256_cmp_ps (v, _mm256_setzero_ps(), _CMP_NEQ_UQ));
    const auto unlooped = _mm256_blendv_ps (rest, one, atWhole);
    x = _mm256_blendv_ps (unlooped, looped, loopingMask);
    const auto scaled = _mm256_mul_ps (_mm256_set1_ps ((float) ZRTMorphingLFO::sineTableSize), x);
    const auto whole = _mm256_cvttps_epi32 (scaled);
    const auto f = _mm256_sub_ps (scaled, _mm256_cvtepi32_ps (whole));
    const auto lower = _mm256_i32gather_ps (table, _mm256_and_si256 (whole, wrap), 4);
    const auto upper = _mm256_i32gather_ps (table, _mm256_and_si256 (_mm256_add_epi32 (whole, _mm256_set1_epi32 (1)), wrap), 4);
    return _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, f), lower), _mm256_mul_ps (f, upper));
}

__attribute__ ((target ("avx2"))) void evaluateSineLanes (SineLanes& lanes, const float* table) noexcept
{
    const auto one = _mm256_set1_ps (1.0f), half = _mm256_set1_ps (0.5f);
    const auto twoPiV = _mm256_set1_ps (twoPi), piV = _mm256_set1_ps (pi);

    for (std::size_t i = 0; i < lanes.count; i += 8)
    {
        __m256 x;
        const auto s = tableSines (_mm256_load_ps (lanes.position + i),
                                   _mm256_castsi256_ps (_mm256_load_si256 (reinterpret_cast<const __m256i*> (lanes.looping + i))), table, x);

        if (! lanes.anyRandom)
        {
            _mm256_store_ps (lanes.value + i, s);
            continue;
        }

        const auto a = _mm256_load_ps (lanes.a + i), b = _mm256_load_ps (lanes.b + i);
        const auto pa = _mm256_load_ps (lanes.pa + i), pb = _mm256_load_ps (lanes.pb + i);
        const auto r = _mm256_load_ps (lanes.amount + i);

        const auto q0 = _mm256_add_ps (x, _mm256_set1_ps (0.75f));
        const auto q = _mm256_blendv_ps (q0, _mm256_sub_ps (q0, one), _mm256_cmp_ps (q0, one, _CMP_GT_OQ));
        const auto w = _mm256_sub_ps (half, _mm256_mul_ps (half, approximateSines (_mm256_sub_ps (_mm256_mul_ps (twoPiV, q), piV))));
        const auto X = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, s), pa), _mm256_mul_ps (s, a));

        const auto past = _mm256_cmp_ps (x, half, _CMP_GT_OQ);
        const auto p = _mm256_blendv_ps (_mm256_add_ps (x, half), _mm256_sub_ps (x, half), past);
        const auto Z = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, p), _mm256_blendv_ps (pb, b, past)),
                                      _mm256_mul_ps (p, _mm256_blendv_ps (pa, a, past)));

        const auto mixed = _mm256_add_ps (_mm256_mul_ps (w, X), _mm256_mul_ps (_mm256_sub_ps (one, w), Z));
        const auto random = _mm256_sub_ps (half, _mm256_mul_ps (half, approximateSines (_mm256_sub_ps (_mm256_mul_ps (mixed, twoPiV), piV))));
        const auto blended = _mm256_add_ps (_mm256_mul_ps (_mm256_sub_ps (one, r), s), _mm256_mul_ps (r, random));

        // Without a random amount the plain table sine, whatever the variation came to.
        _mm256_store_ps (lanes.value + i, _mm256_blendv_ps (blended, s, _mm256_cmp_ps (r, _mm256_setzero_ps(), _CMP_EQ_OQ)));
    }
}


/** One batch of plain sines: every LFO a sine with no random amount and no fade under way, as
    the chorus law sets its voices' LFOs each chunk. Their finishing steps are the same per lane
    (depth, limits, the fade gain), so the whole evaluation runs eight lanes at a time and each
    LFO is touched only to read its settings and to store its results. */
struct PlainSines
{
    static constexpr std::size_t capacity = 64;

    // Lanes past count up to the next multiple of eight are filled with harmless values.
    // Uniform: every LFO loops with depth 1 and full gain (what the chorus law sets), so the
    // looping, depth and gain lanes are constants and are neither written nor read.
    bool uniform = true;
    alignas (32) float position[capacity];
    alignas (32) std::int32_t looping[capacity];
    alignas (32) float depth[capacity];
    alignas (32) float gain[capacity];
    alignas (32) float shape[capacity];
    alignas (32) float value[capacity];
};

/** Eight lanes that were just written one by one, read back one by one: a vector load of
    values still in the store buffer cannot take them from there and waits until every older
    store has reached the cache. */
__attribute__ ((target ("avx2"))) inline __m256 laneByLane (const float* lanes) noexcept
{
    auto low = _mm_load_ss (lanes);
    auto high = _mm_load_ss (lanes + 4);
    low = _mm_insert_ps (low, _mm_load_ss (lanes + 1), 0x10);
    high = _mm_insert_ps (high, _mm_load_ss (lanes + 5), 0x10);
    low = _mm_insert_ps (low, _mm_load_ss (lanes + 2), 0x20);
    high = _mm_insert_ps (high, _mm_load_ss (lanes + 6), 0x20);
    low = _mm_insert_ps (low, _mm_load_ss (lanes + 3), 0x30);
    high = _mm_insert_ps (high, _mm_load_ss (lanes + 7), 0x30);
    return _mm256_insertf128_ps (_mm256_castps128_ps256 (low), high, 1);
}

__attribute__ ((target ("avx2"))) inline __m256 laneByLane (const std::int32_t* lanes) noexcept
{
    return laneByLane (reinterpret_cast<const float*> (lanes));
}

/** The values of whole groups of eight are copied a group at a time, so that a caller reading
    them back in vectors takes them straight from these stores; the rest one by one. */
__attribute__ ((target ("avx2"))) inline void copyValues (const float* values, float* out, std::size_t count) noexcept
{
    std::size_t k = 0;

    for (; k + 8 <= count; k += 8)
        _mm256_storeu_ps (out + k, _mm256_load_ps (values + k));

    for (; k < count; ++k)
        out[k] = values[k];
}

/** The sine, then finishOutput's depth, limits and gain, for eight lanes at a time. */
__attribute__ ((target ("avx2"))) void evaluatePlainSines (PlainSines& lanes, std::size_t count, const float* table) noexcept
{
    const auto zero = _mm256_setzero_ps(), one = _mm256_set1_ps (1.0f), minusOne = _mm256_set1_ps (-1.0f);

    for (std::size_t i = 0; i < count; i += 8)
    {
        __m256 x;
        const auto looping = lanes.uniform ? _mm256_castsi256_ps (_mm256_set1_epi32 (-1)) : laneByLane (lanes.looping + i);
        // Only the last group's positions can still be on their way to the cache.
        const auto position = i + 8 < count ? _mm256_load_ps (lanes.position + i) : laneByLane (lanes.position + i);
        const auto s = tableSines (position, looping, table, x);
        _mm256_store_ps (lanes.shape + i, s);

        // applyDepth: value x depth, less max (depth, -1) for a negative depth.
        const auto depth = lanes.uniform ? one : laneByLane (lanes.depth + i);
        const auto scaled = _mm256_mul_ps (s, depth);
        const auto inverted = _mm256_sub_ps (scaled, _mm256_max_ps (depth, minusOne));
        const auto out = _mm256_blendv_ps (inverted, scaled, _mm256_cmp_ps (depth, zero, _CMP_GE_OQ));

        // std::clamp (out, 0, 1), NaN and -0 kept as it keeps them.
        const auto clamped = _mm256_min_ps (one, _mm256_max_ps (zero, out));
        _mm256_store_ps (lanes.value + i, _mm256_mul_ps (clamped, lanes.uniform ? one : laneByLane (lanes.gain + i)));
    }
}

#else
 #define PELLIX_LFO_AVX2 0
#endif

std::atomic<int> gLaneWidthLimit { 8 };

template <typename Value>
bool sameBits (Value a, Value b) noexcept
{
    return std::memcmp (&a, &b, sizeof (Value)) == 0;
}

/** The widest lane group the machine runs: 8 with AVX2, else 1 (one by one). Sixteen lanes
    with AVX-512 measured slower: its gathers and divisions cost more than the pass saves. */
int laneWidthOfMachine() noexcept
{
#if PELLIX_LFO_AVX2
    static const int width = __builtin_cpu_supports ("avx2") ? 8 : 1;
    return width;
#else
    return 1;
#endif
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
#if PELLIX_LFO_AVX2
    if (count > PlainSines::capacity || laneWidthOfMachine() < 8 || gLaneWidthLimit.load (std::memory_order_relaxed) < 8)
        return false;

    if (count == 0)
        return true;

    PlainSines lanes;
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
    const auto padded = (count + 7) & ~std::size_t { 7 };

    for (auto lane = count; lane < padded; ++lane)
        lanes.position[lane] = lanes.position[count - 1];

    if (! lanes.uniform)
    {
        for (std::size_t lane = 0; lane < padded; ++lane)
        {
            const auto& lfo = *lfos[std::min (lane, count - 1)];
            lanes.looping[lane] = lfo.mPhaseMode == loop ? -1 : 0;
            lanes.depth[lane] = lfo.mDepth;
            lanes.gain[lane] = lfo.mFadeGain;
        }
    }

    evaluatePlainSines (lanes, count, mSineTable.data());

    // What finishOutput leaves: the shape value; no fade runs, so nothing else moves.
    for (std::size_t k = 0; k < count; ++k)
        lfos[k]->mLastShapeValue = lanes.shape[k];

    copyValues (lanes.value, out, count);
    return true;
#else
    juce::ignoreUnused (lfos, count, numSamples, out);
    return false;
#endif
}

void ZRTMorphingLFO::getNextSamples (ZRTMorphingLFO* const* lfos, std::size_t count, double numSamples, float* out) noexcept
{
    // Eight lanes with AVX2 (capacity is a multiple of eight), else one by one.
    if (laneWidthOfMachine() < 8 || gLaneWidthLimit.load (std::memory_order_relaxed) < 8)
    {
        for (std::size_t k = 0; k < count; ++k)
            out[k] = lfos[k]->getNextSample (numSamples);
        return;
    }

    if (std::all_of (lfos, lfos + count, [] (const ZRTMorphingLFO* lfo) { return lfo->isPlainSine(); })
        && getNextPlainSines (lfos, count, numSamples, out))
        return;

    SineLanes lanes;

    for (std::size_t start = 0; start < count; start += SineLanes::capacity)
    {
        const auto end = std::min (count, start + SineLanes::capacity);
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
            lanes.looping[lane] = lfo.mPhaseMode == loop ? -1 : 0;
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

        // The last group of eight reads a few lanes past the count: they hold harmless values.
        const auto paddedCount = std::min ((lanes.count + 7) & ~std::size_t { 7 }, SineLanes::capacity);

        for (auto lane = lanes.count; lane < paddedCount; ++lane)
        {
            lanes.position[lane] = lanes.amount[lane] = 0.0f;
            lanes.a[lane] = lanes.b[lane] = lanes.pa[lane] = lanes.pb[lane] = 0.0f;
            lanes.looping[lane] = 0;
        }

#if PELLIX_LFO_AVX2
        evaluateSineLanes (lanes, mSineTable.data());
#endif

        for (std::size_t lane = 0; lane < lanes.count; ++lane)
        {
            const auto k = lanes.lfo[lane];
            out[k] = lfos[k]->finishOutput (lanes.value[lane], numSamples);
        }
    }
}

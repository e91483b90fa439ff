#include "audio/dsp/ZRTPellix.h"
#include "audio/dsp/ZRTNoDenormalsGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

#if defined(__SSE2__)
 #include <emmintrin.h>
 #include <xmmintrin.h>
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
 #include <immintrin.h>
 #define PELLIX_ENGINE_AVX2 1
#else
 #define PELLIX_ENGINE_AVX2 0
#endif

namespace
{
/** Splits a delay in samples (limited to 0 .. length - 2; NaN reads as 0) into whole samples
    and a fraction before anything is added to the write index, so that the fraction keeps its
    full resolution at high rates. The tap is line[index] * part + line[next] * (1 - part), with
    next = write index - whole (wrapped): a delay of 0 reads the sample just written. */
struct ReadPosition
{
    std::int32_t index, next;
    float part;
};

/** The widest group the machine runs: 16 with AVX-512, 8 with AVX2, else 4 (1 without SSE2). */
int groupWidthOfMachine() noexcept
{
#if PELLIX_ENGINE_AVX2
    if (__builtin_cpu_supports ("avx512f"))
        return 16;
    if (__builtin_cpu_supports ("avx2"))
        return 8;
#endif
#if defined(__SSE2__)
    return 4;
#else
    return 1;
#endif
}

__attribute__ ((always_inline)) inline ReadPosition readPositionFor (std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    auto d = delaySamples > 0.0f ? delaySamples : 0.0f;
    d = std::min (d, (float) (length - 2 > 0 ? length - 2 : 0));
    const auto whole = (std::int32_t) d;

    auto index = writeIndex + length - 1 - whole;
    if (index >= length)
        index -= length;

    auto next = index + 1;
    if (next >= length)
        next -= length;

    return { index, next, d - (float) whole };
}
} // namespace

ZRTPellix::ChorusVoice::ChorusVoice()
{
    for (auto* lfo : { &mLfoLeft, &mLfoRight })
    {
        lfo->mUseFixedShape = true;
        lfo->mFixedShape = ZRTMorphingLFO::sine;
    }
}

ZRTPellix::ZRTPellix()
    : mPositionCurve (0.0f, 1.0f, 0.0f, 0.5f, true), mGroupWidth (groupWidthOfMachine())
{
    getMainDelaySmoother().setCurrentAndTargetValue (0.0f);
    getFeedbackSmoother().setCurrentAndTargetValue (0.0f);
}

ZRTPellix::~ZRTPellix() = default;

std::int32_t ZRTPellix::delayLengthFor (float sampleRate) noexcept
{
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return 2;

    // Each product rounded to single precision: 38632 samples at 44.1 kHz.
    const float seconds = 0.073f * sampleRate;
    const float voices = seconds * 24.0f;
    const float half = voices * 0.5f;
    return (std::int32_t) std::min (half, 2.0e9f / (float) numLines) + 1;
}

std::size_t ZRTPellix::strideFor (std::int32_t length) noexcept
{
    // One extra cache line between lines, rounded to whole lines of 16 floats.
    return (((std::size_t) length + 16 + 15) / 16) * 16;
}

void ZRTPellix::reserveForSampleRate (float sampleRate)
{
    const auto stride = strideFor (delayLengthFor (sampleRate));
    const auto needed = stride * numLines;

    if (needed <= mArenaCapacity)
        return;

    // Every line pass touches two regions of a line far apart in a large arena: with small
    // pages most of them miss the TLB. The arena starts on a 2 MiB boundary and asks for huge
    // pages where the system offers them. (Large zeroed blocks come straight from the system,
    // untouched; prepareToPlay's reset writes every line, so no page faults in later on the
    // audio thread.)
    constexpr std::size_t hugePage = 2 * 1024 * 1024;
    mArenaStorage.allocate (needed + hugePage / sizeof (float), true);
    const auto address = reinterpret_cast<std::uintptr_t> (mArenaStorage.get());
    const auto aligned = (address + hugePage - 1) & ~(std::uintptr_t) (hugePage - 1);
    mArena = mArenaStorage.get() + (aligned - address) / sizeof (float);
   #if defined(__linux__)
    if (const auto whole = (needed * sizeof (float)) & ~(hugePage - 1); whole > 0)
        madvise (mArena, whole, MADV_HUGEPAGE); // a refusal only costs speed
   #endif
    mArenaCapacity = needed;
    mLineStride = 0;

    for (auto& clear : mLineClear)
        clear = true;
}

void ZRTPellix::prepareToPlay (float sampleRate, float maximumBlockSize)
{
    ZRTDSPBase<2>::prepareToPlay (sampleRate, maximumBlockSize);

    mDelayLength = delayLengthFor (sampleRate);
    const auto stride = strideFor (mDelayLength);

    if (stride * numLines > mArenaCapacity)
        reserveForSampleRate (sampleRate);

    if (mLineStride != stride)
    {
        // The layout moved: every line must be zeroed by the reset below.
        mLineStride = stride;
        for (auto& clear : mLineClear)
            clear = false;
    }

    getMainDelaySmoother().setCurrentAndTargetValue (0.015f);
    getFeedbackSmoother().setCurrentAndTargetValue (0.0f);

    const auto validRate = sampleRate > 0.0f && std::isfinite (sampleRate);
    getMainDelaySmoother().reset (validRate ? (int) std::floor ((double) sampleRate * 0.05000000074505806) : 0);
    mVoiceRampLength = validRate ? (int) std::floor ((double) sampleRate * 0.01) : 0;

    for (std::size_t v = 0; v < maxVoices; ++v)
    {
        mVoices[v].mLfoLeft.prepareToPlay (sampleRate, maximumBlockSize);
        mVoices[v].mLfoRight.prepareToPlay (sampleRate, maximumBlockSize);
        for (int side = 0; side < 2; ++side)
            setVoiceDelayNow (v, side, 0.002f);
    }

    mInputFilter.prepareToPlay (sampleRate, maximumBlockSize);
    mDisplayLfoA.prepareToPlay (sampleRate, maximumBlockSize);
    mDisplayLfoB.prepareToPlay (sampleRate, maximumBlockSize);

    // The LFO rates of this preparation are not known until the law has run.
    mLfoRatesSet = false;

    reset();
    publishDisplay();
}

void ZRTPellix::clearLine (std::size_t line) noexcept
{
    if (mArena == nullptr || mLineClear[line])
        return;

    std::memset (lineFor (line), 0, mLineStride * sizeof (float));
    mLineClear[line] = true;
}

void ZRTPellix::reset() noexcept
{
    mWriteIndex = 0;

    for (std::size_t line = 0; line < numLines; ++line)
        clearLine (line);

    for (auto& side : mLastOutput)
        std::fill (std::begin (side), std::end (side), 0.0f);

    mMainFeedback[0] = mMainFeedback[1] = 0.0f;
    std::fill (std::begin (mVoiceOutputLeft), std::end (mVoiceOutputLeft), 0.0f);
    std::fill (std::begin (mVoiceOutputRight), std::end (mVoiceOutputRight), 0.0f);
    mInputFilter.reset();
}

void ZRTPellix::restoreInitialSettings() noexcept
{
    mNumVoices = 0;
    mMainDelaySeconds = 0.0f;
    mFeedbackAmount = 0.0f;
    mMaxDelay = 0.5f;
    mModDepth = 0.0f;
    mSmoothMode = 1;
    std::fill (std::begin (mVoiceDelayLeft), std::end (mVoiceDelayLeft), 0.0f);
    std::fill (std::begin (mVoiceDelayRight), std::end (mVoiceDelayRight), 0.0f);
    mOutputGain = 1.0f;
    mDelayScale = 1.0f;
    mWidthSquared = 1.0f;
    mWeightsVoiceCount = 0;
    mVoiceWeights.fill (0.0f);

    for (auto& voice : mVoices)
    {
        voice.mLfoLeft.mPhase = voice.mLfoRight.mPhase = 0.0;
        voice.mStaticPosition[0] = voice.mStaticPosition[1] = 0.0f;
        voice.mPhaseOffset[0] = voice.mPhaseOffset[1] = 0.0f;
    }

    mDisplayLfoA.mPhase = mDisplayLfoB.mPhase = 0.0;
    mHasPendingTime = false;
}

void ZRTPellix::setTimeInSamples (double timeInSamples) noexcept
{
    if (! mLfoRatesSet)
    {
        // A fresh preparation still has the LFOs' default rates; phases computed from them
        // would be wrong. Keep the time until the law has set the rates.
        mPendingTime = timeInSamples;
        mHasPendingTime = true;
        return;
    }

    mHasPendingTime = false;

    auto positionFor = [&] (double rate) -> double
    {
        const auto period = (double) mSampleRate / rate;
        if (! (period > 0.0) || ! std::isfinite (period) || ! std::isfinite (timeInSamples))
            return 0.0;
        return std::fmod (timeInSamples, period) / period;
    };

    const auto x1 = positionFor (mVoices[0].mLfoLeft.mRate);
    const auto x2 = positionFor (mVoices[0].mLfoRight.mRate);

    auto phaseFor = [] (double x, int mode) -> double
    {
        const auto whole = std::floor (x);

        if (mode == ZRTMorphingLFO::loop)
            return std::clamp (x - whole, 0.0, 0.9999999999999998);

        if (x == whole && x != 0.0)
            return 1.0;

        return x - whole;
    };

    for (auto& voice : mVoices)
    {
        voice.mLfoLeft.mPhase = phaseFor (x1, voice.mLfoLeft.mPhaseMode);
        voice.mLfoRight.mPhase = phaseFor (x2, voice.mLfoRight.mPhaseMode);
    }

    mDisplayLfoA.mPhase = phaseFor (x1, mDisplayLfoA.mPhaseMode);
    mDisplayLfoB.mPhase = phaseFor (x1, mDisplayLfoB.mPhaseMode);
}

void ZRTPellix::markLfoRatesSet() noexcept
{
    mLfoRatesSet = true;

    if (mHasPendingTime)
        setTimeInSamples (mPendingTime);
}

void ZRTPellix::setVoiceDelayTarget (std::size_t voice, int side, float seconds) noexcept
{
    auto& ramp = mRamps[side & 1];

    if (voice >= maxVoices || ZRTSmoothedValue::isApproximatelyEqual (seconds, ramp.target[voice]))
        return;

    if (mVoiceRampLength <= 0)
    {
        setVoiceDelayNow (voice, side, seconds);
        return;
    }

    ramp.target[voice] = seconds;
    ramp.countdown[voice] = mVoiceRampLength;
    ramp.step[voice] = (seconds - ramp.value[voice]) / (float) mVoiceRampLength;
}

void ZRTPellix::setVoiceDelayNow (std::size_t voice, int side, float seconds) noexcept
{
    if (voice >= maxVoices)
        return;

    auto& ramp = mRamps[side & 1];
    ramp.value[voice] = ramp.target[voice] = seconds;
    ramp.countdown[voice] = 0;
    ramp.step[voice] = 0.0f;
}

#if PELLIX_ENGINE_AVX2
namespace
{
/** Width voices (four or eight) of setVoiceDelayTarget: the same approximate comparison (exact
    for non-finite values), then a new ramp, or the value set at once without a ramp length, for
    the voices whose target moved. One load and store per array, so that four voices read
    exactly what the law stores four at a time. */
template <int Width>
struct RampLanes;

template <>
struct RampLanes<4>
{
    typedef float Floats __attribute__ ((vector_size (16)));
    typedef std::int32_t Ints __attribute__ ((vector_size (16)));
};

template <>
struct RampLanes<8>
{
    typedef float Floats __attribute__ ((vector_size (32)));
    typedef std::int32_t Ints __attribute__ ((vector_size (32)));
};

template <int Width>
__attribute__ ((target ("avx2"))) void setTargetsOf (float* value, float* target, float* step, std::int32_t* countdown,
                                                  const float* seconds, std::int32_t rampLength) noexcept
{
    using Floats = typename RampLanes<Width>::Floats;
    using Ints = typename RampLanes<Width>::Ints;

    Floats t, old;
    std::memcpy (&t, seconds, sizeof (t));
    std::memcpy (&old, target, sizeof (old));

    // Magnitudes by clearing the sign bits, as std::abs does.
    const auto absT = (Floats) ((Ints) t & 0x7FFFFFFF), absOld = (Floats) ((Ints) old & 0x7FFFFFFF);
    const Ints finite = (absT <= std::numeric_limits<float>::max()) & (absOld <= std::numeric_limits<float>::max());
    const auto difference = (Floats) ((Ints) (t - old) & 0x7FFFFFFF);
    const auto larger = absT > absOld ? absT : absOld;
    const Ints near = (difference <= std::numeric_limits<float>::min()) | (difference <= std::numeric_limits<float>::epsilon() * larger);
    const Ints moved = ~(finite != 0 ? near : (Ints) (t == old));

    if constexpr (Width == 8)
    {
        if (_mm256_testz_si256 ((__m256i) moved, (__m256i) moved) != 0)
            return;
    }
    else if (_mm_testz_si128 ((__m128i) moved, (__m128i) moved) != 0)
    {
        return;
    }

    Floats v, s;
    Ints c;
    std::memcpy (&v, value, sizeof (v));
    std::memcpy (&s, step, sizeof (s));
    std::memcpy (&c, countdown, sizeof (c));

    if (rampLength <= 0)
    {
        v = moved != 0 ? t : v;
        s = moved != 0 ? Floats {} : s;
        c = moved != 0 ? Ints {} : c;
        std::memcpy (value, &v, sizeof (v));
    }
    else
    {
        s = moved != 0 ? (t - v) / (float) rampLength : s;
        c = moved != 0 ? rampLength + Ints {} : c;
    }

    std::memcpy (step, &s, sizeof (s));
    std::memcpy (countdown, &c, sizeof (c));
    old = moved != 0 ? t : old;
    std::memcpy (target, &old, sizeof (old));
}
} // namespace
#endif

void ZRTPellix::setVoiceDelayTargets (int side, const float* seconds, std::size_t count) noexcept
{
    count = std::min (count, maxVoices);

    std::size_t voice = 0;

#if PELLIX_ENGINE_AVX2
    // Whole groups of eight side by side, then of four; the law stores the targets in vectors
    // of four, so that these loads take them straight from its stores. Two voices go one by one.
    if (mGroupWidth >= 8) // only where the machine has AVX2
    {
        auto& ramp = mRamps[side & 1];
        for (; voice + 8 <= count; voice += 8)
            setTargetsOf<8> (ramp.value + voice, ramp.target + voice, ramp.step + voice, ramp.countdown + voice, seconds + voice,
                           mVoiceRampLength);

        for (; voice + 4 <= count; voice += 4)
            setTargetsOf<4> (ramp.value + voice, ramp.target + voice, ramp.step + voice, ramp.countdown + voice, seconds + voice,
                           mVoiceRampLength);
    }
#endif

    for (; voice < count; ++voice)
        setVoiceDelayTarget (voice, side, seconds[voice]);
}

float ZRTPellix::getVoiceDelayValue (std::size_t voice, int side) const noexcept { return mRamps[side & 1].value[voice % maxVoices]; }
float ZRTPellix::getVoiceDelayTarget (std::size_t voice, int side) const noexcept { return mRamps[side & 1].target[voice % maxVoices]; }
bool ZRTPellix::isVoiceDelayRamping (std::size_t voice, int side) const noexcept { return mRamps[side & 1].countdown[voice % maxVoices] > 0; }
float ZRTPellix::getVoiceLastOutput (std::size_t voice, int side) const noexcept { return mLastOutput[side & 1][voice % maxVoices]; }

namespace
{
/** readLine, always inlined: the group code runs its frame-by-frame rests with it, and a call
    out of AVX code into code built for SSE would pay for the switch both ways every frame. */
__attribute__ ((always_inline)) inline float readLineInline (const float* line, std::int32_t length, std::int32_t writeIndex,
                                                            float delaySamples) noexcept
{
    const auto p = readPositionFor (length, writeIndex, delaySamples);
    return line[p.index] * p.part + line[p.next] * (1.0f - p.part);
}
} // namespace

float ZRTPellix::readLine (const float* line, std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    return readLineInline (line, length, writeIndex, delaySamples);
}

namespace
{
/** One line's pass over a chunk: where it writes and reads, and what it feeds back and sums. */
struct LinePass
{
    float* line;
    std::int32_t length;
    std::int32_t writeIndex;
    float last;
    const float* input;
    const float* feedbackPerFrame;
    float weight;
    float* acc;
};

/** A stretch of a line's chunk at the delays base + slope (frame + 1): frames [from, groupsEnd)
    in groups, the rest [groupsEnd, to) frame by frame. */
struct LineRun
{
    int from, groupsEnd, to;
    float base, slope;
};

/** One line's work in a chunk, planned before any line runs: the ramp's part and the fixed
    part, and where to prefetch. */
struct LineJob
{
    LinePass pass;
    LineRun runs[2];
};

/** Asks for the two stretches of a line a chunk touches: where it writes and, a delay behind,
    where it reads. A short chunk's stretches are too short for the hardware's prefetcher to pick
    up before they end, and far enough apart in a large arena to come from the outer cache. Longer
    chunks are streamed by the hardware, so only the start of each stretch is asked for. */
inline void prefetchJob (const LineJob& job, int numFrames) noexcept
{
#if defined(__SSE2__)
    const auto* line = job.pass.line;
    const auto length = job.pass.length;
    const auto writeIndex = job.pass.writeIndex;
    // The first run's delay is where the chunk starts reading (within a step of a ramp).
    const auto delay = std::clamp (job.runs[0].base, 0.0f, (float) std::max (length - 2, 0));
    auto readFrom = writeIndex - 2 - (std::int32_t) delay;
    readFrom += readFrom < 0 ? length : 0;
    const auto frames = std::min (numFrames, 256) + 16;

    for (std::int32_t k = 0; k < frames; k += 16)
    {
        auto at = writeIndex + k;
        at -= at >= length ? length : 0;
        _mm_prefetch (reinterpret_cast<const char*> (line + at), _MM_HINT_T0);

        auto from = readFrom + k;
        from -= from >= length ? length : 0;
        _mm_prefetch (reinterpret_cast<const char*> (line + from), _MM_HINT_T0);
    }
#else
    juce::ignoreUnused (job, numFrames);
#endif
}

/** One frame: write (with the voice's own feedback), interpolated read, weighted sum. */
template <bool feedback>
__attribute__ ((always_inline)) inline void processFrame (LinePass& p, int frame, float delaySamples) noexcept
{
    p.line[p.writeIndex] = feedback ? p.input[frame] - p.last * p.feedbackPerFrame[frame] : p.input[frame];
    p.last = readLineInline (p.line, p.length, p.writeIndex, delaySamples);
    p.acc[frame] += p.weight * p.last;

    if (++p.writeIndex >= p.length)
        p.writeIndex = 0;
}

/** Frames [from, to) at the delays base + slope (frame + 1), frame by frame. */
template <bool feedback>
__attribute__ ((always_inline)) inline void processFrames (LinePass& p, int from, int to, float base, float slope) noexcept
{
    // A run at a fixed delay passes it unchanged (0 x an infinite delay would be NaN).
    for (int i = from; i < to; ++i)
        processFrame<feedback> (p, i, slope == 0.0f ? base : base + slope * (float) (i + 1));
}

/** Reads a group's pairs one lane at a time, each wrapped at the line end on its own: for the
    groups whose reads do not fit one window (a fast-moving delay, or the line end). */
template <int width>
__attribute__ ((always_inline)) inline void readPairsLaneByLane (const float* line, std::int32_t length, const std::int32_t* positions, float* a, float* b) noexcept
{
    for (int k = 0; k < width; ++k)
    {
        auto at = positions[k];
        at -= at >= length ? length : 0;
        auto next = at + 1;
        next -= next >= length ? length : 0;
        a[k] = line[at];
        b[k] = line[next];
    }
}

/** A wide group that would write across the line end runs frame by frame; the caller keeps the
    pass's write index and last tap in locals, handed over here and taken back. */
template <bool feedback>
__attribute__ ((always_inline)) inline void processGroupFrameByFrame (LinePass& p, std::int32_t& writeIndex, float& last, int frame, int count, float base,
                                      float slope) noexcept
{
    p.writeIndex = writeIndex;
    p.last = last;
    processFrames<feedback> (p, frame, frame + count, base, slope);
    writeIndex = p.writeIndex;
    last = p.last;
}

#if defined(__SSE2__)
/** Frames [from, to) four at a time (to - from a multiple of 4), at the delays base + slope
    (frame + 1). The caller has checked that no read can see the group's own writes and that no
    delay needs limiting. Groups that would write across the line end run frame by frame. */
template <bool feedback>
inline void processGroupsOf4 (LinePass& p, int from, int to, float base, float slope) noexcept
{
    const auto one = _mm_set1_ps (1.0f);
    const auto weightV = _mm_set1_ps (p.weight);
    const auto frameOffsets = _mm_setr_epi32 (0, 1, 2, 3);
    const auto baseV = _mm_set1_ps (base), slopeV = _mm_set1_ps (slope);
    const auto length = p.length;
    float* const line = p.line;
    auto frames = _mm_setr_ps ((float) (from + 1), (float) (from + 2), (float) (from + 3), (float) (from + 4));

    for (int frame = from; frame < to; frame += 4, frames = _mm_add_ps (frames, _mm_set1_ps (4.0f)))
    {
        if (p.writeIndex + 4 > length)
        {
            processFrames<feedback> (p, frame, frame + 4, base, slope);
            continue;
        }

        const auto writeIndex = p.writeIndex;
        const auto delays = _mm_add_ps (baseV, _mm_mul_ps (slopeV, frames));
        const auto whole = _mm_cvttps_epi32 (delays);
        const auto part = _mm_sub_ps (delays, _mm_cvtepi32_ps (whole));
        const auto rest = _mm_sub_ps (one, part);
        auto x = _mm_loadu_ps (p.input + frame);

        if constexpr (! feedback)
            _mm_storeu_ps (line + writeIndex, x);

        __m128 a, b;
        auto first = writeIndex + length - 1 - _mm_cvtsi128_si32 (whole);
        first -= first >= length ? length : 0;
        const auto contiguous = _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0)))) == 0xF;

        if (contiguous && first + 5 <= length)
        {
            a = _mm_loadu_ps (line + first);
            b = _mm_loadu_ps (line + first + 1);
        }
        else
        {
            // Modulation moved a read across a sample boundary, or the line end: gather.
            alignas (16) std::int32_t index[4];
            _mm_store_si128 (reinterpret_cast<__m128i*> (index),
                             _mm_sub_epi32 (_mm_add_epi32 (_mm_set1_epi32 (writeIndex + length - 1), frameOffsets), whole));
            float va[4], vb[4];
            readPairsLaneByLane<4> (line, length, index, va, vb);

            // Built from registers, not reloaded from the stack (a 16-byte load of values just
            // stored in smaller pieces cannot be forwarded).
            a = _mm_setr_ps (va[0], va[1], va[2], va[3]);
            b = _mm_setr_ps (vb[0], vb[1], vb[2], vb[3]);
        }

        const auto y = _mm_add_ps (_mm_mul_ps (a, part), _mm_mul_ps (b, rest));

        if constexpr (feedback)
        {
            // Each frame feeds back the tap of the frame before it.
            const auto previous = _mm_move_ss (_mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (p.last));
            x = _mm_sub_ps (x, _mm_mul_ps (previous, _mm_loadu_ps (p.feedbackPerFrame + frame)));
            _mm_storeu_ps (line + writeIndex, x);
        }

        _mm_storeu_ps (p.acc + frame, _mm_add_ps (_mm_loadu_ps (p.acc + frame), _mm_mul_ps (weightV, y)));
        p.last = _mm_cvtss_f32 (_mm_shuffle_ps (y, y, _MM_SHUFFLE (3, 3, 3, 3)));

        p.writeIndex = writeIndex + 4;
        p.writeIndex -= p.writeIndex >= length ? length : 0;
    }
}
#endif

#if PELLIX_ENGINE_AVX2
/** As processGroupsOf4, eight frames at a time with AVX2 and the same arithmetic lane by lane
    (no fused multiply-adds), so both give identical samples. The eight reads of a group lie
    within a window of 16 samples unless the delay moves by more than about a sample per frame:
    the window is loaded whole and each lane picks its pair by permutation, which costs the same
    whether or not the group straddles a sample boundary. The pass's state stays in registers
    (the compiler cannot tell that the line stores leave it alone). */
template <bool feedback>
__attribute__ ((target ("avx2"), always_inline)) inline void processGroupsOf8 (LinePass& p, int from, int to, float base, float slope) noexcept
{
    const auto one = _mm256_set1_ps (1.0f);
    const auto weightV = _mm256_set1_ps (p.weight);
    const auto frameOffsets = _mm256_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7);
    const auto previousLanes = _mm256_setr_epi32 (0, 0, 1, 2, 3, 4, 5, 6);
    const auto baseV = _mm256_set1_ps (base), slopeV = _mm256_set1_ps (slope);
    const auto seven = _mm256_set1_epi32 (7), fourteen = _mm256_set1_epi32 (14), unit = _mm256_set1_epi32 (1);
    const auto length = p.length;
    float* const line = p.line;
    const float* const input = p.input;
    const float* const feedbackPerFrame = p.feedbackPerFrame;
    float* const acc = p.acc;
    auto writeIndex = p.writeIndex;
    auto last = p.last;
    auto frames = _mm256_add_ps (_mm256_set1_ps ((float) (from + 1)), _mm256_cvtepi32_ps (frameOffsets));

    for (int frame = from; frame < to; frame += 8, frames = _mm256_add_ps (frames, _mm256_set1_ps (8.0f)))
    {
        if (writeIndex + 8 > length)
        {
            processGroupFrameByFrame<feedback> (p, writeIndex, last, frame, 8, base, slope);
            continue;
        }

        const auto delays = _mm256_add_ps (baseV, _mm256_mul_ps (slopeV, frames));
        const auto whole = _mm256_cvttps_epi32 (delays);
        const auto part = _mm256_sub_ps (delays, _mm256_cvtepi32_ps (whole));
        const auto rest = _mm256_sub_ps (one, part);
        auto x = _mm256_loadu_ps (input + frame);

        if constexpr (! feedback)
            _mm256_storeu_ps (line + writeIndex, x);

        // Read positions before wrapping: writeIndex + length - 1 + k - whole[k]. The delay is
        // linear over the group, so the lowest position is at either end, give or take one.
        const auto index = _mm256_sub_epi32 (_mm256_add_epi32 (_mm256_set1_epi32 (writeIndex + length - 1), frameOffsets), whole);
        const auto firstIndex = _mm_cvtsi128_si32 (_mm256_castsi256_si128 (index));
        const auto lastIndex = _mm_extract_epi32 (_mm256_extracti128_si256 (index, 1), 3);
        const auto low = std::min (firstIndex, lastIndex) - 1;
        const auto offsets = _mm256_sub_epi32 (index, _mm256_set1_epi32 (low));
        const auto start = low - (low >= length ? length : 0);

        // Every lane's pair inside the window, and the window before the line end.
        const auto outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), offsets), _mm256_cmpgt_epi32 (offsets, fourteen));
        __m256 a, b;

        if (_mm256_testz_si256 (outside, outside) != 0 && start >= 0 && start + 16 <= length)
        {
            const auto lower = _mm256_loadu_ps (line + start);
            const auto upper = _mm256_loadu_ps (line + start + 8);
            const auto nextOffsets = _mm256_add_epi32 (offsets, unit);
            a = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, offsets), _mm256_permutevar8x32_ps (upper, offsets),
                                  _mm256_castsi256_ps (_mm256_cmpgt_epi32 (offsets, seven)));
            b = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, nextOffsets), _mm256_permutevar8x32_ps (upper, nextOffsets),
                                  _mm256_castsi256_ps (_mm256_cmpgt_epi32 (nextOffsets, seven)));
        }
        else
        {
            // A fast-moving delay or the line end: gather lane by lane.
            alignas (32) std::int32_t lanes[8];
            _mm256_store_si256 (reinterpret_cast<__m256i*> (lanes), index);
            alignas (32) float va[8], vb[8];
            readPairsLaneByLane<8> (line, length, lanes, va, vb);

            a = _mm256_load_ps (va);
            b = _mm256_load_ps (vb);
        }

        const auto y = _mm256_add_ps (_mm256_mul_ps (a, part), _mm256_mul_ps (b, rest));

        if constexpr (feedback)
        {
            // Each frame feeds back the tap of the frame before it.
            const auto previous = _mm256_blend_ps (_mm256_permutevar8x32_ps (y, previousLanes), _mm256_set1_ps (last), 1);
            x = _mm256_sub_ps (x, _mm256_mul_ps (previous, _mm256_loadu_ps (feedbackPerFrame + frame)));
            _mm256_storeu_ps (line + writeIndex, x);
        }

        _mm256_storeu_ps (acc + frame, _mm256_add_ps (_mm256_loadu_ps (acc + frame), _mm256_mul_ps (weightV, y)));
        last = _mm_cvtss_f32 (_mm_permute_ps (_mm256_extractf128_ps (y, 1), _MM_SHUFFLE (3, 3, 3, 3)));

        writeIndex += 8;
        writeIndex -= writeIndex >= length ? length : 0;
    }

    p.writeIndex = writeIndex;
    p.last = last;
}
#endif

#if PELLIX_ENGINE_AVX2
/** As processGroupsOf8, sixteen frames at a time with AVX-512: the window is 32 samples and each
    lane picks its pair from both halves in one permutation. */
/** One group of sixteen frames of one line from frame on (frames holds frame + 1 .. frame + 16),
    with no write across the line end: returns acc plus the weighted taps; last is the line's
    tap before the group and becomes its final one. */
template <bool feedback>
__attribute__ ((target ("avx512f"), always_inline)) inline __m512 processGroupOf16 (const LinePass& p, int frame, __m512 frames,
                                                                                   std::int32_t writeIndex, __m512 baseV,
                                                                                   __m512 slopeV, __m512 weightV, float& last,
                                                                                   __m512 acc) noexcept
{
    // The zero-masked forms of a few conversions: GCC 12's plain ones pass an uninitialised
    // vector through, and warn about it.
    constexpr __mmask16 all = 0xFFFF;
    const auto one = _mm512_set1_ps (1.0f);
    const auto frameOffsets = _mm512_setr_epi32 (0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
    const auto previousLanes = _mm512_setr_epi32 (0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14);
    const auto zero = _mm512_setzero_si512(), thirty = _mm512_set1_epi32 (30), unit = _mm512_set1_epi32 (1);
    const auto length = p.length;
    float* const line = p.line;

    const auto delays = _mm512_add_ps (baseV, _mm512_mul_ps (slopeV, frames));
    const auto whole = _mm512_maskz_cvttps_epi32 (all, delays);
    const auto part = _mm512_sub_ps (delays, _mm512_maskz_cvtepi32_ps (all, whole));
    const auto rest = _mm512_sub_ps (one, part);
    auto x = _mm512_loadu_ps (p.input + frame);

    if constexpr (! feedback)
        _mm512_storeu_ps (line + writeIndex, x);

    const auto index = _mm512_sub_epi32 (_mm512_add_epi32 (_mm512_set1_epi32 (writeIndex + length - 1), frameOffsets), whole);
    const auto firstIndex = _mm_cvtsi128_si32 (_mm512_maskz_extracti32x4_epi32 (0xF, index, 0));
    const auto lastIndex = _mm_extract_epi32 (_mm512_maskz_extracti32x4_epi32 (0xF, index, 3), 3);
    const auto low = std::min (firstIndex, lastIndex) - 1;
    const auto offsets = _mm512_sub_epi32 (index, _mm512_set1_epi32 (low));
    const auto start = low - (low >= length ? length : 0);
    const auto outside = _mm512_cmplt_epi32_mask (offsets, zero) | _mm512_cmpgt_epi32_mask (offsets, thirty);
    __m512 a, b;

    if (outside == 0 && start >= 0 && start + 32 <= length)
    {
        const auto lower = _mm512_loadu_ps (line + start);
        const auto upper = _mm512_loadu_ps (line + start + 16);
        a = _mm512_permutex2var_ps (lower, offsets, upper);
        b = _mm512_permutex2var_ps (lower, _mm512_add_epi32 (offsets, unit), upper);
    }
    else
    {
        alignas (64) std::int32_t lanes[16];
        _mm512_store_si512 (lanes, index);
        alignas (64) float va[16], vb[16];
        readPairsLaneByLane<16> (line, length, lanes, va, vb);

        a = _mm512_load_ps (va);
        b = _mm512_load_ps (vb);
    }

    const auto y = _mm512_add_ps (_mm512_mul_ps (a, part), _mm512_mul_ps (b, rest));

    if constexpr (feedback)
    {
        const auto previous = _mm512_mask_mov_ps (_mm512_maskz_permutexvar_ps (all, previousLanes, y), 1, _mm512_set1_ps (last));
        x = _mm512_sub_ps (x, _mm512_mul_ps (previous, _mm512_loadu_ps (p.feedbackPerFrame + frame)));
        _mm512_storeu_ps (line + writeIndex, x);
    }

    last = _mm_cvtss_f32 (_mm_permute_ps (_mm512_maskz_extractf32x4_ps (0xF, y, 3), _MM_SHUFFLE (3, 3, 3, 3)));
    return _mm512_add_ps (acc, _mm512_mul_ps (weightV, y));
}

/** As processGroupsOf8, sixteen frames at a time with AVX-512: the window is 32 samples and each
    lane picks its pair from both halves in one permutation. */
template <bool feedback>
__attribute__ ((target ("avx512f"), always_inline)) inline void processGroupsOf16 (LinePass& p, int from, int to, float base, float slope) noexcept
{
    const auto weightV = _mm512_set1_ps (p.weight);
    const auto baseV = _mm512_set1_ps (base), slopeV = _mm512_set1_ps (slope);
    const auto length = p.length;
    float* const acc = p.acc;
    auto writeIndex = p.writeIndex;
    auto last = p.last;
    auto frames = _mm512_add_ps (_mm512_set1_ps ((float) (from + 1)),
                                 _mm512_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f));

    for (int frame = from; frame < to; frame += 16, frames = _mm512_add_ps (frames, _mm512_set1_ps (16.0f)))
    {
        if (writeIndex + 16 > length)
        {
            processGroupFrameByFrame<feedback> (p, writeIndex, last, frame, 16, base, slope);
            continue;
        }

        _mm512_storeu_ps (acc + frame,
                          processGroupOf16<feedback> (p, frame, frames, writeIndex, baseV, slopeV, weightV, last, _mm512_loadu_ps (acc + frame)));
        writeIndex += 16;
        writeIndex -= writeIndex >= length ? length : 0;
    }

    p.writeIndex = writeIndex;
    p.last = last;
}

/** A line of a chunk whose lines run in step: what differs from line to line. */
struct LineInStep
{
    float* line;
    float last, weight;
    float base[2], slope[2]; // by run
};

/** The lines of a chunk running in step (they alternate left and right, in voice order), and
    what they share. */
struct LinesInStep
{
    LineInStep* lines;
    std::size_t count;
    std::int32_t length;
    std::int32_t writeIndex;
    const float* input[2];
    const float* feedbackPerFrame;
    float* acc[2];

    LinePass pass (std::size_t j) const noexcept
    {
        const auto side = j & 1;
        return { lines[j].line, length, writeIndex, lines[j].last, input[side], feedbackPerFrame, lines[j].weight, acc[side] };
    }

    /** Frames [from, to) of run of every line frame by frame, in line order, adding to acc;
        the write index moves past them. */
    template <bool feedback>
    void processFramesOfAll (int run, int from, int to) noexcept
    {
        auto nextWrite = writeIndex;

        for (std::size_t j = 0; j < count; ++j)
        {
            auto p = pass (j);
            processFrames<feedback> (p, from, to, lines[j].base[run], lines[j].slope[run]);
            lines[j].last = p.last;
            nextWrite = p.writeIndex;
        }

        writeIndex = nextWrite;
    }
};

/** Frames [from, to) of run of every line at once, sixteen at a time, for lines whose runs all
    group the same frames: the lines of a group are independent of each other, so their
    latencies overlap, and each side's sum stays in a register. Per frame, the lines add to a
    side's sum in the same order as line by line, from zero: the sums are stored, not added to
    what acc held. */
template <bool feedback>
__attribute__ ((target ("avx512f"))) void processGroupsOf16InStep (LinesInStep& all, int run, int from, int to) noexcept
{
    const auto length = all.length;
    auto writeIndex = all.writeIndex;
    auto frames = _mm512_add_ps (_mm512_set1_ps ((float) (from + 1)),
                                 _mm512_setr_ps (0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, 9.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f));

    for (int frame = from; frame < to; frame += 16, frames = _mm512_add_ps (frames, _mm512_set1_ps (16.0f)))
    {
        if (writeIndex + 16 > length)
        {
            // Across the line end: each line frame by frame, in order, into sums in memory.
            std::fill (all.acc[0] + frame, all.acc[0] + frame + 16, 0.0f);
            std::fill (all.acc[1] + frame, all.acc[1] + frame + 16, 0.0f);
            all.writeIndex = writeIndex;
            all.processFramesOfAll<feedback> (run, frame, frame + 16);
            writeIndex = all.writeIndex;
            continue;
        }

        __m512 sums[2] = { _mm512_setzero_ps(), _mm512_setzero_ps() };

        for (std::size_t j = 0; j < all.count; ++j)
        {
            auto& l = all.lines[j];
            const LinePass p { l.line, length, writeIndex, l.last, all.input[j & 1], all.feedbackPerFrame, l.weight, all.acc[j & 1] };
            sums[j & 1] = processGroupOf16<feedback> (p, frame, frames, writeIndex, _mm512_set1_ps (l.base[run]), _mm512_set1_ps (l.slope[run]),
                                                      _mm512_set1_ps (l.weight), l.last, sums[j & 1]);
        }

        _mm512_storeu_ps (all.acc[0] + frame, sums[0]);
        _mm512_storeu_ps (all.acc[1] + frame, sums[1]);
        writeIndex += 16;
        writeIndex -= writeIndex >= length ? length : 0;
    }

    all.writeIndex = writeIndex;
}
#endif

/* The lines of a chunk one after another, each asking for the next one's stretches first. One
   function per group width, so that the groups' constants are set up once per chunk, not per
   line (the group code is inlined into the loop and its constants hoisted out of it). */
#define PELLIX_RUN_LINES(groups)                                                          \
    for (std::size_t j = 0; j < count; ++j)                                               \
    {                                                                                     \
        if (j + 1 < count)                                                                \
            prefetchJob (jobs[j + 1], numFrames);                                         \
                                                                                          \
        auto& job = jobs[j];                                                              \
        for (const auto& run : job.runs)                                                  \
        {                                                                                 \
            if (run.groupsEnd > run.from)                                                 \
                groups<feedback> (job.pass, run.from, run.groupsEnd, run.base, run.slope); \
            processFrames<feedback> (job.pass, run.groupsEnd, run.to, run.base, run.slope); \
        }                                                                                 \
    }

template <bool feedback>
void runLinesFrameByFrame (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        if (j + 1 < count)
            prefetchJob (jobs[j + 1], numFrames);

        for (const auto& run : jobs[j].runs)
            processFrames<feedback> (jobs[j].pass, run.from, run.to, run.base, run.slope);
    }
}

#if defined(__SSE2__)
template <bool feedback>
void runLinesOf4 (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    PELLIX_RUN_LINES (processGroupsOf4)
}
#endif

#if PELLIX_ENGINE_AVX2
template <bool feedback>
__attribute__ ((target ("avx2"))) void runLinesOf8 (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    PELLIX_RUN_LINES (processGroupsOf8)
}

template <bool feedback>
__attribute__ ((target ("avx512f"))) void runLinesOf16 (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    PELLIX_RUN_LINES (processGroupsOf16)
}
#endif

#undef PELLIX_RUN_LINES

} // namespace

void ZRTPellix::limitGroupWidth (int frames) noexcept
{
    // One of the widths there is code for (1, 4, 8, 16), no wider than the machine's.
    const auto limit = std::min (frames, groupWidthOfMachine());
    mGroupWidth = limit >= 16 ? 16 : (limit >= 8 ? 8 : (limit >= 4 ? 4 : 1));
}

template <bool feedback>
void ZRTPellix::processLines (std::size_t voices, int numFrames, float* left, float* right, const float* feedbackPerFrame,
                              float* accLeft, float* accRight) noexcept
{
    const auto count = 2 * voices;
    const auto length = mDelayLength;
    const auto writeIndex = mWriteIndex;
    const auto sampleRate = mSampleRate;
    const auto width = mGroupWidth;
    const auto maxDelay = (float) std::max (length - 2, 0);
    // Without feedback a group writes its input before it reads: a delay within a group of the
    // line's length would wrap around into samples the group has just overwritten, where frame
    // by frame it reads them before they are.
    const auto lowestGrouped = feedback ? (float) width + 2.0f : 0.0f;
    const auto highestGrouped = maxDelay - (feedback ? 1.0f : (float) width);

    // Every line's plan, side by side by voice so that the compiler can run the voices in
    // vectors: the ramp over the chunk in closed form, in samples (frame i from 0 is at
    // start + step (i + 1) while i + 1 < countdown, then at the target exactly), as two runs,
    // [0, end) and [end, numFrames). A line at rest has the whole chunk in its first run, so
    // that lines ramping throughout and lines at rest plan the same frames and can run in
    // step. A run goes in groups where no read can see the group's own writes (with feedback
    // the delay must exceed the group) and no delay needs limiting; the delay is linear over
    // the run, so its ends bound it. The rest runs frame by frame.
    float firstBase[2][maxVoices], firstSlope[2][maxVoices], secondBase[2][maxVoices];
    std::int32_t firstEnd[2][maxVoices], firstGroupsEnd[2][maxVoices], secondGroupsEnd[2][maxVoices];

    for (int side = 0; side < 2; ++side)
    {
        auto& ramp = mRamps[side];
        auto* shown = side == 0 ? mVoiceDelayLeft : mVoiceDelayRight;
        std::size_t v = 0;

#if defined(__SSE2__)
        // Four voices at a time, the same arithmetic lane by lane as the loop below (which
        // plans the rest, and every voice at group width 1, so that the widths' comparison
        // checks this against it).
        if (width > 1)
        {
            const auto rate = _mm_set1_ps (sampleRate);
            const auto frames = _mm_set1_epi32 (numFrames);
            const auto framesF = _mm_set1_ps ((float) numFrames);
            const auto groupMask = _mm_set1_epi32 (~(width - 1));
            const auto zeroI = _mm_setzero_si128();
            const auto zeroF = _mm_setzero_ps();
            const auto lowestV = _mm_set1_ps (lowestGrouped), highestV = _mm_set1_ps (highestGrouped);
            const auto select = [] (__m128i mask, __m128i a, __m128i b) noexcept
            { return _mm_or_si128 (_mm_and_si128 (mask, a), _mm_andnot_si128 (mask, b)); };
            const auto selectF = [] (__m128i mask, __m128 a, __m128 b) noexcept
            { return _mm_or_ps (_mm_and_ps (_mm_castsi128_ps (mask), a), _mm_andnot_ps (_mm_castsi128_ps (mask), b)); };

            for (; v + 4 <= voices; v += 4)
            {
                // Lane by lane: the law has just set these one voice at a time, and a vector
                // load of four separate stores would wait for them to reach the cache.
                const auto start = _mm_setr_ps (ramp.value[v], ramp.value[v + 1], ramp.value[v + 2], ramp.value[v + 3]);
                const auto step = _mm_setr_ps (ramp.step[v], ramp.step[v + 1], ramp.step[v + 2], ramp.step[v + 3]);
                const auto target = _mm_setr_ps (ramp.target[v], ramp.target[v + 1], ramp.target[v + 2], ramp.target[v + 3]);
                const auto countdown = _mm_setr_epi32 (ramp.countdown[v], ramp.countdown[v + 1], ramp.countdown[v + 2], ramp.countdown[v + 3]);
                const auto startSamples = _mm_mul_ps (start, rate);
                const auto stepSamples = _mm_mul_ps (step, rate);
                const auto targetSamples = _mm_mul_ps (target, rate);
                auto rampEnd = _mm_sub_epi32 (countdown, _mm_set1_epi32 (1));
                rampEnd = select (_mm_cmplt_epi32 (rampEnd, zeroI), zeroI, rampEnd);
                rampEnd = select (_mm_cmpgt_epi32 (rampEnd, frames), frames, rampEnd);
                const auto ramping = _mm_cmpgt_epi32 (rampEnd, zeroI);

                const auto base = selectF (ramping, startSamples, targetSamples);
                const auto slope = selectF (ramping, stepSamples, zeroF);
                const auto end = select (ramping, rampEnd, frames);
                const auto groupsEnd = _mm_and_si128 (end, groupMask);
                const auto first = _mm_add_ps (base, _mm_mul_ps (slope, _mm_set1_ps (1.0f)));
                const auto final = _mm_add_ps (base, _mm_mul_ps (slope, _mm_cvtepi32_ps (end)));
                const auto grouped = _mm_and_si128 (_mm_cmpgt_epi32 (groupsEnd, zeroI),
                                                    _mm_castps_si128 (_mm_and_ps (_mm_cmpge_ps (_mm_min_ps (final, first), lowestV),
                                                                                  _mm_cmple_ps (_mm_max_ps (final, first), highestV))));

                const auto secondGroups = _mm_add_epi32 (end, _mm_and_si128 (_mm_sub_epi32 (frames, end), groupMask));
                const auto secondFirst = _mm_add_ps (targetSamples,
                                                     _mm_mul_ps (zeroF, _mm_cvtepi32_ps (_mm_add_epi32 (end, _mm_set1_epi32 (1)))));
                const auto secondFinal = _mm_add_ps (targetSamples, _mm_mul_ps (zeroF, framesF));
                const auto secondGrouped = _mm_and_si128 (
                    _mm_and_si128 (ramping, _mm_cmpgt_epi32 (secondGroups, end)),
                    _mm_castps_si128 (_mm_and_ps (_mm_cmpge_ps (_mm_min_ps (secondFinal, secondFirst), lowestV),
                                                  _mm_cmple_ps (_mm_max_ps (secondFinal, secondFirst), highestV))));

                _mm_storeu_ps (firstBase[side] + v, base);
                _mm_storeu_ps (firstSlope[side] + v, slope);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (firstEnd[side] + v), end);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (firstGroupsEnd[side] + v), _mm_and_si128 (grouped, groupsEnd));
                _mm_storeu_ps (secondBase[side] + v, targetSamples);
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (secondGroupsEnd[side] + v), select (secondGrouped, secondGroups, end));

                const auto remaining = _mm_sub_epi32 (countdown, frames);
                const auto going = _mm_cmpgt_epi32 (remaining, zeroI);
                const auto moved = _mm_add_ps (start, _mm_mul_ps (step, framesF));
                _mm_storeu_ps (ramp.value + v, selectF (going, moved, target));
                _mm_storeu_si128 (reinterpret_cast<__m128i*> (ramp.countdown + v), _mm_and_si128 (going, remaining));
                _mm_storeu_ps (shown + v, selectF (_mm_cmpgt_epi32 (rampEnd, _mm_set1_epi32 (numFrames - 1)), moved, target));
            }
        }
#endif

        for (; v < voices; ++v)
        {
            const auto start = ramp.value[v];
            const auto step = ramp.step[v];
            const auto target = ramp.target[v];
            const auto countdown = ramp.countdown[v];
            const auto startSamples = start * sampleRate;
            const auto stepSamples = step * sampleRate;
            const auto targetSamples = target * sampleRate;
            auto rampEnd = countdown - 1;
            rampEnd = rampEnd < 0 ? 0 : rampEnd;
            rampEnd = rampEnd > numFrames ? numFrames : rampEnd;
            const auto ramping = rampEnd > 0;

            const auto base = ramping ? startSamples : targetSamples;
            const auto slope = ramping ? stepSamples : 0.0f;
            const auto end = ramping ? rampEnd : numFrames;
            const auto groupsEnd = end & ~(width - 1); // widths are powers of two
            const auto first = base + slope * 1.0f, final = base + slope * (float) end;
            const auto lowest = final < first ? final : first, highest = first < final ? final : first;
            const auto grouped = width > 1 && groupsEnd > 0 && lowest >= lowestGrouped && highest <= highestGrouped;

            const auto secondGroups = end + ((numFrames - end) & ~(width - 1));
            const auto secondFirst = targetSamples + 0.0f * (float) (end + 1), secondFinal = targetSamples + 0.0f * (float) numFrames;
            const auto secondLowest = secondFinal < secondFirst ? secondFinal : secondFirst;
            const auto secondHighest = secondFirst < secondFinal ? secondFinal : secondFirst;
            const auto secondGrouped = ramping && width > 1 && secondGroups > end && secondLowest >= lowestGrouped
                                    && secondHighest <= highestGrouped;

            firstBase[side][v] = base;
            firstSlope[side][v] = slope;
            firstEnd[side][v] = end;
            firstGroupsEnd[side][v] = grouped ? groupsEnd : 0;
            secondBase[side][v] = targetSamples;
            secondGroupsEnd[side][v] = secondGrouped ? secondGroups : end;

            // The ramp's state after the chunk (seconds); the lines' passes do not touch it.
            const auto remaining = countdown - numFrames;
            const auto moved = start + step * (float) numFrames;
            ramp.value[v] = remaining > 0 ? moved : target;
            ramp.countdown[v] = remaining > 0 ? remaining : 0;
            shown[v] = numFrames - 1 < rampEnd ? moved : target;
        }
    }

    for (std::size_t v = 0; v < voices; ++v)
        mLineClear[v * 2] = mLineClear[v * 2 + 1] = false;

#if PELLIX_ENGINE_AVX2
    // In step, each group of sixteen frames touches every line's write and read stretches: that
    // pays off while a chunk's stretches stay in the first-level cache together (about 32 KiB,
    // eight bytes a line frame). Longer chunks of many lines stream better line by line.
    auto inStep = width == 16 && voices > 0 && (std::size_t) numFrames * count <= maxLineFramesInStep;

    for (int side = 0; side < 2 && inStep; ++side)
        for (std::size_t v = 0; v < voices; ++v)
            inStep = inStep && firstEnd[side][v] == firstEnd[0][0] && firstGroupsEnd[side][v] == firstGroupsEnd[0][0]
                  && secondGroupsEnd[side][v] == secondGroupsEnd[0][0];

    if (inStep)
    {
        LineInStep lines[2 * maxVoices];

        for (std::size_t v = 0; v < voices; ++v)
        {
            const auto weight = feedback ? mVoiceWeights[v] : 1.0f;

            for (int side = 0; side < 2; ++side)
                lines[2 * v + (std::size_t) side] = { voiceLine (v, side), mLastOutput[side][v], weight,
                                                      { firstBase[side][v], secondBase[side][v] }, { firstSlope[side][v], 0.0f } };
        }

        LinesInStep all { lines, count, length, writeIndex, { left, right }, feedbackPerFrame, { accLeft, accRight } };
        const auto end = firstEnd[0][0];
        const LineRun runs[2] = { { 0, firstGroupsEnd[0][0], end, 0.0f, 0.0f }, { end, secondGroupsEnd[0][0], numFrames, 0.0f, 0.0f } };

        // The groups start their sums from zero; only the frames the lines run one by one
        // add to the sums in memory.
        for (int run = 0; run < 2; ++run)
        {
            const auto& r = runs[run];

            if (r.groupsEnd > r.from)
                processGroupsOf16InStep<feedback> (all, run, r.from, r.groupsEnd);

            if (r.to > r.groupsEnd)
            {
                std::fill (accLeft + r.groupsEnd, accLeft + r.to, 0.0f);
                std::fill (accRight + r.groupsEnd, accRight + r.to, 0.0f);
                all.processFramesOfAll<feedback> (run, r.groupsEnd, r.to);
            }
        }

        for (std::size_t v = 0; v < voices; ++v)
            for (int side = 0; side < 2; ++side)
                mLastOutput[side][v] = lines[2 * v + (std::size_t) side].last;
    }
    else
#endif
    {
        LineJob jobs[2 * maxVoices];

        for (std::size_t v = 0; v < voices; ++v)
        {
            const auto weight = feedback ? mVoiceWeights[v] : 1.0f;

            for (int side = 0; side < 2; ++side)
            {
                auto& job = jobs[2 * v + (std::size_t) side];
                job.pass = { voiceLine (v, side), length, writeIndex, mLastOutput[side][v], side == 0 ? left : right, feedbackPerFrame,
                             weight, side == 0 ? accLeft : accRight };
                const auto end = firstEnd[side][v];
                job.runs[0] = { 0, firstGroupsEnd[side][v], end, firstBase[side][v], firstSlope[side][v] };
                job.runs[1] = { end, secondGroupsEnd[side][v], numFrames, secondBase[side][v], 0.0f };
            }
        }

        if (count > 0)
            prefetchJob (jobs[0], numFrames);

        std::fill (accLeft, accLeft + numFrames, 0.0f);
        std::fill (accRight, accRight + numFrames, 0.0f);

        switch (width)
        {
#if PELLIX_ENGINE_AVX2
            case 16: runLinesOf16<feedback> (jobs, count, numFrames); break;
            case 8: runLinesOf8<feedback> (jobs, count, numFrames); break;
#endif
#if defined(__SSE2__)
            case 4: runLinesOf4<feedback> (jobs, count, numFrames); break;
#endif
            default: runLinesFrameByFrame<feedback> (jobs, count, numFrames); break;
        }

        for (std::size_t v = 0; v < voices; ++v)
            for (int side = 0; side < 2; ++side)
                mLastOutput[side][v] = jobs[2 * v + (std::size_t) side].pass.last;
    }

    for (std::size_t v = 0; v < voices; ++v)
    {
        mVoiceOutputLeft[v] = mLastOutput[0][v];
        mVoiceOutputRight[v] = mLastOutput[1][v];
    }
}

void ZRTPellix::processChunk (float* left, float* right, int numFrames) noexcept
{
    alignas (16) float feedbackPerFrame[chunkFrames];
    alignas (16) float accLeft[chunkFrames];
    alignas (16) float accRight[chunkFrames];

    const auto smooth = mSmoothMode == 1;
    auto& mainSmoother = getMainDelaySmoother();
    auto& feedbackSmoother = getFeedbackSmoother();

    // Per frame: the ramps, then the input filter in place. A smoother that is not ramping
    // gives its target for every frame, so the loops only run while one ramps.
    if (smooth && mainSmoother.isSmoothing())
        mainSmoother.advance (numFrames); // advanced but unused in smooth mode

    if (feedbackSmoother.isSmoothing())
        feedbackSmoother.fillNextValues (feedbackPerFrame, numFrames);
    else
        std::fill (feedbackPerFrame, feedbackPerFrame + numFrames, feedbackSmoother.getTargetValue());

    mInputFilter.processBlock (left, right, numFrames);

    if (numFrames > 0)
        mFeedbackAmount = feedbackPerFrame[numFrames - 1];

    const auto voices = std::min (mNumVoices, maxVoices);

    if (smooth)
        processLines<true> (voices, numFrames, left, right, feedbackPerFrame, accLeft, accRight);
    else
        processLines<false> (voices, numFrames, left, right, feedbackPerFrame, accLeft, accRight);

    const auto gain = mOutputGain;
    auto writeIndex = mWriteIndex;

    if (smooth)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = accLeft[i] * gain;
            right[i] = accRight[i] * gain;
        }
    }
    else
    {
        float* lines[2] = { mainLine (0), mainLine (1) };
        mLineClear[2 * maxVoices] = mLineClear[2 * maxVoices + 1] = false;
        const auto length = mDelayLength;

        for (int i = 0; i < numFrames; ++i)
        {
            const float sums[2] = { accLeft[i], accRight[i] };
            const auto fb = feedbackPerFrame[i];

            // The main ramp advances twice per frame in this mode.
            mainSmoother.getNextValue();
            mMainDelaySeconds = mainSmoother.getNextValue();
            const auto delaySamples = mMainDelaySeconds * mSampleRate;
            const auto k = fb / 1.4142135f;
            float outs[2];

            for (int side = 0; side < 2; ++side)
            {
                lines[side][writeIndex] = sums[side];
                const auto tapValue = readLine (lines[side], length, writeIndex, delaySamples);
                mMainFeedback[side] = -fb * tapValue;
                lines[side][writeIndex] = sums[side] + mMainFeedback[side];
                outs[side] = sums[side] - 0.70710677f * (tapValue + k * mMainFeedback[side]);
            }

            left[i] = outs[0] * gain;
            right[i] = outs[1] * gain;

            if (++writeIndex >= length)
                writeIndex = 0;
        }
    }

    // Compare and subtract, not a modulo: a chunk is shorter than the line but for the
    // shortest lines (a rate near zero), which the loop covers too.
    auto nextWrite = mWriteIndex + numFrames;
    while (nextWrite >= mDelayLength && mDelayLength > 0)
        nextWrite -= mDelayLength;
    mWriteIndex = nextWrite;
}

void ZRTPellix::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (mArena == nullptr || mLineStride == 0 || left == nullptr || right == nullptr)
        return;

    const ZRTNoDenormalsGuard noDenormals;

    for (int start = 0; start < numSamples; start += chunkFrames)
        processChunk (left + start, right + start, std::min (chunkFrames, numSamples - start));

    publishDisplay();
}

void ZRTPellix::publishDisplay() noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    mDisplay.numVoices.store (mNumVoices, relaxed);
    mDisplay.smoothMode.store (mSmoothMode, relaxed);
    mDisplay.feedbackAmount.store (mFeedbackAmount, relaxed);
    mDisplay.modDepth.store (mModDepth, relaxed);
    mDisplay.maxDelay.store (mMaxDelay, relaxed);

    // The display shows the voices in use only.
    for (std::size_t v = 0; v < std::min (mNumVoices, maxVoices); ++v)
    {
        mDisplay.voiceDelayLeft[v].store (mVoiceDelayLeft[v], relaxed);
        mDisplay.voiceDelayRight[v].store (mVoiceDelayRight[v], relaxed);
    }
}

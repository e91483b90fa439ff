#include "audio/dsp/ZRTPellix.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Four lanes of single floats and ints (SSE2 registers on x86-64; portable GCC/Clang vectors).
using f4 = float __attribute__ ((vector_size (16)));
using i4 = std::int32_t __attribute__ ((vector_size (16)));

inline f4 loadF4 (const float* p) noexcept
{
    f4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline i4 loadI4 (const std::int32_t* p) noexcept
{
    i4 v;
    std::memcpy (&v, p, sizeof (v));
    return v;
}

inline void storeF4 (float* p, f4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }
inline void storeI4 (std::int32_t* p, i4 v) noexcept { std::memcpy (p, &v, sizeof (v)); }

inline f4 selectF4 (i4 mask, f4 a, f4 b) noexcept
{
    return (f4) (((i4) a & mask) | ((i4) b & ~mask));
}

/** Splits a delay in samples (limited to 0 .. length - 2) into the two read indices behind the
    write index and the weight of the second: the integer part is taken before the line length
    is added, so the fraction keeps its full resolution. */
struct ReadPosition
{
    std::int32_t index, next;
    float fraction;
};

inline ReadPosition readPositionFor (std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    auto d = delaySamples > 0.0f ? delaySamples : 0.0f; // NaN reads as 0
    d = std::min (d, (float) (length - 2 > 0 ? length - 2 : 0));
    const auto whole = (std::int32_t) d;
    const auto part = d - (float) whole;
    const auto hasPart = part > 0.0f;

    auto index = writeIndex + length - whole - (hasPart ? 1 : 0);
    if (index >= length)
        index -= length;

    auto next = index + 1;
    if (next >= length)
        next -= length;

    return { index, next, hasPart ? 1.0f - part : 0.0f };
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
    : mPositionCurve (0.0f, 1.0f, 0.0f, 0.5f, true)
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

    mArenaStorage.allocate (needed + 16, true);
    // 64-byte aligned start.
    auto address = reinterpret_cast<std::uintptr_t> (mArenaStorage.get());
    mArena = mArenaStorage.get() + ((64 - (address & 63)) & 63) / sizeof (float);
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

float ZRTPellix::getVoiceDelayValue (std::size_t voice, int side) const noexcept { return mRamps[side & 1].value[voice % maxVoices]; }
float ZRTPellix::getVoiceDelayTarget (std::size_t voice, int side) const noexcept { return mRamps[side & 1].target[voice % maxVoices]; }
bool ZRTPellix::isVoiceDelayRamping (std::size_t voice, int side) const noexcept { return mRamps[side & 1].countdown[voice % maxVoices] > 0; }
float ZRTPellix::getVoiceLastOutput (std::size_t voice, int side) const noexcept { return mLastOutput[side & 1][voice % maxVoices]; }

float ZRTPellix::readLine (const float* line, std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    const auto p = readPositionFor (length, writeIndex, delaySamples);
    return line[p.index] * (1.0f - p.fraction) + line[p.next] * p.fraction;
}

template <bool feedback, std::size_t activeLanes>
void ZRTPellix::processVoiceGroup (std::size_t group, int numFrames, const float* inLeft, const float* inRight,
                                   const float* feedbackPerFrame, float* accLeft, float* accRight, bool weighted) noexcept
{
    const auto first = group * lanes;
    const auto length = mDelayLength;
    const auto sampleRate = mSampleRate;

    const f4 zero {}, one = zero + 1.0f;
    const f4 maxDelay = zero + (float) std::max (length - 2, 0);
    const i4 noInts {};
    const i4 lengthV = noInts + length;

    float* lines[2][lanes];
    for (std::size_t lane = 0; lane < lanes; ++lane)
        for (int side = 0; side < 2; ++side)
            lines[side][lane] = voiceLine (std::min (first + lane, maxVoices - 1), side);

    f4 value[2], target[2], step[2], last[2], tap[2] { zero, zero };
    i4 countdown[2];

    for (int side = 0; side < 2; ++side)
    {
        value[side] = loadF4 (mRamps[side].value + first);
        target[side] = loadF4 (mRamps[side].target + first);
        step[side] = loadF4 (mRamps[side].step + first);
        countdown[side] = loadI4 (mRamps[side].countdown + first);
        last[side] = loadF4 (mLastOutput[side] + first);
    }

    f4 weights = one;
    if (weighted)
        weights = loadF4 (mVoiceWeights.data() + first);

    const float* inputs[2] = { inLeft, inRight };
    float* accs[2] = { accLeft, accRight };
    auto writeIndex = mWriteIndex;

    for (int i = 0; i < numFrames; ++i)
    {
        for (int side = 0; side < 2; ++side)
        {
            // Linear ramp: count down; the last step lands on the target exactly.
            const i4 active = countdown[side] > 0;
            countdown[side] += active;
            const i4 finishing = active & (countdown[side] == 0);
            value[side] = selectF4 (finishing, target[side], selectF4 (active, value[side] + step[side], value[side]));

            // Write the input (minus the voice's own feedback) at the common write index.
            f4 write = zero + inputs[side][i];
            if constexpr (feedback)
                write = write - last[side] * feedbackPerFrame[i];

            for (std::size_t lane = 0; lane < activeLanes; ++lane)
                lines[side][lane][writeIndex] = write[lane];

            // Read behind it: integer part and fraction kept apart.
            f4 d = value[side] * sampleRate;
            d = selectF4 (d > zero, d, zero);
            d = selectF4 (d < maxDelay, d, maxDelay);
            const i4 whole = __builtin_convertvector (d, i4);
            const f4 part = d - __builtin_convertvector (whole, f4);
            const i4 hasPart = part > zero;
            i4 index = writeIndex + lengthV - whole + hasPart;
            index -= lengthV & (index >= lengthV);
            i4 next = index + 1;
            next -= lengthV & (next >= lengthV);
            const f4 fraction = selectF4 (hasPart, one - part, zero);

            f4 a = zero, b = zero;
            for (std::size_t lane = 0; lane < activeLanes; ++lane)
            {
                a[lane] = lines[side][lane][index[lane]];
                b[lane] = lines[side][lane][next[lane]];
            }

            tap[side] = a * (one - fraction) + b * fraction;
            last[side] = tap[side];

            const f4 contribution = weights * tap[side];
            float* acc = accs[side] + (std::size_t) i * lanes;
            storeF4 (acc, loadF4 (acc) + contribution);
        }

        if (++writeIndex >= length)
            writeIndex = 0;
    }

    // Only the active lanes keep their new state; voices beyond the count stay as they were.
    for (int side = 0; side < 2; ++side)
    {
        auto& ramp = mRamps[side];
        float* delays = side == 0 ? mVoiceDelayLeft : mVoiceDelayRight;
        float* outputs = side == 0 ? mVoiceOutputLeft : mVoiceOutputRight;

        for (std::size_t lane = 0; lane < activeLanes; ++lane)
        {
            const auto v = first + lane;
            ramp.value[v] = value[side][lane];
            ramp.countdown[v] = countdown[side][lane];
            mLastOutput[side][v] = last[side][lane];
            delays[v] = value[side][lane];
            outputs[v] = tap[side][lane];
        }
    }
}

void ZRTPellix::processChunk (float* left, float* right, int numFrames) noexcept
{
    alignas (16) float feedbackPerFrame[chunkFrames];
    alignas (16) float accLeft[chunkFrames * lanes];
    alignas (16) float accRight[chunkFrames * lanes];

    const auto smooth = mSmoothMode == 1;
    auto& mainSmoother = getMainDelaySmoother();
    auto& feedbackSmoother = getFeedbackSmoother();

    // Per frame: the ramps, then the input filter in place.
    for (int i = 0; i < numFrames; ++i)
    {
        if (smooth)
            mainSmoother.getNextValue(); // advanced but unused in smooth mode

        feedbackPerFrame[i] = feedbackSmoother.getNextValue();
        mInputFilter.processFrame (left[i], right[i]);
    }

    mFeedbackAmount = numFrames > 0 ? feedbackPerFrame[numFrames - 1] : mFeedbackAmount;

    std::fill (accLeft, accLeft + numFrames * (int) lanes, 0.0f);
    std::fill (accRight, accRight + numFrames * (int) lanes, 0.0f);

    const auto voices = std::min (mNumVoices, maxVoices);

    for (std::size_t v = 0; v < voices; ++v)
        mLineClear[v * 2] = mLineClear[v * 2 + 1] = false;

    for (std::size_t group = 0; group * lanes < voices; ++group)
    {
        const auto inGroup = std::min (lanes, voices - group * lanes);

        if (smooth)
        {
            if (inGroup == lanes)
                processVoiceGroup<true, 4> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, true);
            else if (inGroup == 3)
                processVoiceGroup<true, 3> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, true);
            else if (inGroup == 2)
                processVoiceGroup<true, 2> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, true);
            else
                processVoiceGroup<true, 1> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, true);
        }
        else
        {
            if (inGroup == lanes)
                processVoiceGroup<false, 4> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, false);
            else if (inGroup == 3)
                processVoiceGroup<false, 3> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, false);
            else if (inGroup == 2)
                processVoiceGroup<false, 2> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, false);
            else
                processVoiceGroup<false, 1> (group, numFrames, left, right, feedbackPerFrame, accLeft, accRight, false);
        }
    }

    const auto gain = mOutputGain;
    auto writeIndex = mWriteIndex;

    if (smooth)
    {
        for (int i = 0; i < numFrames; ++i)
        {
            const auto* l = accLeft + (std::size_t) i * lanes;
            const auto* r = accRight + (std::size_t) i * lanes;
            left[i] = ((l[0] + l[1]) + (l[2] + l[3])) * gain;
            right[i] = ((r[0] + r[1]) + (r[2] + r[3])) * gain;
        }
    }
    else
    {
        float* lines[2] = { mainLine (0), mainLine (1) };
        mLineClear[2 * maxVoices] = mLineClear[2 * maxVoices + 1] = false;
        const auto length = mDelayLength;

        for (int i = 0; i < numFrames; ++i)
        {
            const auto* l = accLeft + (std::size_t) i * lanes;
            const auto* r = accRight + (std::size_t) i * lanes;
            const float sums[2] = { (l[0] + l[1]) + (l[2] + l[3]), (r[0] + r[1]) + (r[2] + r[3]) };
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

    mWriteIndex = (std::int32_t) ((mWriteIndex + numFrames) % std::max (mDelayLength, 1));
}

void ZRTPellix::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (mArena == nullptr || mLineStride == 0 || left == nullptr || right == nullptr)
        return;

    const juce::ScopedNoDenormals noDenormals;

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

    for (std::size_t v = 0; v < maxVoices; ++v)
    {
        mDisplay.voiceDelayLeft[v].store (mVoiceDelayLeft[v], relaxed);
        mDisplay.voiceDelayRight[v].store (mVoiceDelayRight[v], relaxed);
    }
}

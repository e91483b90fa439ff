#include "audio/dsp/ZRTPellix.h"
#include "audio/dsp/ZRTChorusLines.h"
#include "audio/dsp/ZRTNoDenormalsGuard.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <cmath>

namespace
{
/** The line kernels for a group width (frames), rounded down to one there is code for and no
    wider than the machine's widest; null for frame by frame. */
const ZRTDelayLineKernels* lineKernelsFor (int frames) noexcept
{
    return ZRTVectorDispatch::pick (&ZRTVectorUnit::delayLines, ZRTVectorDispatch::archForLanes (frames));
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
    limitGroupWidth (16);
    getMainDelaySmoother().setCurrentAndTargetValue (0.0f);
    getFeedbackSmoother().setCurrentAndTargetValue (0.0f);
}

ZRTPellix::~ZRTPellix() = default;

void ZRTPellix::reserveForSampleRate (float sampleRate)
{
    mLines.reserve (sampleRate);
}

void ZRTPellix::prepareToPlay (float sampleRate, float maximumBlockSize)
{
    ZRTDSPBase<2>::prepareToPlay (sampleRate, maximumBlockSize);

    mLines.prepare (sampleRate);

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

void ZRTPellix::reset() noexcept
{
    mWriteIndex = 0;

    mLines.clearAll();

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

void ZRTPellix::setVoiceDelayTargets (int side, const float* seconds, std::size_t count) noexcept
{
    count = std::min (count, maxVoices);

    // Whole vectors of voices side by side (the law stores the targets a vector at a time, so
    // that these loads take them straight from its stores), the rest one by one.
    std::size_t voice = 0;
    for (const auto* kernels : { mRampKernels, mNarrowRampKernels })
        if (kernels != nullptr && count - voice >= kernels->lanes)
            voice = kernels->setTargets (mRamps[side & 1], seconds, voice, count, mVoiceRampLength);

    for (; voice < count; ++voice)
        setVoiceDelayTarget (voice, side, seconds[voice]);
}

float ZRTPellix::getVoiceDelayValue (std::size_t voice, int side) const noexcept { return mRamps[side & 1].value[voice % maxVoices]; }
float ZRTPellix::getVoiceDelayTarget (std::size_t voice, int side) const noexcept { return mRamps[side & 1].target[voice % maxVoices]; }
bool ZRTPellix::isVoiceDelayRamping (std::size_t voice, int side) const noexcept { return mRamps[side & 1].countdown[voice % maxVoices] > 0; }
float ZRTPellix::getVoiceLastOutput (std::size_t voice, int side) const noexcept { return mLastOutput[side & 1][voice % maxVoices]; }

float ZRTPellix::readLine (const float* line, std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    return ZRTChorusLines::readLine<ZRTScalarArch> (line, length, writeIndex, delaySamples);
}

void ZRTPellix::limitGroupWidth (int frames) noexcept
{
    // One of the widths there is code for (1, 4, 8, 16), no wider than the machine's.
    mLineKernels = lineKernelsFor (frames);
    mGroupWidth = mLineKernels != nullptr ? mLineKernels->width : 1;
    mRampKernels = ZRTVectorDispatch::pick (&ZRTVectorUnit::chorusRamps, ZRTVectorDispatch::archForLanes (mGroupWidth));
    mNarrowRampKernels = ZRTVectorDispatch::pick (&ZRTVectorUnit::chorusRamps, ZRTVectorDispatch::archForLanes (std::min (mGroupWidth, 4)));
    if (mNarrowRampKernels == mRampKernels)
        mNarrowRampKernels = nullptr;
}

/** Per chunk: plan every line's runs, run the lines, collect their last taps for the node. */
template <bool feedback>
void ZRTPellix::processLines (std::size_t voices, int numFrames, float* left, float* right, const float* feedbackPerFrame,
                              float* accLeft, float* accRight) noexcept
{
    // Without feedback a group writes its input before it reads: a delay within a group of the
    // line's length would wrap around into samples the group has just overwritten, where frame
    // by frame it reads them before they are.
    const auto width = mGroupWidth;
    const auto maxDelay = (float) std::max (mLines.getLength() - 2, 0);
    const auto lowestGrouped = feedback ? (float) width + 2.0f : 0.0f;
    const auto highestGrouped = maxDelay - (feedback ? 1.0f : (float) width);

    ZRTChorusRamps::SidePlan plans[2];
    planRamps (voices, { numFrames, width, mSampleRate, lowestGrouped, highestGrouped }, plans);

    if (linesRunInStep (voices, numFrames, plans, feedback))
        runLinesInStep<feedback> (voices, numFrames, plans, left, right, feedbackPerFrame, accLeft, accRight);
    else
        runLinesOneByOne<feedback> (voices, numFrames, plans, left, right, feedbackPerFrame, accLeft, accRight);

    for (std::size_t v = 0; v < voices; ++v)
    {
        mVoiceOutputLeft[v] = mLastOutput[0][v];
        mVoiceOutputRight[v] = mLastOutput[1][v];
    }
}

void ZRTPellix::planRamps (std::size_t voices, const ZRTChorusRamps::ChunkShape& chunk, ZRTChorusRamps::SidePlan (&plans)[2]) noexcept
{
    for (int side = 0; side < 2; ++side)
    {
        auto* shown = side == 0 ? mVoiceDelayLeft : mVoiceDelayRight;
        std::size_t v = 0;

        // Whole vectors of voices side by side, the same arithmetic lane by lane as the
        // reference (which plans the rest, and every voice at group width 1, so that the
        // widths' comparison checks one against the other). The narrow vectors take the voices
        // the wide ones leave: at the default four voices the wide ones take none, and planning
        // them one by one was a fixed cost of every chunk that small blocks pay many times.
        if (chunk.width > 1)
            for (const auto* kernels : { mRampKernels, mNarrowRampKernels })
                if (kernels != nullptr && voices - v >= kernels->lanes)
                    v = kernels->plan (mRamps[side], shown, voices, chunk, plans[side], v);

        for (; v < voices; ++v)
            ZRTChorusRamps::planVoice<ZRTScalarArch> (mRamps[side], shown, v, chunk, plans[side]);
    }
}

bool ZRTPellix::linesRunInStep (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], bool feedback) const noexcept
{
    // In step, each group of frames touches every line's write and read stretches: that pays
    // off while a chunk's stretches stay in the first-level cache together (about 32 KiB, eight
    // bytes a line frame). Longer chunks of many lines stream better line by line.
    if (mLineKernels == nullptr || mLineKernels->inStep[feedback] == nullptr || voices == 0
        || (std::size_t) numFrames * 2 * voices > maxLineFramesInStep)
        return false;

    const auto& first = plans[0];

    for (const auto& plan : plans)
        for (std::size_t v = 0; v < voices; ++v)
            if (plan.firstEnd[v] != first.firstEnd[0] || plan.firstGroupsEnd[v] != first.firstGroupsEnd[0]
                || plan.secondGroupsEnd[v] != first.secondGroupsEnd[0])
                return false;

    return true;
}

template <bool feedback>
void ZRTPellix::runLinesInStep (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], float* left, float* right,
                                const float* feedbackPerFrame, float* accLeft, float* accRight) noexcept
{
    using namespace ZRTChorusLines;
    LineInStep lines[2 * maxVoices];

    for (std::size_t v = 0; v < voices; ++v)
    {
        const auto weight = feedback ? mVoiceWeights[v] : 1.0f;

        for (int side = 0; side < 2; ++side)
        {
            const auto& plan = plans[side];
            lines[2 * v + (std::size_t) side] = { mLines.voiceLine (v, side), mLastOutput[side][v], weight, { plan.firstBase[v], plan.secondBase[v] },
                                                  { plan.firstSlope[v], 0.0f } };
            mLines.markWritten (2 * v + (std::size_t) side);
        }
    }

    LinesInStep all { lines, 2 * voices, mLines.getLength(), mWriteIndex, { left, right }, feedbackPerFrame, { accLeft, accRight } };
    const auto& plan = plans[0];
    const auto end = plan.firstEnd[0];
    const LineRun runs[2] = { { 0, plan.firstGroupsEnd[0], end, 0.0f, 0.0f }, { end, plan.secondGroupsEnd[0], numFrames, 0.0f, 0.0f } };
    mLineKernels->inStep[feedback] (all, runs);

    for (std::size_t v = 0; v < voices; ++v)
        for (int side = 0; side < 2; ++side)
            mLastOutput[side][v] = lines[2 * v + (std::size_t) side].last;
}

template <bool feedback>
void ZRTPellix::runLinesOneByOne (std::size_t voices, int numFrames, const ZRTChorusRamps::SidePlan (&plans)[2], float* left, float* right,
                                  const float* feedbackPerFrame, float* accLeft, float* accRight) noexcept
{
    using namespace ZRTChorusLines;
    const auto count = 2 * voices;
    LineJob jobs[2 * maxVoices];

    for (std::size_t v = 0; v < voices; ++v)
    {
        const auto weight = feedback ? mVoiceWeights[v] : 1.0f;

        for (int side = 0; side < 2; ++side)
        {
            const auto& plan = plans[side];
            auto& job = jobs[2 * v + (std::size_t) side];
            job.pass = { mLines.voiceLine (v, side), mLines.getLength(), mWriteIndex, mLastOutput[side][v], side == 0 ? left : right,
                         feedbackPerFrame, weight, side == 0 ? accLeft : accRight };
            const auto end = plan.firstEnd[v];
            job.runs[0] = { 0, plan.firstGroupsEnd[v], end, plan.firstBase[v], plan.firstSlope[v] };
            job.runs[1] = { end, plan.secondGroupsEnd[v], numFrames, plan.secondBase[v], 0.0f };
            mLines.markWritten (2 * v + (std::size_t) side);
        }
    }

    if (count > 0)
        prefetchJob<ZRTScalarArch> (jobs[0], numFrames);

    std::fill (accLeft, accLeft + numFrames, 0.0f);
    std::fill (accRight, accRight + numFrames, 0.0f);

    if (mLineKernels != nullptr)
        mLineKernels->runs[feedback] (jobs, count, numFrames);
    else
        runLinesFrameByFrame<ZRTScalarArch, feedback> (jobs, count, numFrames);

    for (std::size_t v = 0; v < voices; ++v)
        for (int side = 0; side < 2; ++side)
            mLastOutput[side][v] = jobs[2 * v + (std::size_t) side].pass.last;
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

    if (smooth)
    {
        const auto gain = mOutputGain;

        for (int i = 0; i < numFrames; ++i)
        {
            left[i] = accLeft[i] * gain;
            right[i] = accRight[i] * gain;
        }
    }
    else
    {
        processMainLine (left, right, numFrames, feedbackPerFrame, accLeft, accRight);
    }

    // Compare and subtract, not a modulo: a chunk is shorter than the line but for the
    // shortest lines (a rate near zero), which the loop covers too.
    const auto length = mLines.getLength();
    auto nextWrite = mWriteIndex + numFrames;
    while (nextWrite >= length && length > 0)
        nextWrite -= length;
    mWriteIndex = nextWrite;
}

void ZRTPellix::processMainLine (float* left, float* right, int numFrames, const float* feedbackPerFrame, const float* accLeft,
                                 const float* accRight) noexcept
{
    auto& mainSmoother = getMainDelaySmoother();
    float* lines[2] = { mLines.mainLine (0), mLines.mainLine (1) };
    mLines.markMainLinesWritten();
    const auto length = mLines.getLength();
    const auto gain = mOutputGain;
    auto writeIndex = mWriteIndex;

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

void ZRTPellix::processBlock (float* left, float* right, int numSamples) noexcept
{
    if (! mLines.isReady() || left == nullptr || right == nullptr)
        return;

    const ZRTNoDenormalsGuard noDenormals;

    for (int start = 0; start < numSamples; start += chunkFrames)
        processChunk (left + start, right + start, std::min (chunkFrames, numSamples - start));

    publishDisplay();
}

void ZRTPellix::publishDisplay() noexcept
{
    mDisplay.publish (mNumVoices, mSmoothMode, mFeedbackAmount, mModDepth, mMaxDelay, mVoiceDelayLeft, mVoiceDelayRight);
}

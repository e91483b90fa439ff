#include "audio/dsp/ZRTChorusVoiceLaw.h"

#include "audio/dsp/ZRTSineLanes.h"
#include "parameters/ZRTMappingHelpers.h"

#include <algorithm>
#include <cmath>

#include <xsimd/xsimd.hpp>

namespace
{
using ZRTSineLanes::largestBelowOne;
using ZRTSineLanes::pi;
constexpr float minimumDelaySeconds = 0.002f;

float finiteOr (float value, float fallback) noexcept
{
    return std::isfinite (value) ? value : fallback;
}

/** Non-finite inputs fall back to silence-safe values; feedback stays below 1 so that no
    automation or modulation can make the lines grow without bound. */
ZRTChorusLawInputs sanitised (const ZRTChorusLawInputs& in) noexcept
{
    // Field by field rather than a copy of the whole: the caller has just stored them one by
    // one, and a wider load of several would wait for those stores to reach the cache.
    ZRTChorusLawInputs out;
    out.timeNorm = finiteOr (in.timeNorm, 0.0f);
    out.modDepth = finiteOr (in.modDepth, 0.0f);
    out.modRandomize = finiteOr (in.modRandomize, 0.0f);
    out.width = finiteOr (in.width, 0.0f);
    out.feedback = std::clamp (finiteOr (in.feedback, 0.0f), -0.99f, 0.99f);
    out.lfoRateHz = finiteOr (in.lfoRateHz, 0.0f);
    out.voiceCountOption = in.voiceCountOption;
    out.smoothModeActive = in.smoothModeActive;
    out.modBypass = in.modBypass;
    return out;
}

float fractionLimited (float v) noexcept
{
    return std::min (v - std::floor (v), largestBelowOne);
}

float delayTimeFor (const ZRTChorusLawInputs& in, float delayScale) noexcept
{
    return (in.timeNorm * 0.071f + 0.002f) * delayScale;
}

float feedbackFor (const ZRTChorusLawInputs& in, std::int32_t smoothMode) noexcept
{
    return smoothMode == 1 ? in.feedback * 0.95f : in.feedback;
}

/** Makes the LFO a looping sine at depth 1 and full gain with no fade: a plain sine when its
    random amount is 0, as the law tells the LFO batch. These settings are the LFO's defaults
    (a voice's LFOs are fixed sines from the start) and nothing else writes them, so the law
    sets them again at every rebuild rather than every chunk. */
void settleLfoShape (ZRTMorphingLFO& lfo) noexcept
{
    lfo.mPhaseMode = ZRTMorphingLFO::loop;
    lfo.mMorph = 0.0f;
    lfo.mDepth = 1.0f;
    lfo.mFadeLength = 0;
    lfo.mIsFading = false;
    lfo.mFadeOut = false;
    lfo.mFadePosition = 0;
    lfo.mFadeGain = 1.0f;

    if (lfo.mUseFixedShape)
        lfo.mFixedShape = ZRTMorphingLFO::sine;
}

/** The per-chunk settings of a law LFO. */
void setLfo (ZRTMorphingLFO& lfo, double rate, double phaseOffset, float randomAmount) noexcept
{
    jassert (lfo.mPhaseMode == ZRTMorphingLFO::loop && lfo.mDepth == 1.0f && lfo.mFadeGain == 1.0f && ! lfo.mIsFading);
    lfo.mRate = rate;
    lfo.mPhaseOffset = phaseOffset;
    lfo.mRandomAmount = randomAmount;
}

/** Steps 9.2 to 9.5 of a voice: from its LFO values to its left and right delay targets. */
struct VoicePositionLaw
{
    float depth, staticWeight, widthSquared, delayTime;
    bool modBypass, smooth;

    void delays (const ZRTPellix::ChorusVoice& voice, float xL, float xR, float& left, float& right) const noexcept
    {
        float a, b;
        if (modBypass)
        {
            a = voice.mStaticPosition[0];
            b = voice.mStaticPosition[1];
        }
        else
        {
            a = staticWeight * voice.mStaticPosition[0] + depth * xL;
            b = staticWeight * voice.mStaticPosition[1] + depth * xR;
        }

        const auto m = (a + b) * 0.5f * (1.0f - widthSquared);
        auto l = m + a * widthSquared;
        auto r = m + b * widthSquared;

        if (smooth)
        {
            l = ZRTChorusVoiceLaw::positionCurve (l);
            r = ZRTChorusVoiceLaw::positionCurve (r);
        }

        left = l * delayTime + minimumDelaySeconds;
        right = r * delayTime + minimumDelaySeconds;
    }

#if XSIMD_WITH_SSE2
    /** Four voices side by side: the baseline's vectors, which every machine the plug-in runs
        on has (the law runs once per chunk; wider ones would not pay for their dispatch). */
    using Lanes4 = xsimd::batch<float, xsimd::sse2>;

    /** delays for voices first .. first + 3, the same steps in the same order on four lanes. */
    void delaysOf4 (const ZRTPellix& engine, std::size_t first, const float* xL, const float* xR, float* left, float* right) const noexcept
    {
        const auto& v = engine.mVoices;
        const Lanes4 staticL { v[first].mStaticPosition[0], v[first + 1].mStaticPosition[0], v[first + 2].mStaticPosition[0],
                               v[first + 3].mStaticPosition[0] };
        const Lanes4 staticR { v[first].mStaticPosition[1], v[first + 1].mStaticPosition[1], v[first + 2].mStaticPosition[1],
                               v[first + 3].mStaticPosition[1] };
        auto a = staticL, b = staticR;

        if (! modBypass)
        {
            const Lanes4 w (staticWeight), d (depth);
            a = w * staticL + d * Lanes4::load_unaligned (xL);
            b = w * staticR + d * Lanes4::load_unaligned (xR);
        }

        const Lanes4 w2 (widthSquared);
        const auto m = (a + b) * Lanes4 (0.5f) * Lanes4 (1.0f - widthSquared);
        auto l = m + a * w2;
        auto r = m + b * w2;

        if (smooth)
        {
            l = positionCurveOf4 (l);
            r = positionCurveOf4 (r);
        }

        const Lanes4 time (delayTime), shortest (minimumDelaySeconds);
        (l * time + shortest).store_aligned (left);
        (r * time + shortest).store_aligned (right);
    }

    /** positionCurve on four lanes; max and min keep a NaN and a -0 as std::clamp does. */
    static Lanes4 positionCurveOf4 (const Lanes4& p) noexcept
    {
        const Lanes4 one (1.0f);
        const auto limited = xsimd::min (one, xsimd::max (Lanes4 (0.0f), p));
        const auto e = Lanes4 (2.0f) * limited - one;
        return Lanes4 (0.5f) * (one + e * xsimd::abs (e));
    }
#endif
};
} // namespace

float ZRTChorusVoiceLaw::lfoRateHz (float modRateValue, int activeMappingIndex, double sampleRate, double tempo, double bpmScalar) noexcept
{
    if (activeMappingIndex <= 0)
        return modRateValue;

    if (! std::isfinite (modRateValue) || ! (sampleRate > 0.0))
        return 0.0f;

    // Halves away from zero, limited to the 31 divisions.
    const auto division = (int) std::clamp (std::round (modRateValue), 0.0f, 30.0f);
    const auto bpm = (double) (float) (tempo * bpmScalar);
    const auto samples = ZRTMappingHelpers::samples_per_time_division_inverted (sampleRate, (ZRTTimeDivisionInverted) division, bpm);

    if (! (samples > 0.0))
        return 0.0f;

    return (float) (1.0 / (samples / sampleRate));
}

std::size_t ZRTChorusVoiceLaw::voiceCountFor (int voiceCountOption) noexcept
{
    const auto index = (std::size_t) std::clamp (voiceCountOption, 0, 5);
    return (std::size_t) std::clamp<std::uint64_t> (CHORUS_VOICE_COUNT_OPTIONS[index], 2, 24);
}

float ZRTChorusVoiceLaw::positionCurve (float p) noexcept
{
    const auto e = 2.0f * std::clamp (p, 0.0f, 1.0f) - 1.0f;
    return 0.5f * (1.0f + e * std::abs (e));
}

void ZRTChorusVoiceLaw::rebuild (ZRTPellix& engine, std::size_t numVoices, std::int32_t smoothMode) noexcept
{
    const auto N = std::clamp<std::size_t> (numVoices, 2, ZRTPellix::maxVoices);

    // Voices beyond the count are not processed and their LFOs are not run: the law works on
    // the voices in use only, so that its cost per chunk follows the voice count. Every voice
    // LFO of a side shares one phase (they are synced together and advance at one rate), so a
    // voice coming into use takes voice 0's phases and joins in step. Its delays land at once
    // below (a rebuild snaps every target).
    const auto previous = std::min (engine.mNumVoices, ZRTPellix::maxVoices);

    for (std::size_t v = std::max<std::size_t> (previous, 1); v < N; ++v)
    {
        engine.mVoices[v].mLfoLeft.mPhase = engine.mVoices[0].mLfoLeft.mPhase;
        engine.mVoices[v].mLfoRight.mPhase = engine.mVoices[0].mLfoRight.mPhase;
    }

    engine.mNumVoices = N;
    engine.mSmoothMode = smoothMode;
    engine.mWeightsVoiceCount = N;

    for (std::size_t v = 0; v < N; ++v)
    {
        settleLfoShape (engine.mVoices[v].mLfoLeft);
        settleLfoShape (engine.mVoices[v].mLfoRight);
    }

    settleLfoShape (engine.mDisplayLfoA);
    settleLfoShape (engine.mDisplayLfoB);

    // Pairs cos, sin of k pi / N: 1, 0 first (voice 1 is weighted 0 on purpose).
    std::fill (engine.mVoiceWeights.begin(), engine.mVoiceWeights.end(), 0.0f);
    for (std::size_t k = 0; k < N / 2; ++k)
    {
        const auto angle = (double) k * 3.141592653589793 / (double) N;
        engine.mVoiceWeights[2 * k] = (float) std::cos (angle);
        engine.mVoiceWeights[2 * k + 1] = (float) std::sin (angle);
    }

    const auto count = (float) N;
    const auto effective = smoothMode == 1 ? count : count / 0.70710677f;
    engine.mOutputGain = effective > 1.0f ? 1.0f / std::sqrt ((effective + 1.0f) * 0.5f) : 1.0f;
    engine.mDelayScale = std::sqrt (count * 0.5f);

    const auto h = 1.0f / (2.0f * count);
    const auto q = h * 0.25f;

    for (std::size_t v = 0; v < N; ++v)
    {
        auto& voice = engine.mVoices[v];
        const auto index = (float) v;
        voice.mPhaseOffset[0] = fractionLimited (2.0f * index * h + q);
        voice.mPhaseOffset[1] = fractionLimited ((2.0f * index + 1.0f) * h - q);

        const auto spread = index / count;
        voice.mStaticPosition[0] = (std::sin (pi * (voice.mPhaseOffset[0] + spread)) * 0.5f + 0.5f) * 0.5f;
        voice.mStaticPosition[1] = (std::cos (pi * (voice.mPhaseOffset[1] + spread)) * 0.5f + 0.5f) * 0.5f;
    }

    engine.reset();
}

void ZRTChorusVoiceLaw::apply (ZRTPellix& engine, const ZRTChorusLawInputs& rawInputs, bool immediate, int numSamples) noexcept
{
    const auto in = sanitised (rawInputs);
    const auto n = (double) std::max (numSamples, 0);
    const auto depth = in.modDepth;

    const auto N = voiceCountFor (in.voiceCountOption);
    const std::int32_t mode = in.smoothModeActive ? 1 : 0;

    auto& mainDelay = engine.getMainDelaySmoother();
    auto& feedback = engine.getFeedbackSmoother();
    const auto ramped = engine.isSmoothingEnabled();
    bool snap;
    float D;

    if (N != engine.mNumVoices || mode != engine.mSmoothMode)
    {
        rebuild (engine, N, mode);
        engine.mModDepth = in.modBypass ? 0.0f : depth;
        D = delayTimeFor (in, engine.mDelayScale);
        mainDelay.setCurrentAndTargetValue (D);
        feedback.setCurrentAndTargetValue (feedbackFor (in, engine.mSmoothMode));
        snap = true;
    }
    else
    {
        engine.mModDepth = in.modBypass ? 0.0f : depth;
        D = delayTimeFor (in, engine.mDelayScale);
        const auto fb = feedbackFor (in, engine.mSmoothMode);

        if (immediate || ! ramped)
        {
            mainDelay.setCurrentAndTargetValue (D);
            feedback.setCurrentAndTargetValue (fb);
        }
        else
        {
            mainDelay.setTargetValue (D);
            feedback.setTargetValue (fb);
        }

        snap = immediate;
    }

    // The main line sits at a quarter of D, rising to half for depths above 0.5. Set after the
    // D target above, so on the ramped path the ramp restarts from where it is every chunk and
    // the main-line delay approaches its target geometrically.
    auto centre = 0.25f * D;
    if (depth > 0.5f)
        centre = centre + (0.5f * D - centre) * (2.0f * depth - 1.0f);

    if (! snap && ramped)
        mainDelay.setTargetValue (centre + minimumDelaySeconds);
    else
        mainDelay.setCurrentAndTargetValue (centre + minimumDelaySeconds);

    const auto W2 = in.width * in.width;
    engine.mWidthSquared = W2;

    const auto voiceRate = (double) (2.0f * in.lfoRateHz / (float) engine.mNumVoices);

    // Only the voices in use: the others are neither processed nor heard (see rebuild).
    const auto activeVoices = std::min (engine.mNumVoices, ZRTPellix::maxVoices);

    for (std::size_t v = 0; v < activeVoices; ++v)
    {
        auto& voice = engine.mVoices[v];
        setLfo (voice.mLfoLeft, voiceRate, (double) voice.mPhaseOffset[0], in.modRandomize);
        setLfo (voice.mLfoRight, voiceRate, (double) voice.mPhaseOffset[1], in.modRandomize);
    }

    // A resync requested before the rates were known lands now.
    engine.markLfoRatesSet();

    engine.mMaxDelay = engine.mDelayScale * 0.073f + minimumDelaySeconds;

    const auto staticWeight = depth < 0.5f ? 1.0f - 2.0f * depth : 0.0f;
    const auto smooth = engine.mSmoothMode == 1;

    setLfo (engine.mDisplayLfoA, (double) in.lfoRateHz, (double) (in.width * 0.125f), in.modRandomize);
    setLfo (engine.mDisplayLfoB, (double) in.lfoRateHz, (double) (in.width * -0.125f), in.modRandomize);

    // All the LFOs advance and are evaluated together: the voices' left ones, their right ones
    // (each side's run in step), then the display's two.
    ZRTMorphingLFO* lfos[2 * ZRTPellix::maxVoices + 2];
    alignas (32) float positions[2 * ZRTPellix::maxVoices + 2];

    for (std::size_t v = 0; v < activeVoices; ++v)
    {
        lfos[v] = &engine.mVoices[v].mLfoLeft;
        lfos[activeVoices + v] = &engine.mVoices[v].mLfoRight;
    }

    lfos[2 * activeVoices] = &engine.mDisplayLfoA;
    lfos[2 * activeVoices + 1] = &engine.mDisplayLfoB;
    // Without randomisation the law's LFOs are all plain sines looping at full depth (see
    // settleLfoShape), which need no checking.
    const auto lfoCount = 2 * activeVoices + 2;
    if (in.modRandomize != 0.0f || ! ZRTMorphingLFO::getNextPlainSines (lfos, lfoCount, n, positions, true))
        ZRTMorphingLFO::getNextSamples (lfos, lfoCount, n, positions);

    alignas (16) float delays[2][ZRTPellix::maxVoices];
    const VoicePositionLaw law { depth, staticWeight, W2, D, in.modBypass, smooth };
    std::size_t firstScalarVoice = 0;

#if XSIMD_WITH_SSE2
    // Four voices at a time where the count allows (all counts but two), each side's positions
    // read as the LFO batch stored them and the delays stored as the ramps read them.
    if (activeVoices % 4 == 0)
    {
        for (std::size_t v = 0; v < activeVoices; v += 4)
            law.delaysOf4 (engine, v, positions + v, positions + activeVoices + v, delays[0] + v, delays[1] + v);

        firstScalarVoice = activeVoices;
    }
#endif

    for (std::size_t v = firstScalarVoice; v < activeVoices; ++v)
        law.delays (engine.mVoices[v], positions[v], positions[activeVoices + v], delays[0][v], delays[1][v]);

    for (int side = 0; side < 2; ++side)
    {
        if (snap)
            for (std::size_t v = 0; v < activeVoices; ++v)
                engine.setVoiceDelayNow (v, side, delays[side][v]);
        else
            engine.setVoiceDelayTargets (side, delays[side], activeVoices);
    }

    engine.mInputFilter.setParameters (ZRTFilterMode::OnePoleHighpass, engine.mDelayScale / D,
                                       ZRTMultiFilter<>::butterworthQ, 1.0f, 0.0f, snap);
}

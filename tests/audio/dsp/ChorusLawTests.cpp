/*
 * Tests for ZRTChorusVoiceLaw, which turns a ZRTChorusLawInputs record into settings on a
 * ZRTPellix engine: voice count, per-voice weights, output gain, delay scale, per-voice delays,
 * LFO rates and phases, the main-line delay, feedback, and the input filter. Most tests prepare a
 * fresh engine and call apply with an immediate flag and a sample count. They then read engine
 * members or smoothers directly. The static helpers voiceCountFor, positionCurve and lfoRateHz are
 * checked on their own. One test rebuilds every voice delay in single precision and compares bits,
 * and another traces the main ramp through processBlock.
 */
#include "audio/dsp/ZRTChorusVoiceLaw.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{
// Block size 512 is passed to every engine. Callers that depend on ramp lengths pass 44.1 kHz,
// where the main and feedback ramps have the step counts their tests expect.
std::unique_ptr<ZRTPellix> preparedEngine (float rate = 48000.0f)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->prepareToPlay (rate, 512.0f);
    return engine;
}

// Baseline inputs: depth 0 keeps delays at their static positions, width 1 keeps the sides apart,
// time 0.5 and 1 Hz. Feedback, modBypass and modRandomize keep the struct's defaults unless a test
// sets them.
ZRTChorusLawInputs inputsFor (int option, bool smooth)
{
    ZRTChorusLawInputs in;
    in.voiceCountOption = option;
    in.smoothModeActive = smooth;
    in.timeNorm = 0.5f;
    in.modDepth = 0.0f;
    in.width = 1.0f;
    in.lfoRateHz = 1.0f;
    return in;
}

TEST (ChorusLaw, VoiceCountOptionIsLimited)
{
    struct Case { int option; std::size_t voices; };
    // Options below 0 give 2 voices and options above 5 give 24, so the option is limited to the
    // range 0..5.
    const Case cases[] = { { -3, 2 }, { 0, 2 }, { 1, 4 }, { 2, 8 }, { 3, 12 }, { 4, 16 }, { 5, 24 }, { 9, 24 } };
    for (const auto& c : cases)
        EXPECT_EQ (ZRTChorusVoiceLaw::voiceCountFor (c.option), c.voices) << c.option;
}

TEST (ChorusLaw, RebuildValuesForTwoVoicesSmooth)
{
    auto engine = preparedEngine();
    // Immediate with zero samples: targets land at once and the LFOs do not advance.
    ZRTChorusVoiceLaw::apply (*engine, inputsFor (0, true), true, 0);
    EXPECT_EQ (engine->mNumVoices, 2u);
    EXPECT_EQ (engine->mWeightsVoiceCount, 2u);
    // Weights come in cosine/sine pairs. Two voices give the single pair (cos 0, sin 0) = (1, 0).
    EXPECT_EQ (engine->mVoiceWeights[0], 1.0f);
    EXPECT_EQ (engine->mVoiceWeights[1], 0.0f);
    // In smooth mode the gain is 1/sqrt(N/2 + 0.5). For N = 2 that is 1/sqrt(1.5) = 0.8164966.
    EXPECT_NEAR (engine->mOutputGain, 0.8164966f, 1.0e-7f);
    EXPECT_EQ (engine->mDelayScale, 1.0f);
    // For two voices, voice 1 sits half a cycle after voice 0, and each right offset is 1/8 cycle
    // after its left.
    EXPECT_FLOAT_EQ (engine->mVoices[0].mPhaseOffset[0], 0.0625f);
    EXPECT_FLOAT_EQ (engine->mVoices[0].mPhaseOffset[1], 0.1875f);
    EXPECT_FLOAT_EQ (engine->mVoices[1].mPhaseOffset[0], 0.5625f);
    EXPECT_FLOAT_EQ (engine->mVoices[1].mPhaseOffset[1], 0.6875f);

    for (std::size_t v = 0; v < 2; ++v)
        for (int side = 0; side < 2; ++side)
        {
            const auto p = engine->mVoices[v].mStaticPosition[side];
            EXPECT_TRUE (p >= 0.0f && p <= 0.5f);
        }
    // Voice 1 left at offset 0.5625: sin(pi * 1.0625) is about -0.195, giving (0.4025) * 0.5,
    // about 0.201. This stays inside the 0..0.5 range the loop checks.
    EXPECT_NEAR (engine->mVoices[1].mStaticPosition[0], (std::sin (3.14159265 * (0.5625 + 0.5)) * 0.5 + 0.5) * 0.5, 1.0e-6);
}

TEST (ChorusLaw, OutputGainAndScaleTable)
{
    struct Case { int option; bool smooth; double gain; double scale; };
    // Smooth gain is 1/sqrt(N/2 + 0.5). Main-line gain is 1/sqrt((N/0.70710677 + 1)/2). Delay
    // scale is sqrt(N/2), so 24 voices give sqrt(12) and 2 voices give 1.
    const Case cases[] = {
        { 5, false, 1.0 / std::sqrt ((24.0 / 0.70710677 + 1.0) * 0.5), std::sqrt (12.0) }, // 0.239247
        { 5, true, 1.0 / std::sqrt (12.5), std::sqrt (12.0) },
        { 1, true, 1.0 / std::sqrt (2.5), std::sqrt (2.0) },
        { 0, false, 1.0 / std::sqrt ((2.0 / 0.70710677 + 1.0) * 0.5), 1.0 },
    };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        ZRTChorusVoiceLaw::apply (*engine, inputsFor (c.option, c.smooth), true, 0);
        EXPECT_NEAR (engine->mOutputGain, c.gain, 1.0e-6) << c.option << c.smooth;
        EXPECT_NEAR (engine->mDelayScale, c.scale, 1.0e-6) << c.option << c.smooth;
        // The longest delay is 0.073 s times the voice-count scale, plus the fixed 0.002 s.
        EXPECT_NEAR (engine->mMaxDelay, c.scale * 0.073 + 0.002, 1.0e-6);
    }
    // Confirms the constant noted beside the first case.
    EXPECT_NEAR (1.0 / std::sqrt ((24.0 / 0.70710677 + 1.0) * 0.5), 0.239247, 1.0e-6);
}

TEST (ChorusLaw, WeightsRebuildExactlyForTheCount)
{
    auto engine = preparedEngine();
    // Going 4, then 8, then back to 4 voices checks that shrinking the count clears the weights
    // the 8-voice pass wrote.
    for (int option : { 1, 2, 1 })
        ZRTChorusVoiceLaw::apply (*engine, inputsFor (option, true), false, 512);

    EXPECT_EQ (engine->mWeightsVoiceCount, 4u);
    // Four voices give the pairs at angles 0 and pi/4.
    const float expected[] = { 1.0f, 0.0f, (float) std::cos (3.141592653589793 / 4.0), (float) std::sin (3.141592653589793 / 4.0) };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (engine->mVoiceWeights[(size_t) i], expected[i]) << i;
    for (std::size_t i = 4; i < ZRTPellix::maxVoices; ++i)
        EXPECT_EQ (engine->mVoiceWeights[i], 0.0f) << "no stale weights from 8 voices";
}

TEST (ChorusLaw, PositionCurve)
{
    struct Case { float p; float expected; };
    // Endpoints and the middle stay fixed, while the quarter points move toward 0.5 (0.25 to
    // 0.375, 0.75 to 0.625). Inputs outside 0..1 are clamped.
    const Case cases[] = { { 0.0f, 0.0f }, { 0.25f, 0.375f }, { 0.5f, 0.5f }, { 0.75f, 0.625f }, { 1.0f, 1.0f }, { -1.0f, 0.0f }, { 3.0f, 1.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ZRTChorusVoiceLaw::positionCurve (c.p), c.expected) << c.p;
}

TEST (ChorusLaw, DepthBlendsStaticAndLfoPositions)
{
    // Main-line mode (no curve), width 1, immediate: delays land at once and equal
    // t = a D + 0.002 with a = s static + depth x, s = 1 - 2 depth below 0.5.
    struct Case { float depth; bool bypass; };
    const Case cases[] = { { 0.0f, false }, { 0.25f, false }, { 0.5f, false }, { 1.0f, false }, { 0.8f, true } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        auto in = inputsFor (2, false);
        in.modDepth = c.depth;
        in.modBypass = c.bypass;
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

        // D is the time-dependent delay span, (timeNorm * 0.071 + 0.002) times the voice-count
        // scale. Every voice delay is position * D + 0.002.
        const auto D = (0.5f * 0.071f + 0.002f) * engine->mDelayScale;
        for (std::size_t v = 0; v < 8; ++v)
        {
            const auto& voice = engine->mVoices[v];
            // n = 0: the LFO did not move; its value is the sine at its phase offset.
            const auto x = 0.5 + 0.5 * std::sin (2.0 * 3.141592653589793 * (voice.mLfoLeft.mPhase + voice.mPhaseOffset[0]));
            // The static weight falls from 1 at depth 0 to 0 at depth 0.5. At depth 0.25 it is
            // 0.5, so a = 0.5 * static + 0.25 * x.
            const double s = c.depth < 0.5f ? 1.0 - 2.0 * c.depth : 0.0;
            // Bypass drops the LFO term and keeps the full static position. It also zeroes
            // mModDepth, as checked below.
            const double a = c.bypass ? voice.mStaticPosition[0] : s * voice.mStaticPosition[0] + c.depth * x;
            EXPECT_NEAR (engine->getVoiceDelayValue (v, 0), a * D + 0.002, 2.0e-6) << c.depth << " voice " << v;
        }
        EXPECT_EQ (engine->mModDepth, c.bypass ? 0.0f : c.depth);
    }
}

TEST (ChorusLaw, EveryVoiceDelayIsTheLawStepForStep)
{
    // Each voice's delays, for every voice count (some worked four voices at a time), both
    // modes, with and without modulation bypass, depths on both sides of 0.5 and several
    // widths: bit for bit the law's single-precision steps applied to that voice's LFO outputs.
    // Immediate, so that every delay lands as computed; the LFOs still advance by the chunk.
    for (int option = 0; option <= 5; ++option)
        for (const bool smooth : { true, false })
            for (const bool bypass : { false, true })
                for (const float depth : { 0.3f, 0.5f, 0.9f })
                    for (const float width : { 0.0f, 0.6f, 1.0f })
                    {
                        auto engine = preparedEngine();
                        auto in = inputsFor (option, smooth);
                        in.modDepth = depth;
                        in.modBypass = bypass;
                        in.width = width;
                        in.timeNorm = 0.37f;
                        in.lfoRateHz = 3.1f;

                        for (int chunk = 0; chunk < 5; ++chunk)
                        {
                            // Chunk lengths 37, 138, 239, 340 and 441 move the LFOs by different
                            // amounts between checks.
                            ZRTChorusVoiceLaw::apply (*engine, in, true, 37 + 101 * chunk);

                            const auto D = (in.timeNorm * 0.071f + 0.002f) * engine->mDelayScale;
                            const auto w2 = width * width;
                            const auto staticWeight = depth < 0.5f ? 1.0f - 2.0f * depth : 0.0f;
                            // The voice LFOs have depth 1 and full gain: their output is the shape limited to 0..1.
                            const auto output = [] (const ZRTMorphingLFO& lfo) { return std::clamp (lfo.mLastShapeValue * 1.0f, 0.0f, 1.0f) * 1.0f; };

                            for (std::size_t v = 0; v < engine->mNumVoices; ++v)
                            {
                                const auto& voice = engine->mVoices[v];
                                const auto a = bypass ? voice.mStaticPosition[0] : staticWeight * voice.mStaticPosition[0] + depth * output (voice.mLfoLeft);
                                const auto b = bypass ? voice.mStaticPosition[1] : staticWeight * voice.mStaticPosition[1] + depth * output (voice.mLfoRight);
                                // At width w the sides are blended through their mean. For w = 0.6
                                // (w2 = 0.36), left = 0.32 * (a + b) + 0.36 * a. Width 0 makes
                                // both sides the mean, and width 1 leaves a and b unchanged.
                                const auto m = (a + b) * 0.5f * (1.0f - w2);
                                auto left = m + a * w2, right = m + b * w2;
                                // Smooth mode bends the blended positions through positionCurve
                                // before scaling. Main-line mode uses them straight.
                                if (smooth)
                                {
                                    left = ZRTChorusVoiceLaw::positionCurve (left);
                                    right = ZRTChorusVoiceLaw::positionCurve (right);
                                }

                                SCOPED_TRACE (testing::Message() << "option " << option << " smooth " << smooth << " bypass " << bypass
                                                                 << " depth " << depth << " width " << width << " chunk " << chunk << " voice " << v);
                                // Exact bit comparison, so the expected value must follow the
                                // law's float operations in the same order.
                                ASSERT_EQ (pellix::test::bitsOf (engine->getVoiceDelayValue (v, 0)), pellix::test::bitsOf (left * D + 0.002f));
                                ASSERT_EQ (pellix::test::bitsOf (engine->getVoiceDelayValue (v, 1)), pellix::test::bitsOf (right * D + 0.002f));
                            }
                        }
                    }
}

TEST (ChorusLaw, WidthZeroGivesEqualSides)
{
    for (bool smooth : { true, false })
    {
        auto engine = preparedEngine();
        auto in = inputsFor (5, smooth);
        in.width = 0.0f;
        in.modDepth = 0.7f;
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
        // With width 0 the two sides of each of the 24 voices must match exactly in both modes.
        for (std::size_t v = 0; v < 24; ++v)
            EXPECT_EQ (engine->getVoiceDelayValue (v, 0), engine->getVoiceDelayValue (v, 1)) << v;
        EXPECT_EQ (engine->mWidthSquared, 0.0f);
    }
}

TEST (ChorusLaw, MainLineDelayCentre)
{
    struct Case { float depth; float factor; };
    // The cases fit max(0.25, depth/2): the centre holds at a quarter of the span up to depth 0.5,
    // then rises to half at depth 1.
    const Case cases[] = { { 0.0f, 0.25f }, { 0.5f, 0.25f }, { 0.75f, 0.375f }, { 1.0f, 0.5f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        auto in = inputsFor (3, false);
        in.modDepth = c.depth;
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
        // Option 3 is 12 voices, so the scale is sqrt(6).
        const auto D = (0.5f * 0.071f + 0.002f) * std::sqrt (6.0f);
        EXPECT_NEAR (engine->getMainDelaySmoother().getCurrentValue(), c.factor * D + 0.002f, 1.0e-7f) << c.depth;
        // Immediate apply leaves the main smoother settled on its target.
        EXPECT_FALSE (engine->getMainDelaySmoother().isSmoothing());
    }
}

TEST (ChorusLaw, MainLineApproachesItsTargetGeometrically)
{
    // Each chunk restarts the main ramp from where it is with its full length (2205 at 44.1 kHz);
    // main-line mode advances it twice per frame, so after a chunk of n frames the remaining
    // distance has shrunk by (1 - 2n / 2205).
    auto engine = preparedEngine (44100.0f);
    auto in = inputsFor (1, false);
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

    in.timeNorm = 1.0f;
    // Depth 0 puts the centre at 0.25 of the span. Time 1 and 4 voices (scale sqrt 2) give the
    // target.
    const auto target = 0.25f * (1.0f * 0.071f + 0.002f) * std::sqrt (2.0f) + 0.002f;
    std::vector<float> l (256, 0.0f), r (256, 0.0f);
    auto distance = (double) (target - engine->getMainDelaySmoother().getCurrentValue());

    for (int chunk = 1; chunk <= 5; ++chunk)
    {
        ZRTChorusVoiceLaw::apply (*engine, in, false, 256);
        EXPECT_EQ (engine->getMainDelaySmoother().getTargetValue(), target);
        engine->processBlock (l.data(), r.data(), 256);
        const auto remaining = (double) (target - engine->getMainDelaySmoother().getCurrentValue());
        // Per chunk the remaining distance should shrink to 1 - 512/2205, about 0.768.
        EXPECT_NEAR (remaining / distance, 1.0 - 512.0 / 2205.0, 1.0e-3) << chunk;
        distance = remaining;
    }
}

TEST (ChorusLaw, FeedbackIsScaledInSmoothModeAndRamped)
{
    struct Case { bool smooth; float expected; };
    // Smooth mode scales feedback by 0.95. Main-line mode passes it unchanged.
    const Case cases[] = { { true, 0.95f * 0.8f }, { false, 0.8f } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine (44100.0f);
        auto in = inputsFor (1, c.smooth);
        // The first, immediate apply settles feedback at its default, so the second apply starts a
        // ramp to 0.8.
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
        in.feedback = 0.8f;
        ZRTChorusVoiceLaw::apply (*engine, in, false, 64);
        auto& fb = engine->getFeedbackSmoother();
        EXPECT_FLOAT_EQ (fb.getTargetValue(), c.expected);
        EXPECT_TRUE (fb.isSmoothing());
        for (int i = 0; i < 254; ++i)
            fb.getNextValue();
        // After 254 steps the ramp is still running. The 255th step must land exactly on the
        // target.
        EXPECT_TRUE (fb.isSmoothing()) << "255 steps, not 256";
        EXPECT_EQ (fb.getNextValue(), c.expected);
    }
}

TEST (ChorusLaw, ImmediateWithZeroSamplesLandsTargetsWithoutMovingLfos)
{
    auto engine = preparedEngine();
    auto in = inputsFor (2, true);
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    const auto phase = engine->mVoices[4].mLfoRight.mPhase;

    in.modDepth = 0.9f;
    in.timeNorm = 0.1f;
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    EXPECT_EQ (engine->mVoices[4].mLfoRight.mPhase, phase);
    for (std::size_t v = 0; v < 8; ++v)
        EXPECT_FALSE (engine->isVoiceDelayRamping (v, 0));
    EXPECT_FALSE (engine->getMainDelaySmoother().isSmoothing());

    // Not immediate: the ramps run and the LFOs advance by n / sampleRate cycles at 2R/N.
    in.timeNorm = 0.6f;
    ZRTChorusVoiceLaw::apply (*engine, in, false, 480);
    EXPECT_TRUE (engine->isVoiceDelayRamping (0, 0));
    // Voice LFOs run at 2R/N = 2 * 1/8 = 0.25 Hz. 480 samples at 48 kHz is 0.01 s, so the phase
    // moves 0.0025 cycles.
    EXPECT_NEAR (engine->mVoices[4].mLfoRight.mPhase, phase + 480.0 / 48000.0 * (2.0 * 1.0 / 8.0), 1.0e-12);
    EXPECT_EQ (engine->mVoices[4].mLfoRight.mRate, 0.25);
}

TEST (ChorusLaw, LfoSettingsAndDisplayLfos)
{
    auto engine = preparedEngine();
    auto in = inputsFor (5, true);
    in.lfoRateHz = 3.0f;
    in.modRandomize = 0.4f;
    in.width = 0.8f;
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

    for (const auto& voice : engine->mVoices)
    {
        // 24 voices at 3 Hz give 2 * 3 / 24 = 0.25 Hz for each voice LFO.
        EXPECT_EQ (voice.mLfoLeft.mRate, (double) (2.0f * 3.0f / 24.0f));
        EXPECT_EQ (voice.mLfoLeft.mRandomAmount, 0.4f);
        EXPECT_EQ (voice.mLfoLeft.mPhaseOffset, (double) voice.mPhaseOffset[0]);
        EXPECT_EQ (voice.mLfoRight.mPhaseOffset, (double) voice.mPhaseOffset[1]);
        EXPECT_TRUE (voice.mLfoLeft.mUseFixedShape);
        EXPECT_EQ (voice.mLfoLeft.mFixedShape, 0u);
    }
    // The display LFOs keep the undivided rate. Their phases are width * plus and minus 0.125, so
    // width 0.8 gives plus and minus 0.1.
    EXPECT_EQ (engine->mDisplayLfoA.mRate, 3.0);
    EXPECT_EQ (engine->mDisplayLfoA.mPhaseOffset, (double) (0.8f * 0.125f));
    EXPECT_EQ (engine->mDisplayLfoB.mPhaseOffset, (double) (0.8f * -0.125f));
}

TEST (ChorusLaw, InputFilterFollowsTheDelay)
{
    struct Case { float time; double hz; };
    // The highpass cutoff is 1 / (timeNorm * 0.071 + 0.002) Hz: 13.7 Hz at time 1, 26.7 Hz at 0.5
    // and 500 Hz at 0. The cutoff does not depend on the voice-count scale, even though option 4
    // has 16 voices.
    const Case cases[] = { { 1.0f, 1.0 / 0.073 }, { 0.0f, 500.0 }, { 0.5f, 1.0 / 0.0375 } };
    for (const auto& c : cases)
    {
        auto engine = preparedEngine();
        auto in = inputsFor (4, true);
        in.timeNorm = c.time;
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
        EXPECT_EQ (engine->mInputFilter.getMode(), ZRTFilterMode::OnePoleHighpass);
        EXPECT_NEAR (engine->mInputFilter.getSmoother (0).getCurrentValue(), c.hz, c.hz * 1.0e-5) << c.time;
    }
}

TEST (ChorusLaw, TempoSyncedRate)
{
    // Inverted divisions, longest first: 7 is 2 bars (8 quarters), 27 is 1/64.
    struct Case { float value; int mapping; double bpm; double scalar; double hz; };
    const Case cases[] = {
        { 7.0f, 1, 120.0, 1.0, 0.25 },
        { 6.6f, 1, 120.0, 1.0, 0.25 },     // rounds to 7
        { 27.0f, 1, 120.0, 1.0, 32.0 },     // 1/16 of a quarter at 0.5 s
        { 7.0f, 1, 120.0, 2.0, 0.5 },       // the session scalar doubles the tempo
        { 7.0f, 1, 0.0, 1.0, 1.0 / 480.0 }, // below 1 bpm counts as 1 bpm
        { 50.0f, 1, 120.0, 1.0, 64.0 },     // beyond the table: its shortest division
        { 0.7f, 0, 120.0, 1.0, 0.7 },       // the Hz mapping passes the value
    };
    // The arguments are value, mapping, sample rate, bpm and a tempo scalar.
    for (const auto& c : cases)
        EXPECT_NEAR (ZRTChorusVoiceLaw::lfoRateHz (c.value, c.mapping, 48000.0, c.bpm, c.scalar), c.hz, c.hz * 1.0e-6) << c.value << " " << c.bpm;
}

TEST (ChorusLaw, NonFiniteInputsStaySafe)
{
    auto engine = preparedEngine();
    auto in = inputsFor (5, true);
    // NaN feedback, depth and rate with infinite time: every output sample of the following block
    // must stay finite.
    in.feedback = std::nanf ("");
    in.timeNorm = std::numeric_limits<float>::infinity();
    in.modDepth = std::nanf ("");
    in.lfoRateHz = std::nanf ("");
    ZRTChorusVoiceLaw::apply (*engine, in, false, 512);
    std::vector<float> l (512, 0.5f), r (512, -0.5f);
    engine->processBlock (l.data(), r.data(), 512);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE (std::isfinite (l[(size_t) i]) && std::isfinite (r[(size_t) i])) << i;
}
} // namespace

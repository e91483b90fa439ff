/*
 * Checks the soft-clip limiter from its pieces upward: the clip curve, the peak follower's
 * tiny-value rule and one-pole envelope, and the dynamics gain curve for each curve type. It then
 * runs whole blocks through ZRTSoftClipLimiter. Modes 1 and 2 limit, and the tests read their
 * follower coefficients and curve slope after a block has run. Modes 0, 3 and −1 must leave the
 * buffer bit-identical.
 */
#include "audio/dsp/ZRTSoftClipLimiter.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
TEST (SoftClip, CurveAtNamedPoints)
{
    struct Case { float x; float expected; };
    // Inputs at or beyond ±3 clamp to ±1, including infinity and −1e30, and NaN comes out as 0.
    const Case cases[] = {
        { 0.0f, 0.0f }, { 1.0f, 28.0f / 36.0f }, { -1.0f, -28.0f / 36.0f }, { 3.0f, 1.0f }, { -3.0f, -1.0f },
        { 3.0001f, 1.0f }, { 100.0f, 1.0f }, { -1.0e30f, -1.0f },
        { std::numeric_limits<float>::infinity(), 1.0f }, { std::nanf (""), 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ZRTSoftClipLimiter::softClip (c.x), c.expected, 1.0e-7f) << c.x;

    // Continuous at the clamp and never above it in between.
    EXPECT_NEAR (ZRTSoftClipLimiter::softClip (std::nextafter (3.0f, 0.0f)), 1.0f, 1.0e-6f);
    // Steps of 0.001 across −3..3 check that the curve stays within ±1 everywhere below the clamp.
    for (float x = -3.0f; x <= 3.0f; x += 0.001f)
        ASSERT_LE (std::abs (ZRTSoftClipLimiter::softClip (x)), 1.0f) << x;

    EXPECT_NEAR (ZRTSoftClipLimiter::cubicDrive (1.0f), 1.52085f, 1.0e-6f);
}

TEST (PeakFollower, SoftZeroRule)
{
    struct Case { float v; float expected; };
    // Zero, a denormal and the smallest normal float go to 0, while 2e-5 and above pass unchanged.
    // 1.6e-5 and 0.8e-5 fall in between and are scaled down, the lower one by a further half.
    const Case cases[] = {
        { 0.0f, 0.0f }, { 1.0e-39f, 0.0f }, { 1.1754942e-38f, 0.0f },
        { 1.6e-5f, 1.6e-5f * 0.99999988f }, { 0.8e-5f, 0.8e-5f * 0.5f * 0.99999988f }, { 2.0e-5f, 2.0e-5f }, { 0.5f, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (ZRTPeakFollower::softZero (c.v), c.expected, 1.0e-6f * c.expected + 1.0e-45f) << c.v;
}

TEST (PeakFollower, OnePoleAttackAndRelease)
{
    ZRTPeakFollower follower;
    follower.prepare (44100.0f);
    follower.setMode (0);
    follower.setAttackSamples (4410.0f);
    follower.setReleaseSamples (1102.5f);
    // The coefficient is exp(−2 / samples). For an attack of 4410 samples, a run of 4410 steps
    // gives k^4410 = e^−2, so a unit step reaches 1 − e^−2 ≈ 0.8647.
    EXPECT_FLOAT_EQ (follower.getAttackCoefficient(), std::exp (-2.0f / 4410.0f));
    EXPECT_FLOAT_EQ (follower.getReleaseCoefficient(), std::exp (-2.0f / 1102.5f));

    // A step of 1 rises as 1 - k^n (tolerance for 4410 accumulated float steps).
    float env = 0.0f;
    for (int i = 0; i < 4410; ++i)
        env = follower.processSampleAbs (i % 2 == 0 ? 1.0f : -1.0f);
    EXPECT_NEAR (env, 1.0 - std::exp (-2.0), 1.0e-4);

    // Then it falls with the release coefficient.
    const auto start = env;
    for (int i = 0; i < 1102; ++i)
        env = follower.processSampleAbs (0.0f);
    // 1102 release steps from start give start · exp(−2/1102.5)^1102, just short of start · e^−2.
    EXPECT_NEAR (env, start * std::pow (std::exp (-2.0 / 1102.5), 1102.0), 1.0e-4);

    // A NaN or infinite sample does not poison the envelope.
    follower.processSampleAbs (std::nanf (""));
    EXPECT_TRUE (std::isfinite (follower.getEnvelope()));
    follower.processSampleAbs (std::numeric_limits<float>::infinity());
    EXPECT_TRUE (std::isfinite (follower.getEnvelope()));
}

TEST (Dynamics, LimiterModeOneCurve)
{
    ZRTDynamicsLegacy dynamics;
    dynamics.setCurveFields (0.0f, 1.0e7f, 6.0f, -6.0f, 6.0f, 6.0f, -0.99999988f);
    struct Case { float level, expected, tolerance; };
    const Case cases[] = {
        { -100.0f, -100.0f, 0.0f }, { -6.5f, -6.5f, 0.0f },
        { -6.0f, -6.0f, 1.0e-6f },                               // knee start: continuous
        { 0.0f, -1.5f, 1.0e-5f },                                // 0 + S * 36 / 24
        { 6.0f, 0.0f, 1.0e-5f },                                 // knee end
        { 20.0f, 0.0f, 1.0e-5f },                                // held at the threshold
    };
    for (const auto& c : cases)
        EXPECT_NEAR (dynamics.calcCurve (c.level), c.expected, c.tolerance) << c.level;
}

TEST (Dynamics, CurveTypesTable)
{
    // Threshold -10, ratio 2, knee half-width 5 (knee -15 .. -5), range 6, slope -0.5.
    struct Case { int type; float x; float expected; };
    // With threshold −10 and knee half-width 5, type 0 at x = −10 sits mid-knee. The offset (x − T
    // + 5)² / 20 = 25/20 is scaled by the slope −0.5, giving −10.625.
    const Case cases[] = {
        { 0, -20.0f, -20.0f }, { 0, -10.0f, -10.0f - 0.5f * 25.0f / 20.0f }, { 0, 0.0f, -5.0f },
        { 1, 0.0f, -10.0f },
        { 2, -30.0f, -24.0f },   // T + (x - T)/R = -20, limited to x + range = -24
        { 2, -10.0f, -10.0f + 0.5f * 25.0f / 20.0f },
        { 3, -20.0f, -10.0f + (-10.0f) * 2.0f },
        { 3, 0.0f, 0.0f },
        { 4, 0.0f, -4.0f },      // T + (x - T) R = 10, limited to x + range = 6... then min -> 6? see below
        { 9, 3.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        ZRTDynamicsLegacy d;
        d.setCurve (-10.0f, 2.0f, 5.0f, 6.0f);
        d.setCurveType (c.type);
        auto expected = c.expected;
        // Type 4's table entry is replaced here: T + (x − T)·R = −10 + 10·2 = 10, limited to x +
        // range = 6, so the smaller value 6 is expected.
        if (c.type == 4)
            expected = std::min (-10.0f + 10.0f * 2.0f, 0.0f + 6.0f);
        EXPECT_NEAR (d.calcCurve (c.x), expected, 1.0e-5f) << c.type << " " << c.x;
    }
}

TEST (SoftClipLimiter, SilenceGivesUnityGainAndModeZeroIsBitIdentical)
{
    for (int mode : { 1, 2 })
    {
        ZRTSoftClipLimiter limiter;
        limiter.prepareToPlay (44100.0f, 64.0f);
        limiter.setMode (mode);
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        limiter.processBlock (silence);
        // Silence reads as the −100 level floor with unity gain, and the output stays exactly
        // zero.
        EXPECT_EQ (limiter.getDynamics().getLevelLeft(), -100.0f);
        EXPECT_FLOAT_EQ (limiter.getDynamics().getGainLeft(), 1.0f);
        EXPECT_EQ (pellix::test::peakOf (silence), 0.0f);
    }

    for (int mode : { 0, 3, -1 })
    {
        ZRTSoftClipLimiter limiter;
        limiter.prepareToPlay (48000.0f, 512.0f);
        limiter.setMode (mode);
        // Noise at amplitude 8 would be reshaped by any limiting mode. A bit-for-bit memcmp
        // against the copy therefore shows that these modes pass audio through untouched.
        auto buffer = pellix::test::makeNoise (2, 512, 11u, 8.0f);
        const auto reference = buffer;
        limiter.processBlock (buffer);
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ (std::memcmp (buffer.getReadPointer (c), reference.getReadPointer (c), 512 * sizeof (float)), 0) << mode;
    }
}

TEST (SoftClipLimiter, LoudNoiseNeverExceedsCeiling)
{
    for (int mode : { 1, 2 })
        for (float rate : { 44100.0f, 48000.0f, 96000.0f })
        {
            ZRTSoftClipLimiter limiter;
            limiter.prepareToPlay (rate, 512.0f);
            limiter.setMode (mode);
            float peak = 0.0f;
            for (int block = 0; block < 200; ++block)
            {
                // Each block gets a new seed and amplitude 1000, driving the limiter far past its
                // ceiling for 200 blocks at every rate.
                auto buffer = pellix::test::makeNoise (2, 512, (std::uint32_t) block + 1, 1000.0f);
                limiter.processBlock (buffer);
                ASSERT_TRUE (pellix::test::allFinite (buffer));
                peak = std::max (peak, pellix::test::peakOf (buffer));
            }
            EXPECT_LE (peak, 0.9440609f) << mode << " " << rate;
            EXPECT_GT (peak, 0.9f) << "a limiter that silences everything also stays below";
        }
}

TEST (SoftClipLimiter, FollowerCoefficientsFollowMode)
{
    ZRTSoftClipLimiter limiter;
    limiter.prepareToPlay (44100.0f, 64.0f);
    auto buffer = pellix::test::makeNoise (2, 64, 5u, 0.1f);
    limiter.setMode (1);
    // Coefficients are read after a block has run in the new mode. At 44.1 kHz, mode 1 gives an
    // attack over 4410 samples and a release over 1102.5. Mode 2 doubles the attack to 8820 and
    // sets the slope to −0.75.
    limiter.processBlock (buffer);
    EXPECT_FLOAT_EQ (limiter.getDynamics().getFollower (0).getAttackCoefficient(), std::exp (-2.0f / 4410.0f));
    EXPECT_FLOAT_EQ (limiter.getDynamics().getFollower (1).getReleaseCoefficient(), std::exp (-2.0f / 1102.5f));
    limiter.setMode (2);
    limiter.processBlock (buffer);
    EXPECT_FLOAT_EQ (limiter.getDynamics().getFollower (0).getAttackCoefficient(), std::exp (-2.0f / 8820.0f));
    EXPECT_FLOAT_EQ (limiter.getDynamics().getSlope(), -0.75f);
}
} // namespace

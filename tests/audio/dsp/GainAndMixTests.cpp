/*
 * Checks the gain stage's decibel law and per-sample ramp, and the dry/wet mixer's law and block
 * path. The mixer is used in a fixed order. prepareToPlay sizes its dry buffer, copyDry stores the
 * unprocessed signal, and processBlock then blends that stored copy into the buffer holding the
 * wet signal. Gain and wet amount both start from their prepared values and ramp toward targets
 * set afterwards.
 */
#include "audio/dsp/ZRTDryWet.h"
#include "audio/dsp/ZRTGain.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
TEST (Gain, LawAtNamedPoints)
{
    // Relative tolerance 1e-6: the law is one powf and one product in single precision.
    struct Case { float dB; double expected; };
    const Case cases[] = {
        { 0.0f, 1.0 },
        { 6.0f, std::pow (10.0, 0.3) },
        { -20.0f, 0.1 },
        { -48.0f, std::pow (10.0, -2.4) },                 // fade start: no fade factor yet
        { -54.0f, std::pow (10.0, -2.7) * 0.5 },           // halfway to the floor
        { -60.0f, 0.0 },
        { -70.0f, 0.0 },                                   // below the floor: silent, not inverted
    };
    // The tolerance is relative plus 1e-12 absolute, so the zero-gain cases at and below the floor
    // still get a nonzero bound.
    for (const auto& c : cases)
        EXPECT_NEAR (ZRTGain::decibelsToGain (c.dB, -60.0f, -48.0f), c.expected, 1.0e-6 * c.expected + 1.0e-12) << c.dB;
}

TEST (Gain, RampsPerSampleThenHoldsLastGain)
{
    ZRTGain gain;
    gain.prepareToPlay (44100.0f, 512.0f);
    gain.setTargetDecibels (-20.0f);
    EXPECT_TRUE (gain.isRamping());

    // The ramp starts from the prepared 1.0 dB and falls linearly over 255 samples.
    auto ones = pellix::test::makeImpulse (2, 512, 0, 0.0f);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (ones.getWritePointer (c), 1.0f, 512);
    gain.processBlock (ones);

    // Each sample moves one step of (−20 − 1)/255 ≈ −0.0824 dB before it is applied, so sample i
    // carries 1 + step·(i + 1) dB. Sample 254, after 255 steps, is already at −20 dB, which is
    // gain 0.1.
    const float step = (-20.0f - 1.0f) / 255.0f;
    for (int i : { 0, 100, 253 })
        EXPECT_NEAR (ones.getSample (0, i), std::pow (10.0f, 0.05f * (1.0f + step * (float) (i + 1))), 1.0e-4f) << i;
    for (int i = 254; i < 512; ++i)
        ASSERT_NEAR (ones.getSample (1, i), 0.1f, 1.0e-6f) << i;
    EXPECT_FALSE (gain.isRamping());

    // A block without a ramp multiplies by the gain the ramp ended on.
    auto second = pellix::test::makeSine (2, 64, 1000.0, 44100.0, 0.5f);
    auto reference = second;
    // Setting the target it already holds does not start a new ramp, so this block is a plain
    // multiply.
    gain.setTargetDecibels (-20.0f);
    gain.processBlock (second);
    for (int i = 0; i < 64; ++i)
        ASSERT_FLOAT_EQ (second.getSample (0, i), reference.getSample (0, i) * gain.getGain());
}

TEST (Gain, JumpWithoutRampReachesTheGain)
{
    ZRTGain gain;
    gain.prepareToPlay (0.0f, 64.0f); // zero rate: ramp length 0
    gain.setTargetDecibels (-6.0f);
    auto buffer = pellix::test::makeImpulse (2, 4, 0, 1.0f);
    gain.processBlock (buffer);
    EXPECT_NEAR (buffer.getSample (0, 0), std::pow (10.0f, -0.3f), 1.0e-6f);
}

TEST (DryWet, LawGainsAtNamedPoints)
{
    struct Case { int law; float m; float dry, wet; };
    // The law 1 cases fit dry = 1 − m² and wet = 1 − (1 − m)², so m = 0.25 gives 0.9375 and
    // 0.4375, with m clamped to 0..1. Law 0 is linear, with dry 1 − m and wet m.
    const Case cases[] = {
        { 1, 0.0f, 1.0f, 0.0f }, { 1, 0.5f, 0.75f, 0.75f }, { 1, 1.0f, 0.0f, 1.0f },
        { 1, 0.25f, 0.9375f, 0.4375f }, { 1, -1.0f, 1.0f, 0.0f }, { 1, 2.0f, 0.0f, 1.0f },
        { 0, 0.25f, 0.75f, 0.25f }, { 0, 0.5f, 0.5f, 0.5f },
    };
    for (const auto& c : cases)
    {
        // Starting both at −1 shows whether gainsFor writes every output.
        float d = -1.0f, w = -1.0f;
        ZRTDryWet::gainsFor (c.law, c.m, d, w);
        EXPECT_FLOAT_EQ (d, c.dry) << c.law << " " << c.m;
        EXPECT_FLOAT_EQ (w, c.wet) << c.law << " " << c.m;
    }
}

struct MixFixture
{
    explicit MixFixture (float wet)
    {
        mix.prepareToPlay (48000.0f, 256.0f);
        // Setting current and target together gives a fixed wet amount with no ramp, so every
        // sample uses the same dry and wet gains.
        mix.getSmoother (0).setCurrentAndTargetValue (wet);
        dry = pellix::test::makeSine (2, 256, 440.0, 48000.0);
        wetSignal = pellix::test::makeNoise (2, 256, 7u, 0.5f);
        mix.copyDry (dry, 256);
        out = wetSignal;
        mix.processBlock (out);
    }

    ZRTDryWet mix;
    juce::AudioBuffer<float> dry, wetSignal, out;
};

TEST (DryWet, EndsAreExactCopies)
{
    MixFixture allDry (0.0f), allWet (1.0f), half (0.5f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (allDry.out.getSample (c, i), allDry.dry.getSample (c, i));
            ASSERT_EQ (allWet.out.getSample (c, i), allWet.wetSignal.getSample (c, i));
            // At wet 0.5 under the default law both gains are 0.75.
            ASSERT_NEAR (half.out.getSample (c, i), 0.75f * (half.dry.getSample (c, i) + half.wetSignal.getSample (c, i)), 1.0e-6f);
        }
}

TEST (DryWet, ShortBlockAndSizing)
{
    ZRTDryWet mix;
    mix.prepareToPlay (44100.0f, 128.0f);
    EXPECT_EQ (mix.getDryBuffer().getNumSamples(), 128);
    EXPECT_EQ (mix.getDryBuffer().getNumChannels(), 2);
    EXPECT_EQ (mix.getMixLaw(), 1);

    // Prepared wet amount is 1: the target 0 ramps over 255 samples.
    mix.setTargetWet (0.0f);
    auto buffer = pellix::test::makeNoise (2, 128, 3u);
    mix.copyDry (buffer, 128);
    mix.processBlock (buffer);
    // 128 samples cover only half of the 255-sample ramp, so the mix sits strictly between its
    // start and its target.
    EXPECT_GT (mix.getMix(), 0.0f);
    EXPECT_LT (mix.getMix(), 1.0f);
}
} // namespace

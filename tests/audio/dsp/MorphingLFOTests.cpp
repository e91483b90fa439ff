#include "audio/dsp/ZRTMorphingLFO.h"
#include "support/VectorArchitectures.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using pellix::test::bitsOf;

namespace
{
TEST (SineTable, BitExactAtSampleEntries)
{
    // The float32 values of the reference entries, nine significant digits each.
    struct Case { int index; float value; };
    const Case cases[] = {
        { 0, 0.5f }, { 1, 0.501533985f }, { 256, 0.853553414f }, { 512, 1.0f }, { 768, 0.853553414f },
        { 1024, 0.49999997f }, { 1280, 0.146446556f }, { 1536, 0.0f }, { 1792, 0.146446735f }, { 2047, 0.498466104f },
    };
    const auto& table = ZRTMorphingLFO::mSineTable;
    for (const auto& c : cases)
        EXPECT_EQ (bitsOf (table[(size_t) c.index]), bitsOf (c.value)) << c.index << ": " << table[(size_t) c.index];

    EXPECT_NE (table[1024], 0.5f);
    EXPECT_NE (table[1280], table[1792]);
    for (auto v : table)
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f);
}

TEST (SineTable, EntriesAreCloseToTheDoubleFormula)
{
    const auto& table = ZRTMorphingLFO::mSineTable;
    for (int i = 0; i < 2048; ++i)
        // Float argument rounding (up to half a step of 6.28) plus two roundings: within 5e-7.
        ASSERT_NEAR (table[(size_t) i], 0.5 + 0.5 * std::sin (2.0 * M_PI * i / 2048.0), 5.0e-7) << i;
}

TEST (SineTable, ReaderInterpolatesAcrossTheWrap)
{
    const auto& t = ZRTMorphingLFO::mSineTable;
    EXPECT_EQ (ZRTMorphingLFO::tableSine (1.0f), t[0]);
    EXPECT_EQ (ZRTMorphingLFO::tableSine (0.0f), t[0]);
    const auto justBelow = std::nextafter (1.0f, 0.0f);
    const auto x = 2048.0f * justBelow;
    const auto f = x - 2047.0f;
    EXPECT_FLOAT_EQ (ZRTMorphingLFO::tableSine (justBelow), (1.0f - f) * t[2047] + f * t[0]);
    EXPECT_FLOAT_EQ (ZRTMorphingLFO::tableSine (0.25f), 1.0f);
}

/** An LFO prepared at 1000 Hz with rate 1 Hz: one sample advances the phase by exactly 1/1000. */
ZRTMorphingLFO makeLfo (std::int64_t seed = 42)
{
    ZRTMorphingLFO lfo;
    lfo.mRandom.setSeed (seed);
    lfo.prepareToPlay (1000.0f, 64.0f);
    return lfo;
}

TEST (MorphingLFO, ShapesAtTheirClosedForms)
{
    // Table interpolation and float phase: within 1e-5 of the exact shapes.
    struct Case { std::uint32_t shape; double phase; double expected; };
    const Case cases[] = {
        { 0, 0.0, 0.5 }, { 0, 0.125, 0.5 + 0.5 * std::sin (M_PI / 4.0) }, { 0, 0.25, 1.0 }, { 0, 0.75, 0.0 },
        { 0, 0.3, 0.5 + 0.5 * std::sin (0.6 * M_PI) },
        { 1, 0.0, 0.5 }, { 1, 0.125, 0.75 }, { 1, 0.25, 1.0 }, { 1, 0.5, 0.5 }, { 1, 0.75, 0.0 }, { 1, 0.875, 0.25 },
        { 2, 0.0, 1.0 }, { 2, 0.25, 0.75 }, { 2, 0.9, 0.1 },
        { 3, 0.1, 1.0 }, { 3, 0.5, 1.0 }, { 3, 0.50001, 0.0 }, { 3, 0.9, 0.0 },
        { 4, 0.3, 0.0 }, { 17, 0.3, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo();
        lfo.mUseFixedShape = true;
        lfo.mFixedShape = c.shape;
        lfo.mPhase = c.phase;
        EXPECT_NEAR (lfo.getNextSample (0.0), c.expected, 1.0e-5) << "shape " << c.shape << " phase " << c.phase;
        EXPECT_NEAR (lfo.mLastShapeValue, c.expected, 1.0e-5);
    }
}

TEST (MorphingLFO, MorphBlendsNeighbouringShapes)
{
    struct Case { float morph; double phase; double expected; };
    const double s = 0.5 + 0.5 * std::sin (2.0 * M_PI * 0.1), tri = 0.7, saw = 0.9, sq = 1.0;
    const Case cases[] = {
        { 0.0f, 0.1, s },
        { 1.0f / 6.0f, 0.1, 0.5 * s + 0.5 * tri },
        { 0.33333334f, 0.1, tri },
        { 0.5f, 0.1, 0.5 * tri + 0.5 * saw },
        { 0.6666667f, 0.1, saw },
        { 0.8333334f, 0.1, 0.5 * saw + 0.5 * sq },
        { 1.0f, 0.1, sq },
    };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo();
        lfo.mMorph = c.morph;
        lfo.mPhase = c.phase;
        EXPECT_NEAR (lfo.getNextSample (0.0), c.expected, 2.0e-5) << c.morph;
    }
}

TEST (MorphingLFO, DepthAndClamp)
{
    struct Case { float depth; double expected; };
    const double value = 0.5 + 0.5 * std::sin (2.0 * M_PI * 0.1);
    const Case cases[] = {
        { 1.0f, value }, { 0.5f, 0.5 * value }, { 0.0f, 0.0 }, { -1.0f, 1.0 - value },
        { -0.5f, 0.5 * (1.0 - value) }, { 2.0f, 1.0 }, { -2.0f, 0.0 },
    };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo();
        lfo.mDepth = c.depth;
        lfo.mPhase = 0.1;
        EXPECT_NEAR (lfo.getNextSample (0.0), c.expected, 1.0e-5) << c.depth;
    }
}

TEST (MorphingLFO, AdvanceAndLoopWrap)
{
    auto lfo = makeLfo();
    lfo.getNextSample (250.0);
    EXPECT_DOUBLE_EQ (lfo.mPhase, 0.25);
    EXPECT_NEAR (lfo.getNextSample (0.0), 1.0, 1.0e-6) << "n = 0 does not move";

    const auto windowA = lfo.mRandomA.values;
    lfo.getNextSample (750.0); // reaches exactly 1.0: no wrap yet
    EXPECT_DOUBLE_EQ (lfo.mPhase, 1.0);
    EXPECT_EQ (lfo.mRandomA.values, windowA);

    lfo.getNextSample (100.0); // first value above 1 wraps and moves the windows once
    EXPECT_NEAR (lfo.mPhase, 0.1, 1.0e-12);
    EXPECT_EQ (lfo.mRandomA[0], windowA[1]);
    EXPECT_EQ (lfo.mRandomA[1], windowA[2]);

    lfo.getNextSample (3500.0); // several cycles skipped: the windows still move once
    EXPECT_NEAR (lfo.mPhase, 0.6, 1.0e-9);
    EXPECT_EQ (lfo.mRandomA[0], windowA[2]);
}

TEST (MorphingLFO, RandomWindowsSlideOneCycle)
{
    auto lfo = makeLfo (7);
    const auto a = lfo.mRandomA.values, b = lfo.mRandomB.values;
    const auto c = lfo.mRandomC.values, d = lfo.mRandomD.values;

    // Prepare draws element 0 of A, B, C, D, then element 1, then element 2.
    juce::Random reference (7);
    for (int element = 0; element < 3; ++element)
    {
        EXPECT_EQ (a[(size_t) element], reference.nextFloat());
        EXPECT_EQ (b[(size_t) element], reference.nextFloat());
        EXPECT_EQ (c[(size_t) element], reference.nextFloat());
        EXPECT_EQ (d[(size_t) element], reference.nextFloat());
    }

    lfo.mPhase = 0.999;
    lfo.getNextSample (2.0);
    const std::array<float, 3> expectedC { c[1], c[2], a[2] };
    const std::array<float, 3> expectedD { d[1], d[2], b[2] };
    EXPECT_EQ (lfo.mRandomC.values, expectedC);
    EXPECT_EQ (lfo.mRandomD.values, expectedD);
    EXPECT_EQ (lfo.mRandomA[1], a[2]);
    EXPECT_EQ (lfo.mRandomA[2], reference.nextFloat());
    EXPECT_EQ (lfo.mRandomB[2], reference.nextFloat());
}

TEST (MorphingLFO, RandomIndexFollowsEvaluatedCycle)
{
    struct Case { double offset; std::size_t index; };
    const Case cases[] = { { 0.0, 1 }, { -0.6, 0 }, { 0.7, 2 }, { 0.5, 1 } };
    for (const auto& c : cases)
    {
        auto lfo = makeLfo();
        lfo.mPhase = 0.5;
        lfo.mPhaseOffset = c.offset;
        lfo.getNextSample (0.0);
        EXPECT_EQ (lfo.mRandomIndex, c.index) << c.offset;
    }
}

TEST (MorphingLFO, RandomShapesUseTheirWindows)
{
    auto lfo = makeLfo (3);
    lfo.mUseFixedShape = true;
    lfo.mRandomAmount = 1.0f;
    const auto a = lfo.mRandomA[1], b = lfo.mRandomB[1], pa = lfo.mRandomC[1], pb = lfo.mRandomD[1];

    struct Case { std::uint32_t shape; double phase; float expected; };
    const Case cases[] = {
        { 1, 0.0, pa }, { 1, 0.25, pb }, { 1, 0.75, b },                 // the random triangle's corners
        { 3, 0.2, a }, { 3, 0.7, b },                                    // random square levels
        { 2, 0.5, (1.0f - 0.875f * a * b) * 0.5f },                      // random saw
    };
    for (const auto& c : cases)
    {
        lfo.mFixedShape = c.shape;
        lfo.mPhase = c.phase;
        EXPECT_NEAR (lfo.getNextSample (0.0), c.expected, 1.0e-6f) << c.shape << " " << c.phase;
    }

    // The random sine passes through 0..1 and equals the table sine at r = 0.
    lfo.mFixedShape = 0;
    for (double p = 0.0; p < 1.0; p += 0.01)
    {
        lfo.mPhase = p;
        const auto v = lfo.getNextSample (0.0);
        ASSERT_TRUE (v >= 0.0f && v <= 1.0f) << p;
    }
}

/** The random sine written out step by step, branch by branch: the LFO's own evaluation (which
    the voices run many times per block and so is written without branches) must give the same
    bits for every phase, offset and amount. */
float randomSineReference (const ZRTMorphingLFO& lfo, float v)
{
    constexpr float pi = 3.1415927f;
    auto bhaskara = [] (float a)
    {
        if (a > 0.0f)
        {
            const auto p = (pi - a) * a;
            return 16.0f * p / (49.348026f - 4.0f * p);
        }
        const auto p = (a + pi) * (-a);
        return -16.0f * p / (49.348026f - 4.0f * p);
    };

    const auto x = ZRTMorphingLFO::fractionOf (v, lfo.mPhaseMode);
    const auto s = ZRTMorphingLFO::tableSine (x);
    const auto r = lfo.mRandomAmount;
    if (r == 0.0f)
        return s;

    const auto i = v < 0.0f ? 0 : (v > 1.0f ? 2 : 1);
    const auto a = lfo.mRandomA[(std::size_t) i], b = lfo.mRandomB[(std::size_t) i];
    const auto pa = lfo.mRandomC[(std::size_t) i], pb = lfo.mRandomD[(std::size_t) i];
    auto q = x + 0.75f;
    if (q > 1.0f)
        q -= 1.0f;
    const auto w = 0.5f - 0.5f * bhaskara (2.0f * pi * q - pi);
    const auto X = (1.0f - s) * pa + s * a;
    float Z;
    if (x > 0.5f)
        Z = (1.0f - (x - 0.5f)) * b + (x - 0.5f) * a;
    else
        Z = (1.0f - (x + 0.5f)) * pb + (x + 0.5f) * pa;
    const auto value = 0.5f - 0.5f * bhaskara ((w * X + (1.0f - w) * Z) * (2.0f * pi) - pi);
    return (1.0f - r) * s + r * value;
}

TEST (MorphingLFO, RandomSineMatchesItsStepByStepFormBitForBit)
{
    for (const auto mode : { ZRTMorphingLFO::loop, ZRTMorphingLFO::oneShot, ZRTMorphingLFO::freeRunning })
    {
        for (const auto amount : { 0.0f, 0.3f, 1.0f })
        {
            auto lfo = makeLfo (7);
            lfo.mUseFixedShape = true;
            lfo.mFixedShape = ZRTMorphingLFO::sine;
            lfo.mPhaseMode = mode;
            lfo.mRandomAmount = amount;
            lfo.mRate = 3.7;

            // Offsets reach both neighbouring cycles' windows; the steps cross every branch
            // point (0.25, 0.5, 0.75 and the cycle ends) many times.
            for (const auto offset : { -0.6, 0.0, 0.37, 0.9 })
            {
                lfo.mPhaseOffset = offset;
                for (int step = 0; step < 2000; ++step)
                {
                    const auto before = lfo.mPhase;
                    const auto out = lfo.getNextSample (1.0 + step % 7);
                    const auto v = (float) (lfo.mPhase + lfo.mPhaseOffset);
                    const auto expected = std::clamp (randomSineReference (lfo, v), 0.0f, 1.0f);
                    ASSERT_EQ (bitsOf (out), bitsOf (expected))
                        << "mode " << mode << " amount " << amount << " offset " << offset << " phase " << before;
                }
            }
        }
    }
}

/** Runs the LFOs through getNextSamples, a copy of each through its own getNextSample, for a
    number of steps; beforeStep (step, batched, separate) may change both alike and returns the
    step's sample count. Every sample and the state it leaves must match bit for bit. With
    statedLoopingAtFullDepth the batch goes to getNextPlainSines with that statement, as the
    chorus law calls it. */
template <typename BeforeStep>
void expectBatchFollowsEachLfo (std::vector<ZRTMorphingLFO>& batched, int steps, BeforeStep beforeStep,
                                bool statedLoopingAtFullDepth = false)
{
    auto separate = batched;
    std::vector<ZRTMorphingLFO*> pointers;
    for (auto& lfo : batched)
        pointers.push_back (&lfo);

    std::vector<float> out (batched.size());
    for (int step = 0; step < steps; ++step)
    {
        const auto samples = beforeStep (step, batched, separate);

        if (! statedLoopingAtFullDepth
            || ! ZRTMorphingLFO::getNextPlainSines (pointers.data(), pointers.size(), samples, out.data(), true))
            ZRTMorphingLFO::getNextSamples (pointers.data(), pointers.size(), samples, out.data());

        for (std::size_t k = 0; k < batched.size(); ++k)
        {
            const auto expected = separate[k].getNextSample (samples);
            ASSERT_EQ (bitsOf (out[k]), bitsOf (expected)) << "lfo " << k << " step " << step;
            ASSERT_EQ (batched[k].mPhase, separate[k].mPhase);
            ASSERT_EQ (bitsOf (batched[k].mLastShapeValue), bitsOf (separate[k].mLastShapeValue));
            // Stated plain sines leave the random window index, which nothing reads without a
            // random amount.
            if (! statedLoopingAtFullDepth)
            {
                ASSERT_EQ (batched[k].mRandomIndex, separate[k].mRandomIndex);
            }
            ASSERT_EQ (batched[k].mRandomA[2], separate[k].mRandomA[2]) << "the windows move on the same wraps";
        }
    }
}

/** Eight lanes (AVX2) and one by one, each against the LFOs run one at a time; eight is
    skipped, saying so, where the machine lacks AVX2. */
class BatchedLfos : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const auto arch = ZRTVectorDispatch::archForLanes (GetParam());
        if (arch != ZRTVectorArch::scalar && ! ZRTVectorDispatch::machineOffers (arch))
            GTEST_SKIP() << pellix::test::lacksMessage (arch);

        ZRTMorphingLFO::limitBatchLaneWidth (GetParam());
    }

    void TearDown() override { ZRTMorphingLFO::limitBatchLaneWidth (8); }
};

INSTANTIATE_TEST_SUITE_P (LaneWidths, BatchedLfos, ::testing::Values (8, 1));

TEST_P (BatchedLfos, EachLfoGetsItsOwnSamples)
{
    // A mix as a law pass meets it, and beyond: fixed sines with and without a random amount
    // in every phase mode, offsets into both neighbouring windows, a fade, a morphing LFO and a
    // negative depth; more LFOs than one batch holds.
    std::vector<ZRTMorphingLFO> batched (70);

    for (std::size_t k = 0; k < batched.size(); ++k)
    {
        auto& lfo = batched[k];
        lfo.mRandom.setSeed ((std::int64_t) k + 1);
        lfo.prepareToPlay (1000.0f, 64.0f);
        lfo.mUseFixedShape = k % 11 != 5;
        lfo.mFixedShape = k % 13 == 4 ? ZRTMorphingLFO::triangle : ZRTMorphingLFO::sine;
        lfo.mMorph = k % 3 == 0 ? 0.0f : (k % 3 == 1 ? -0.1f : 0.4f); // the first two evaluate as the sine
        lfo.mPhaseMode = (std::int32_t) (k % 7 == 3 ? ZRTMorphingLFO::oneShot : (k % 7 == 6 ? ZRTMorphingLFO::freeRunning : ZRTMorphingLFO::loop));
        lfo.mRandomAmount = (float) (k % 4) / 3.0f;
        // In threes with one phase and rate, as a chorus side's voices run in step.
        lfo.mRate = 0.5 + 0.37 * (double) (k / 3);
        lfo.mPhase = (double) (k / 3) / 24.0;
        lfo.mPhaseOffset = -0.7 + 0.03 * (double) k;
        lfo.mDepth = k % 9 == 2 ? -0.6f : 1.0f;
        if (k % 10 == 7)
        {
            lfo.mIsFading = true;
            lfo.mFadeLength = 300;
        }
    }

    expectBatchFollowsEachLfo (batched, 400, [] (int step, auto&, auto&) { return (double) (1 + step % 37); });
}

TEST_P (BatchedLfos, PlainSinesMatchTheirOwnSamples)
{
    // Sines with no random amount and no fade running, as the chorus law sets its LFOs each
    // chunk, take a path of their own; every fifth step one of them gets a random amount, which
    // sends the whole batch down the general path once.
    std::vector<ZRTMorphingLFO> batched (27);
    const float depths[] = { 1.0f, 0.5f, -0.6f, -2.0f, 0.0f };

    for (std::size_t k = 0; k < batched.size(); ++k)
    {
        auto& lfo = batched[k];
        lfo.mRandom.setSeed ((std::int64_t) k + 7);
        lfo.prepareToPlay (48000.0f, 32.0f);
        lfo.mUseFixedShape = k % 4 != 1;
        lfo.mFixedShape = ZRTMorphingLFO::sine;
        lfo.mMorph = k % 4 == 1 ? -0.2f : 0.0f;
        lfo.mPhaseMode = (std::int32_t) (k % 9 == 4 ? ZRTMorphingLFO::oneShot : (k % 9 == 8 ? ZRTMorphingLFO::freeRunning : ZRTMorphingLFO::loop));
        lfo.mRate = k < 24 ? 3.0 + 0.5 * (double) (k / 12) : 17.0; // two runs of twelve in step
        lfo.mPhase = k < 24 ? 0.1 * (double) (k / 12) : 0.9;
        lfo.mPhaseOffset = -0.3 + 0.05 * (double) k;
        lfo.mDepth = depths[k % 5];
        lfo.mFadeGain = k % 6 == 5 ? 0.6f : 1.0f; // where a finished fade left it
    }

    expectBatchFollowsEachLfo (batched, 3000, [] (int step, auto& batch, auto& separate)
                               {
                                   batch[13].mRandomAmount = separate[13].mRandomAmount = step % 5 == 0 ? 0.25f : 0.0f;
                                   return (double) (32 + step % 3);
                               });
}

TEST_P (BatchedLfos, UniformPlainSinesMatchTheirOwnSamples)
{
    // What the chorus law leaves without randomisation: every LFO looping at depth 1 and full
    // gain, a batch whose settings need no lanes of their own. Counts that fill groups of eight
    // and counts that leave padding, in step and not.
    for (const std::size_t count : { 1u, 8u, 10u, 17u })
    {
        std::vector<ZRTMorphingLFO> batched (count);

        for (std::size_t k = 0; k < count; ++k)
        {
            auto& lfo = batched[k];
            lfo.prepareToPlay (44100.0f, 32.0f);
            lfo.mUseFixedShape = true;
            lfo.mFixedShape = ZRTMorphingLFO::sine;
            // The second of each three starts at the first's phase with another rate.
            lfo.mRate = k % 3 == 2 ? 5.5 : (k % 3 == 1 ? 1.3 : 0.7);
            lfo.mPhase = k % 3 == 2 ? 0.4 : 0.0;
            lfo.mPhaseOffset = 0.125 * (double) k - 0.5;
        }

        for (const bool stated : { false, true })
        {
            SCOPED_TRACE (testing::Message() << count << " LFOs, settings stated by the caller: " << stated);
            auto lfos = batched;
            expectBatchFollowsEachLfo (lfos, 2000, [] (int step, auto&, auto&) { return (double) (31 + step % 5); }, stated);
        }
    }
}

TEST (MorphingLFO, ApproximateSineIsCloseToSine)
{
    for (float a = -3.1415927f; a <= 3.1415927f; a += 0.01f)
        ASSERT_NEAR (ZRTMorphingLFO::approximateSine (a), std::sin (a), 2.0e-3f) << a;
    EXPECT_NEAR (ZRTMorphingLFO::approximateSine (1.5707964f), 1.0f, 1.0e-6f);
}

TEST (MorphingLFO, PhaseModesAndFraction)
{
    struct Case { float v; int mode; float expected; };
    const Case cases[] = {
        { 1.0f, 0, 0.0f }, { 1.0f, 1, 1.0f }, { 2.0f, 2, 1.0f }, { 0.0f, 1, 0.0f }, { 1.25f, 2, 0.25f },
        { -0.25f, 0, 0.75f }, { std::nextafter (1.0f, 0.0f), 0, 0.99999988f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ZRTMorphingLFO::fractionOf (c.v, c.mode), c.expected) << c.v << " mode " << c.mode;

    auto oneShot = makeLfo();
    oneShot.mPhaseMode = ZRTMorphingLFO::oneShot;
    oneShot.mUseFixedShape = true;
    oneShot.mFixedShape = ZRTMorphingLFO::saw;
    oneShot.getNextSample (5000.0);
    EXPECT_EQ (oneShot.mPhase, 1.0);
    EXPECT_EQ (oneShot.getNextSample (10.0), 0.0f) << "saw at phase 1 (fraction 1) stays at its end";

    auto freeRunning = makeLfo();
    freeRunning.mPhaseMode = ZRTMorphingLFO::freeRunning;
    freeRunning.getNextSample (2500.0);
    EXPECT_DOUBLE_EQ (freeRunning.mPhase, 2.5);
}

TEST (MorphingLFO, FadeInAndOut)
{
    auto lfo = makeLfo();
    lfo.mUseFixedShape = true;
    lfo.mFixedShape = ZRTMorphingLFO::square; // 1 in the first half
    lfo.mRate = 0.0;
    lfo.mFadeLength = 100;
    lfo.mFadeOut = false;
    lfo.mFadePosition = 0;
    lfo.mIsFading = true;

    EXPECT_FLOAT_EQ (lfo.getNextSample (25.0), 0.25f);
    EXPECT_FLOAT_EQ (lfo.getNextSample (24.5), 0.49f); // 24.5 rounds to 24 (ties to even)
    EXPECT_FLOAT_EQ (lfo.getNextSample (51.0), 1.0f);
    EXPECT_FALSE (lfo.mIsFading);
    EXPECT_EQ (lfo.mFadePosition, 0);
    EXPECT_FLOAT_EQ (lfo.getNextSample (10.0), 1.0f);

    lfo.mFadeOut = true;
    lfo.mIsFading = true;
    EXPECT_FLOAT_EQ (lfo.getNextSample (40.0), 0.6f);
    EXPECT_FLOAT_EQ (lfo.getNextSample (100.0), 0.0f);
    EXPECT_FALSE (lfo.mIsFading);
    EXPECT_FLOAT_EQ (lfo.getNextSample (10.0), 0.0f) << "gain stays at its final value";
}

TEST (MorphingLFO, ZeroRateOrBadRateIsSafe)
{
    auto lfo = makeLfo();
    lfo.mRate = std::nan ("");
    EXPECT_TRUE (std::isfinite (lfo.getNextSample (64.0)));
    EXPECT_EQ (lfo.mPhase, 0.0);

    ZRTMorphingLFO unprepared;
    unprepared.prepareToPlay (0.0f, 0.0f);
    EXPECT_TRUE (std::isfinite (unprepared.getNextSample (64.0)));
}
} // namespace

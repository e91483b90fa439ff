/*
 * Checks three pieces of the DSP layer: the smoothed value's ramps, the DSP base's state after
 * preparation, and the functional fade-out's gain envelope. The smoother keeps separate linear and
 * multiplicative current values, and the tests read whichever mode is active. An
 * approximate-equality rule decides whether a new target restarts a ramp. The fade tests feed
 * constant stereo buffers through processBlock and compare each sample with a straight-line gain
 * of 1764 samples at 44.1 kHz. The last test runs processBlock on one thread while another thread
 * starts fades under a shared lock and polls the completion flag.
 */
#include "audio/dsp/ZRTDSPBase.h"
#include "audio/dsp/ZRTFunctionalFadeOut.h"
#include "audio/dsp/ZRTSmoothedValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
TEST (SmoothedValue, NewValueHasLinearZeroAndMultiplicativeOne)
{
    ZRTSmoothedValue v;
    EXPECT_FALSE (v.isMultiplicative());
    EXPECT_EQ (v.getCurrentValue(), 0.0f);
    v.setMultiplicative (true);
    EXPECT_EQ (v.getCurrentValue(), 1.0f);
    EXPECT_EQ (v.getRampLength(), 0);
}

TEST (SmoothedValue, LinearRampReachesTargetInRampLengthSteps)
{
    ZRTSmoothedValue v;
    // A ramp of 4 steps from 0 to 1 moves 1/4 per call, so the fourth call lands on 1 and the
    // fifth stays there.
    v.reset (4);
    v.setTargetValue (1.0f);
    // Linear steps of 0.25, exact to float rounding.
    const float expected[] = { 0.25f, 0.5f, 0.75f, 1.0f, 1.0f };
    for (auto e : expected)
        EXPECT_NEAR (v.getNextValue(), e, 1.0e-6f);
    EXPECT_FALSE (v.isSmoothing());
}

TEST (SmoothedValue, MultiplicativeRampIsGeometric)
{
    ZRTSmoothedValue v;
    v.setMultiplicative (true);
    v.reset (10);
    // Pins the start at 1, so the per-step ratio is (1024 / 1)^(1/10).
    v.setCurrentAndTargetValue (1.0f);
    v.setTargetValue (1024.0f);
    // Each step doubles: ratio exp(ln(1024)/10) = 2, within float rounding of the product.
    for (int i = 1; i <= 10; ++i)
        EXPECT_NEAR (v.getNextValue(), std::pow (2.0f, (float) i), 1.0e-4f * std::pow (2.0f, (float) i)) << i;
}

TEST (SmoothedValue, ZeroRampLengthJumps)
{
    ZRTSmoothedValue v;
    // The ramp length is still 0 (see the first test), so the new target is taken at once instead
    // of ramped.
    v.setTargetValue (0.7f);
    EXPECT_EQ (v.getCurrentValue(), 0.7f);
    EXPECT_FALSE (v.isSmoothing());
}

TEST (SmoothedValue, ApproximatelyEqualTargetDoesNotRestartRamp)
{
    ZRTSmoothedValue v;
    v.reset (100);
    v.setTargetValue (1.0f);
    for (int i = 0; i < 50; ++i)
        v.getNextValue();
    // About 0.5, halfway through the 100-step ramp.
    const auto mid = v.getCurrentValue();

    v.setTargetValue (std::nextafter (1.0f, 2.0f)); // within float epsilon relatively
    for (int i = 0; i < 50; ++i)
        v.getNextValue();
    // Had the near-equal target restarted the ramp from mid, 50 more steps would leave the value
    // short of 1. Reaching exactly 1.0f shows that the first ramp simply ran to its end.
    EXPECT_EQ (v.getCurrentValue(), 1.0f) << "restarted from " << mid;

    // A clearly different target starts a fresh ramp of the full length.
    v.setTargetValue (2.0f);
    EXPECT_TRUE (v.isSmoothing());
    // After 99 of 100 steps it is still moving, and the 100th returns exactly 2. So the new ramp
    // has the full length counted from the change.
    for (int i = 0; i < 99; ++i)
        v.getNextValue();
    EXPECT_TRUE (v.isSmoothing());
    EXPECT_EQ (v.getNextValue(), 2.0f);
}

TEST (SmoothedValue, ApproximateComparisonTable)
{
    struct Case { float a, b; bool equal; };
    const auto inf = std::numeric_limits<float>::infinity();
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // The tolerance is relative. Zero matches denorm_min but not 1e-30, infinities match only with
    // the same sign, and NaN never matches. At 1e6 one float step is 0.0625, so 1e6 + 0.0625 is
    // the neighbouring float and counts as equal.
    const Case cases[] = {
        { 1.0f, 1.0f, true },
        { 1.0f, std::nextafter (1.0f, 2.0f), true },
        { 1.0f, 1.001f, false },
        { 0.0f, std::numeric_limits<float>::denorm_min(), true },
        { 0.0f, 1.0e-30f, false },
        { inf, inf, true },
        { inf, -inf, false },
        { nan, nan, false },
        { 1.0e6f, 1.0e6f + 0.0625f, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ZRTSmoothedValue::isApproximatelyEqual (c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

// Each mode keeps its own current value, and a zero-length ramp only jumps the active one. The
// linear value jumps to 5 while the multiplicative value stays 1. Later the multiplicative value
// jumps to 3 and the linear value is still 5.
TEST (SmoothedValue, OnlyActiveRampMoves)
{
    ZRTSmoothedValue v;
    v.reset (0);
    v.setTargetValue (5.0f);
    v.setMultiplicative (true);
    EXPECT_EQ (v.getCurrentValue(), 1.0f);
    v.setTargetValue (3.0f);
    v.setMultiplicative (false);
    EXPECT_EQ (v.getCurrentValue(), 5.0f);
}

TEST (DSPBase, PrepareSetsRampLengthAndUnityValues)
{
    struct Case { float rate; int steps; };
    // Ramp steps grow with the rate. Zero, negative and NaN rates give 0 steps, which means jumps.
    const Case cases[] = { { 44100.0f, 255 }, { 48000.0f, 278 }, { 88200.0f, 511 }, { 96000.0f, 557 },
                           { 192000.0f, 1114 }, { 0.0f, 0 }, { -1.0f, 0 }, { std::nanf (""), 0 } };
    for (const auto& c : cases)
    {
        ZRTDSPBase<2> base;
        base.prepareToPlay (c.rate, 512.0f);
        EXPECT_TRUE (base.isPrepared());
        for (std::size_t i = 0; i < 2; ++i)
        {
            auto& s = base.getSmoother (i);
            EXPECT_EQ (s.getRampLength(), c.steps) << c.rate;
            EXPECT_EQ (s.getCurrentValue(), 1.0f);
            s.setMultiplicative (true);
            EXPECT_EQ (s.getCurrentValue(), 1.0f);
            EXPECT_FALSE (s.isSmoothing());
        }
        // Nyquist is checked only for positive rates, because the cases do not pin what the others
        // report.
        if (c.rate > 0.0f)
        {
            EXPECT_EQ (base.getNyquist(), 0.5f * c.rate);
        }
    }
}

TEST (DSPBase, DefaultsBeforePrepare)
{
    ZRTDSPBase<0> base;
    EXPECT_FALSE (base.isPrepared());
    EXPECT_EQ (base.getSampleRate(), 44100.0f);
    EXPECT_EQ (base.getNyquist(), 22050.0f);
    EXPECT_TRUE (base.isSmoothingEnabled());
}

// ---------------------------------------------------------------------------------------------

struct FadeRun
{
    std::vector<float> left, right;
};

// Left gets +level and right gets -level, so each output sample is gain times level and a sign
// mix-up between channels would show.
FadeRun runFade (ZRTFunctionalFadeOut& fade, int samples, float level = 1.0f)
{
    FadeRun r { std::vector<float> ((size_t) samples, level), std::vector<float> ((size_t) samples, -level) };
    fade.processBlock (r.left.data(), r.right.data(), samples);
    return r;
}

class FunctionalFade : public ::testing::Test
{
protected:
    void SetUp() override { fade.prepareToPlay (44100.0f, 512.0f); }
    ZRTFunctionalFadeOut fade;
};

TEST_F (FunctionalFade, LengthIsTruncatedFadeTimeTimesRate)
{
    // 1764 samples at 44.1 kHz is 40 ms. A zero rate still gives one sample, and the fade stays
    // finite.
    EXPECT_EQ (fade.getFadeLengthSamples(), 1764);
    ZRTFunctionalFadeOut zeroRate;
    zeroRate.prepareToPlay (0.0f, 512.0f);
    EXPECT_EQ (zeroRate.getFadeLengthSamples(), 1);
    zeroRate.startFadeOut();
    auto r = runFade (zeroRate, 4);
    for (auto s : r.left)
        EXPECT_TRUE (std::isfinite (s));
}

TEST_F (FunctionalFade, UnmutedFadeInDirectionPassesAudio)
{
    auto r = runFade (fade, 64, 0.5f);
    for (int i = 0; i < 64; ++i)
    {
        EXPECT_EQ (r.left[(size_t) i], 0.5f);
        EXPECT_EQ (r.right[(size_t) i], -0.5f);
    }
    // startFadeIn only acts while muted or fading out, so here it leaves both flags false.
    fade.startFadeIn(); // neither muted nor fading out: nothing changes
    EXPECT_FALSE (fade.isMuted());
    EXPECT_FALSE (fade.isFadingOut());
}

TEST_F (FunctionalFade, FadeOutIsLinearAndEndsMuted)
{
    fade.startFadeOut();
    auto r = runFade (fade, 2000);
    const float L = 1764.0f;
    // The gain is 1 - i/1764: 0.75 at 441, 0.5 at 882 and 1/1764 at 1763. From sample 1764 on, the
    // output is silent.
    for (int i : { 0, 1, 441, 882, 1763 })
    {
        EXPECT_NEAR (r.left[(size_t) i], 1.0f - (float) i / L, 1.0e-6f) << i;
        EXPECT_NEAR (r.right[(size_t) i], -(1.0f - (float) i / L), 1.0e-6f) << i;
    }
    for (int i = 1764; i < 2000; ++i)
        ASSERT_EQ (r.left[(size_t) i], 0.0f) << i;
    EXPECT_TRUE (fade.isMuted());
    EXPECT_TRUE (fade.isFadeOutComplete());
    // consumeFadeOutComplete reports the flag once and clears it.
    EXPECT_TRUE (fade.consumeFadeOutComplete());
    EXPECT_FALSE (fade.isFadeOutComplete());

    // Stays silent until a fade-in starts.
    auto silent = runFade (fade, 100);
    for (auto s : silent.left)
        ASSERT_EQ (s, 0.0f);
}

TEST_F (FunctionalFade, FadeOutSpansBlocksAndRestartsWhenRepeated)
{
    fade.startFadeOut();
    runFade (fade, 1000);
    // After 1000 of 1764 samples the fade is still running, so a repeat start resets the gain to
    // 1.
    fade.startFadeOut(); // running, not finished: restarts at full level
    auto r = runFade (fade, 10);
    EXPECT_EQ (r.left[0], 1.0f);
    runFade (fade, 2000);
    // Once muted, startFadeOut does not raise the level again.
    fade.startFadeOut(); // finished: stays muted
    auto after = runFade (fade, 10);
    EXPECT_EQ (after.left[0], 0.0f);
}

TEST_F (FunctionalFade, FadeInWaitsForDelayThenRises)
{
    fade.startFadeOut();
    runFade (fade, 2000);
    fade.setFadeInDelay (100);
    fade.startFadeIn();
    EXPECT_TRUE (fade.isMuted());
    EXPECT_FALSE (fade.isFadingOut());

    auto r = runFade (fade, 2000);
    const float L = 1764.0f;
    // The first 100 samples stay silent for the delay. After that the gain is (i - 100)/1764, so
    // it reaches 1 at sample 1864.
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ (r.left[(size_t) i], 0.0f) << i;
    for (int i : { 100, 101, 541, 1000, 1863 })
        EXPECT_NEAR (r.left[(size_t) i], (float) (i - 100) / L, 1.0e-6f) << i;
    for (int i = 1864; i < 2000; ++i)
        ASSERT_EQ (r.left[(size_t) i], 1.0f) << i;
    EXPECT_FALSE (fade.isMuted());
}

TEST_F (FunctionalFade, FadeInDuringFadeOutStartsFromSilence)
{
    fade.startFadeOut();
    runFade (fade, 100);
    // The gain does not continue from the fade-out's level of about 1 - 100/1764. It restarts at 0
    // and rises by 1/1764 per sample, so sample 2 is 2/1764.
    fade.startFadeIn();
    auto r = runFade (fade, 3);
    EXPECT_EQ (r.left[0], 0.0f);
    EXPECT_NEAR (r.left[2], 2.0f / 1764.0f, 1.0e-7f);
}
} // namespace

namespace
{
// An audio thread runs the fade while another thread waits for the completed fade-out and then
// starts the fade-in, as the processor does (starts under the processing lock).
TEST (FunctionalFadeThreads, WaiterSeesCompletionAndFadeInRestoresLevel)
{
    // Blocks of 64 samples at 48 kHz. Each start is made under processingLock, so it never lands
    // in the middle of a processBlock call.
    ZRTFunctionalFadeOut fade;
    fade.prepareToPlay (48000.0f, 64.0f);
    std::mutex processingLock;
    std::atomic<bool> stop { false };
    std::atomic<float> lastSample { 1.0f };

    std::thread audio ([&]
    {
        std::vector<float> l (64), r (64);
        while (! stop.load())
        {
            std::fill (l.begin(), l.end(), 1.0f);
            std::fill (r.begin(), r.end(), 1.0f);
            {
                const std::lock_guard<std::mutex> lock (processingLock);
                fade.processBlock (l.data(), r.data(), 64);
            }
            lastSample = l[63];
            std::this_thread::yield();
        }
    });

    for (int round = 0; round < 20; ++round)
    {
        {
            const std::lock_guard<std::mutex> lock (processingLock);
            fade.startFadeOut();
        }
        // Spins until the audio thread has run the whole fade-out.
        while (! fade.isFadeOutComplete())
            std::this_thread::yield();
        EXPECT_TRUE (fade.consumeFadeOutComplete());
        EXPECT_TRUE (fade.isMuted());
        {
            const std::lock_guard<std::mutex> lock (processingLock);
            fade.startFadeIn();
        }
        // Waits for the fade-in to clear the mute before the next round starts a fade-out again.
        while (fade.isMuted())
            std::this_thread::yield();
    }

    // Once unmuted, blocks pass at full level again.
    while (lastSample.load() != 1.0f)
        std::this_thread::yield();
    stop = true;
    audio.join();
    EXPECT_FALSE (fade.isMuted());
}
} // namespace

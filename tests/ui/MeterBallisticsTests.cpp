// Meter ballistics frame by frame at two frame rates, fed through the effect node's published
// peak slots: by hand (as the audio thread stores them) and by real processing.
#include "ui/BindingTestRig.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "shell/ProcessorTestHost.h"
#include "ui/foundation/ZRTMeterBallistics.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace pellix::test
{
namespace
{
using Node = ZRTProcessorNodeBase;

// Pairs the setting index that selects a frame rate with the rate in frames per second that the
// global info must then report.
struct FrameRate
{
    int index; // FRAME_RATE_INDEX
    int framesPerSecond;

    // Length of one display frame in seconds, for example about 0.0167 at 60 fps and about 0.0667
    // at 15 fps; the tests scale per-second limits by it.
    float frameSeconds() const { return 1.0f / static_cast<float> (framesPerSecond); }
};

// Two rates a factor of four apart, so an expectation that holds for both shows that fades and
// falls are timed per second, not per frame.
constexpr FrameRate frameRates[] { { 2, 60 }, { 0, 15 } };

class MeterBallistics : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before any step dereferences a missing node.
        ASSERT_NE (node, nullptr);
        // The meter reads the node's input peak slots until a test points it elsewhere.
        meter.setNodeCache (node, Node::INPUT_AMP_LEFT, Node::INPUT_AMP_RIGHT);
    }

    void useFrameRate (const FrameRate& rate)
    {
        // Only the stored index is changed; the assertion then proves that the global info turns
        // it into the expected frames per second.
        rig.services.getGlobalInfoObject().setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, rate.index);
        ASSERT_DOUBLE_EQ (rig.services.getGlobalInfo()->getFrameRateIntervalHz(), rate.framesPerSecond);
        // A freshly built meter starts each rate from the same silent state, but it has no node
        // cache, so the next line must set one again.
        meter = ZRTMeterBallistics { .processorInterface = &rig.services };
        meter.setNodeCache (node, Node::INPUT_AMP_LEFT, Node::INPUT_AMP_RIGHT);
    }

    /** One display frame in which the node's last block peaked at these values. */
    void frame (float left, float right)
    {
        // Writes the slots that the audio thread would publish after a block, so updateLevels sees
        // them as that block's peaks.
        node->setMeterValue (Node::INPUT_AMP_LEFT, left);
        node->setMeterValue (Node::INPUT_AMP_RIGHT, right);
        meter.updateLevels();
    }

    // Declared before node and meter so it is built first; both of their initialisers read from
    // it.
    BindingTestRig rig;
    // Node index 3 of the rig.
    Node* node = rig.node (3);
    ZRTMeterBallistics meter { .processorInterface = &rig.services };
};
} // namespace

// A left peak of exactly 1.0 is the boundary case for clipping, and 0.999 on the right is just
// below it.
TEST_F (MeterBallistics, APeakAtFullScaleIsAClip)
{
    for (const auto& rate : frameRates)
    {
        SCOPED_TRACE (rate.framesPerSecond);
        useFrameRate (rate);
        // Cleared so that the check below proves that this frame set the repaint flag.
        meter.needsRepaint = false;

        frame (1.0f, 0.999f);

        EXPECT_EQ (meter.fastLevelLeft, meter.maxDecibels);
        EXPECT_EQ (meter.slowLevelLeft, meter.maxDecibels);
        EXPECT_EQ (meter.clipAlphaLeft, 1.0f);
        // The clip timer already counts the frame it clipped in, so it reads one frame length
        // rather than zero.
        EXPECT_FLOAT_EQ (meter.clipTimeLeft, rate.frameSeconds());
        EXPECT_EQ (meter.averageLeft, 0.0f); // a clip leaves the average alone
        EXPECT_TRUE (meter.needsRepaint);

        // Just below full scale: no clip, the level rises by half the way.
        EXPECT_EQ (meter.clipAlphaRight, 0.0f);
        // The right clip timer stays at or above one second, the value an idle meter holds.
        EXPECT_GE (meter.clipTimeRight, 1.0f);
        // From the -60 dB start, the average becomes 0.999 / 2, and the level moves halfway from
        // -60 toward the decibel value of that average.
        EXPECT_NEAR (meter.fastLevelRight, (20.0f * std::log10 (0.999f / 2.0f) - 60.0f) / 2.0f, 1.0e-4f);
    }
}

// One full-scale frame first puts both levels at maxDecibels, so the falls start from a known
// value.
TEST_F (MeterBallistics, FallsAreLimitedPerSecondWhateverTheFrameRate)
{
    for (const auto& rate : frameRates)
    {
        SCOPED_TRACE (rate.framesPerSecond);
        useFrameRate (rate);
        frame (1.0f, 1.0f);

        const auto fastStep = 90.0f * rate.frameSeconds();
        const auto slowStep = 45.0f * rate.frameSeconds();
        // Checks that the per-frame steps add up to 90 dB in one second: 1.5 dB × 60 or 6 dB × 15.
        EXPECT_FLOAT_EQ (fastStep * static_cast<float> (rate.framesPerSecond), 90.0f);

        // A third of a second of silence: 30 dB down on the fast level, 15 on the slow one,
        // in steps of the limit.
        for (int i = 1; i <= rate.framesPerSecond / 3; ++i)
        {
            // The loop runs 20 frames at 60 fps and 5 frames at 15 fps, each falling by exactly
            // one step.
            const auto fastBefore = meter.fastLevelLeft;
            const auto slowBefore = meter.slowLevelLeft;
            frame (0.0f, 0.0f);
            EXPECT_NEAR (fastBefore - meter.fastLevelLeft, fastStep, 1.0e-4f) << "frame " << i;
            EXPECT_NEAR (slowBefore - meter.slowLevelLeft, slowStep, 1.0e-4f) << "frame " << i;
        }

        // The -30 and -15 dB results assume that maxDecibels is 0 dB.
        EXPECT_NEAR (meter.fastLevelLeft, -30.0f, 1.0e-3f);
        EXPECT_NEAR (meter.slowLevelLeft, -15.0f, 1.0e-3f);
        EXPECT_EQ (meter.fastLevelRight, meter.fastLevelLeft);

        // Further silence never goes below the floor, and the falls stay within the limits.
        for (int i = 0; i < 4 * rate.framesPerSecond; ++i)
        {
            // Four more seconds are enough to reach the floor: at 45 dB per second the slow level
            // gets from -15 to -60 dB in one second.
            const auto fastBefore = meter.fastLevelLeft;
            const auto slowBefore = meter.slowLevelLeft;
            frame (0.0f, 0.0f);
            ASSERT_GE (meter.fastLevelLeft, meter.minDecibels);
            ASSERT_GE (meter.slowLevelLeft, meter.minDecibels);
            ASSERT_LE (fastBefore - meter.fastLevelLeft, fastStep + 1.0e-4f);
            ASSERT_LE (slowBefore - meter.slowLevelLeft, slowStep + 1.0e-4f);
        }

        EXPECT_NEAR (meter.fastLevelLeft, meter.minDecibels, 1.0e-3f);
        EXPECT_NEAR (meter.slowLevelLeft, meter.minDecibels, 1.0e-3f);
    }
}

// Each peak gets a fresh meter from useFrameRate, so every case starts from silence.
TEST_F (MeterBallistics, RisesCoverHalfTheDistancePerFrame)
{
    for (const auto& rate : frameRates)
    {
        for (const auto peak : { 0.5f, 0.05f, 0.9f })
        {
            SCOPED_TRACE (juce::String (rate.framesPerSecond) + " fps, peak " + juce::String (peak));
            useFrameRate (rate);

            // First frame from silence: the average takes half the peak.
            frame (peak, 0.0f);
            EXPECT_FLOAT_EQ (meter.averageLeft, peak / 2.0f);
            // For a peak of 0.5, the average is 0.25, which is about -12.04 dB, so the fast level
            // becomes (-12.04 - 60) / 2, about -36.02 dB.
            EXPECT_NEAR (meter.fastLevelLeft, (20.0f * std::log10 (peak / 2.0f) - 60.0f) / 2.0f, 1.0e-4f);

            // A steady peak: the target stands still and each frame halves the distance to it.
            meter.averageLeft = peak;
            // With the average pinned to the peak above, the target stays fixed at the peak in dB,
            // so every frame should exactly halve the remaining distance.
            const auto target = 20.0f * std::log10 (peak);

            // Six frames cut the distance to 1/64, still large enough to measure within the
            // tolerance.
            for (int i = 0; i < 6; ++i)
            {
                const auto distance = target - meter.fastLevelLeft;
                const auto slowDistance = target - meter.slowLevelLeft;
                frame (peak, 0.0f);
                EXPECT_NEAR (target - meter.fastLevelLeft, distance / 2.0f, 1.0e-4f);
                // The slow level also halves its distance on a rise, so only its falls differ from
                // the fast level.
                EXPECT_NEAR (target - meter.slowLevelLeft, slowDistance / 2.0f, 1.0e-4f);
            }
        }
    }
}

TEST_F (MeterBallistics, TheClipMarkFadesOverOneSecondAndEndsAtZero)
{
    for (const auto& rate : frameRates)
    {
        SCOPED_TRACE (rate.framesPerSecond);
        useFrameRate (rate);
        // A 1.5 peak clips the right channel while 0.2 on the left does not.
        frame (0.2f, 1.5f);

        auto previous = meter.clipAlphaRight;
        int framesToZero = 0;

        for (int k = 1; k <= 3 * rate.framesPerSecond; ++k)
        {
            // Cleared each frame so the repaint check is tied to that single frame.
            meter.needsRepaint = false;
            frame (0.2f, 0.2f);
            // The fade must never brighten again.
            ASSERT_LE (meter.clipAlphaRight, previous);

            if (k < rate.framesPerSecond)
            {
                // Within the first second, alpha falls linearly by one frame length each frame; at
                // 60 fps that is about 0.0167 per frame.
                EXPECT_NEAR (meter.clipAlphaRight, 1.0f - static_cast<float> (k) * rate.frameSeconds(), 1.0e-4f) << k;
            }

            if (meter.clipAlphaRight != previous)
            {
                EXPECT_TRUE (meter.needsRepaint) << k;
            }

            // Records the first frame at which the mark is fully gone.
            if (meter.clipAlphaRight == 0.0f && framesToZero == 0)
                framesToZero = k;

            previous = meter.clipAlphaRight;
        }

        // A tolerance of one frame allows for rounding when the frame lengths are summed in float.
        EXPECT_GE (framesToZero, rate.framesPerSecond - 1);
        EXPECT_LE (framesToZero, rate.framesPerSecond + 1);
        EXPECT_EQ (meter.clipAlphaRight, 0.0f);
        EXPECT_EQ (meter.clipAlphaLeft, 0.0f);
        EXPECT_GE (meter.clipTimeRight, 1.0f);
    }
}

TEST_F (MeterBallistics, NoNodeMeansNoChange)
{
    // This meter never gets setNodeCache, so updateLevels has nothing to read, even though the
    // slot holds a clipping peak.
    ZRTMeterBallistics idle { .processorInterface = &rig.services };
    idle.needsRepaint = false;
    node->setMeterValue (Node::INPUT_AMP_LEFT, 1.0f);

    for (int i = 0; i < 10; ++i)
        idle.updateLevels();

    EXPECT_FALSE (idle.needsRepaint);
    // These are the values of a new meter: levels at -60 dB and a clip timer of one second.
    EXPECT_EQ (idle.fastLevelLeft, -60.0f);
    EXPECT_EQ (idle.slowLevelLeft, -60.0f);
    EXPECT_EQ (idle.clipAlphaLeft, 0.0f);
    EXPECT_EQ (idle.clipTimeLeft, 1.0f);
    EXPECT_EQ (idle.averageLeft, 0.0f);
}

TEST_F (MeterBallistics, AMissingKeyReadsAsZeroAndAddsNoEntry)
{
    const auto slotsBefore = node->mMeterValues.size();
    // Only the left key is absent, so the right channel still works as a control case.
    meter.setNodeCache (node, "NO_SUCH_KEY", Node::OUTPUT_AMP_RIGHT);
    node->setMeterValue (Node::OUTPUT_AMP_RIGHT, 1.0f);

    meter.updateLevels();

    EXPECT_EQ (meter.fastLevelLeft, meter.minDecibels);
    EXPECT_EQ (meter.averageLeft, 0.0f);
    EXPECT_EQ (meter.clipAlphaRight, 1.0f);
    // The missing key must be read without inserting a slot, so the node's map keeps its size.
    EXPECT_EQ (node->mMeterValues.size(), slotsBefore);
}

TEST_F (MeterBallistics, UnusablePeaksNeverCorruptTheLevels)
{
    // NaN, negative and negative-infinite peaks must all read as silence.
    for (const auto bad : { std::nanf (""), -1.0f, -INFINITY })
    {
        SCOPED_TRACE (bad);
        // A reset before each value keeps one bad value from hiding the effect of the next.
        meter.resetLevels();
        frame (bad, bad);

        EXPECT_EQ (meter.fastLevelLeft, meter.minDecibels);
        EXPECT_EQ (meter.averageLeft, 0.0f);
        EXPECT_EQ (meter.clipAlphaLeft, 0.0f);
    }

    // Positive infinity counts as a clip and pins the level, but the average must still stay
    // finite.
    frame (INFINITY, 0.0f); // beyond full scale: a clip
    EXPECT_EQ (meter.fastLevelLeft, meter.maxDecibels);
    EXPECT_TRUE (std::isfinite (meter.averageLeft));
}

TEST_F (MeterBallistics, AResetReturnsToSilence)
{
    // Two frames leave levels, averages and the clip mark all different from silence.
    frame (1.0f, 0.5f);
    frame (0.5f, 0.5f);
    meter.needsRepaint = false;

    meter.resetLevels();

    for (const auto level : { meter.fastLevelLeft, meter.fastLevelRight, meter.slowLevelLeft, meter.slowLevelRight })
        EXPECT_EQ (level, meter.minDecibels);
    EXPECT_EQ (meter.clipTimeLeft, 1.0f);
    EXPECT_EQ (meter.clipTimeRight, 1.0f);
    EXPECT_EQ (meter.averageLeft + meter.averageRight + meter.clipAlphaLeft + meter.clipAlphaRight, 0.0f);
    // A reset must ask for a repaint so that the cleared meter is drawn.
    EXPECT_TRUE (meter.needsRepaint);
}

TEST_F (MeterBallistics, FollowsWhatTheEffectNodeMeasures)
{
    constexpr int blockSize = 256;
    // Oversampling is switched off, and sample rate and block size are set before prepareToPlay.
    rig.processor->getProcessorSettings()->setOversamplingStages (0);
    rig.processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    rig.processor->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> loud (2, blockSize);
    loud.clear();
    // The 1.5 sample should clip the left channel; the 0.25 sample on the right should lift the
    // level above the floor without clipping.
    loud.setSample (0, 100, 1.5f); // beyond full scale on the left only
    loud.setSample (1, 100, 0.25f);
    processLikeAWrapper (*rig.processor, loud);

    meter.updateLevels();
    EXPECT_EQ (meter.clipAlphaLeft, 1.0f);
    EXPECT_EQ (meter.fastLevelLeft, meter.maxDecibels);
    EXPECT_EQ (meter.clipAlphaRight, 0.0f);
    EXPECT_GT (meter.fastLevelRight, meter.minDecibels);

    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    processLikeAWrapper (*rig.processor, silence);

    const auto before = meter.fastLevelLeft;
    meter.updateLevels();
    // A silent block should start both the level fall and the clip fade.
    EXPECT_LT (meter.fastLevelLeft, before);
    EXPECT_LT (meter.clipAlphaLeft, 1.0f);

    // Releases what prepareToPlay allocated.
    rig.processor->releaseResources();
}

//==============================================================================
TEST (MeterBallisticsThreads, ReadsThePeaksWhileTheAudioThreadWritesThem)
{
    BindingTestRig rig;
    constexpr int blockSize = 128;
    rig.processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    rig.processor->prepareToPlay (48000.0, blockSize);

    ZRTMeterBallistics meter { .processorInterface = &rig.services };
    meter.setNodeCache (rig.node (3), Node::OUTPUT_AMP_LEFT, Node::OUTPUT_AMP_RIGHT);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    // The audio thread writes the output peaks while the main thread reads them through
    // updateLevels, with no other synchronisation than the two atomics.
    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, blockSize);
                           double phase = 0.0;

                           while (! stop.load())
                           {
                               // A sine wave of amplitude 0.5, advancing 0.05 rad per sample on
                               // both channels; it stays below full scale, so no clip should
                               // appear.
                               for (int i = 0; i < blockSize; ++i, phase += 0.05)
                                   for (int channel = 0; channel < 2; ++channel)
                                       buffer.setSample (channel, i, 0.5f * static_cast<float> (std::sin (phase)));

                               processLikeAWrapper (*rig.processor, buffer);
                               ++blocks;
                           }
                       });

    // Frames until the audio has been measured for a while; the bound is in frames, not time.
    int frames = 0;
    // Runs until 200 blocks are done and the level has risen above -40 dB; the cap of two million
    // frames stops a hang if either never happens.
    for (; frames < 2000000 && (blocks.load() < 200 || meter.fastLevelLeft <= -40.0f); ++frames)
    {
        meter.updateLevels();
        // Checks every frame that a peak read during a write never makes the level non-finite or
        // out of range.
        ASSERT_TRUE (std::isfinite (meter.fastLevelLeft));
        ASSERT_GE (meter.fastLevelLeft, meter.minDecibels);
        ASSERT_LE (meter.fastLevelLeft, meter.maxDecibels);
        std::this_thread::yield();
    }

    // The thread is stopped and joined before releaseResources, so no block is processed on a
    // released processor.
    stop = true;
    audio.join();
    rig.processor->releaseResources();

    EXPECT_GT (meter.fastLevelLeft, -40.0f);
    // The sine peaks at 0.5, so the clip mark must never have lit.
    EXPECT_EQ (meter.clipAlphaLeft, 0.0f);
}
} // namespace pellix::test

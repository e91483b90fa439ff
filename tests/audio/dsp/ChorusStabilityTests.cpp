#include "audio/dsp/ZRTChorusVoiceLaw.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{
/** 24 voices at the highest feedback, full modulation, 10,000 blocks of full-scale noise at every
    rate, in both modes: the output stays finite, below 1000, and does not grow (the peak of the
    last 2,000 blocks is within twice that of blocks 2,000 to 4,000). */
TEST (ChorusStability, LoudNoiseAtMaximumFeedbackStaysBounded)
{
    constexpr int blockSize = 512;
    constexpr int blocks = 10000;
    const auto noise = pellix::test::makeNoise (2, blockSize * 16, 77u, 1.0f);

    for (bool smooth : { true, false })
        for (float rate : { 44100.0f, 48000.0f, 88200.0f, 96000.0f, 176400.0f, 192000.0f })
        {
            auto engine = std::make_unique<ZRTPellix>();
            engine->prepareToPlay (rate, (float) blockSize);

            ZRTChorusLawInputs in;
            in.voiceCountOption = 5;
            in.smoothModeActive = smooth;
            in.feedback = 0.99f;
            in.modDepth = 1.0f;
            in.modRandomize = 1.0f;
            in.lfoRateHz = 20.0f;
            in.width = 1.0f;
            ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

            juce::AudioBuffer<float> work (2, blockSize);
            float earlyPeak = 0.0f, latePeak = 0.0f, peak = 0.0f;
            bool finite = true;

            for (int b = 0; b < blocks && finite; ++b)
            {
                // Sweep the delay time too, so the lines are read at every distance.
                in.timeNorm = 0.5f + 0.5f * std::sin ((float) b * 0.01f);
                for (int c = 0; c < 2; ++c)
                    work.copyFrom (c, 0, noise, c, (b % 16) * blockSize, blockSize);

                ZRTChorusVoiceLaw::apply (*engine, in, false, blockSize);
                engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), blockSize);

                finite = pellix::test::allFinite (work);
                const auto blockPeak = pellix::test::peakOf (work);
                peak = std::max (peak, blockPeak);
                if (b >= 2000 && b < 4000)
                    earlyPeak = std::max (earlyPeak, blockPeak);
                if (b >= blocks - 2000)
                    latePeak = std::max (latePeak, blockPeak);
            }

            const auto label = ::testing::Message() << (smooth ? "smooth" : "main-line") << " at " << rate;
            ASSERT_TRUE (finite) << label;
            EXPECT_LT (peak, 1000.0f) << label;
            EXPECT_LE (latePeak, 2.0f * earlyPeak) << label;
            EXPECT_GT (peak, 0.1f) << label;
        }
}

/** Out-of-range settings from automation or modulation (feedback beyond 1, negative time) are
    limited by the law, so the engine cannot run away. */
TEST (ChorusStability, OutOfRangeSettingsAreLimited)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->prepareToPlay (48000.0f, 256.0f);
    ZRTChorusLawInputs in;
    in.voiceCountOption = 5;
    in.smoothModeActive = false;
    in.feedback = 5.0f;
    in.timeNorm = -2.0f;
    in.modDepth = 3.0f;
    in.width = -4.0f;
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

    const auto noise = pellix::test::makeNoise (2, 256, 3u, 1.0f);
    juce::AudioBuffer<float> work (2, 256);
    float peak = 0.0f;
    for (int b = 0; b < 2000; ++b)
    {
        work.makeCopyOf (noise, true);
        ZRTChorusVoiceLaw::apply (*engine, in, false, 256);
        engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), 256);
        ASSERT_TRUE (pellix::test::allFinite (work)) << b;
        peak = std::max (peak, pellix::test::peakOf (work));
    }
    EXPECT_LT (peak, 1000.0f);
}
} // namespace

// The block road through the whole processor with the pass-through graph: latency against a
// measured impulse, the bypass path, odd and over-long blocks at every rate, input routing,
// transport bookkeeping and the usage report.
#include "ProcessorTestHost.h"

#include "services/ZRTAnalyticsManager.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

namespace
{
using namespace pellix::test;

// Sample 300 of both channels, so a delayed impulse still lands inside the rendered signal.
constexpr int impulsePosition = 300;

juce::AudioBuffer<float> impulseSignal (int length)
{
    return makeImpulse (2, length, impulsePosition);
}

struct LatencyRate
{
    double rate;
    int blockSize;
};

class ProcessorLatency : public ::testing::TestWithParam<LatencyRate> {};

// For every oversampling factor and internal block size: the reported latency is where the
// impulse comes out, and a host bypass delays it by exactly the same amount.
TEST_P (ProcessorLatency, ReportedLatencyIsTheMeasuredDelayAndBypassMatches)
{
    // The processor is prepared once per rate; the stage count and block-size index are then
    // changed on the live processor.
    const auto [rate, blockSize] = GetParam();
    auto processor = makePreparedProcessor (rate, blockSize);

    for (int stages = 0; stages <= 2; ++stages)
    {
        for (int index = 0; index <= 5; ++index)
        {
            SCOPED_TRACE ("stages " + std::to_string (stages) + ", block-size index " + std::to_string (index));
            processor->getProcessorSettings()->setOversamplingStages (stages);
            processor->getProcessorSettings()->setInternalBlockSizeIndex (index);
            // Settings changes take effect only through message-thread work, so this call must
            // come before the active stages are asserted.
            processor->performMessageThreadWork();

            ASSERT_EQ (processor->getActiveOversamplingStages(), stages);
            // Example: at 48000 Hz with 33-sample host blocks and 2 stages, the graph block is at
            // most 33 * 4 = 132, whatever the settings size is at 192000 Hz.
            const int expectedGraphBlock = juce::jmin (ZRTProcessorSettings::getInternalBlockSize (index, rate * (1 << stages)),
                                                       blockSize * (1 << stages));
            EXPECT_EQ (processor->getGraphBlockSize(), expectedGraphBlock);

            const int latency = processor->getLatencySamples();
            EXPECT_EQ (latency, processor->getProcessingLatency());
            if (stages == 0)
            {
                EXPECT_EQ (latency, 0);
            }

            // The length 4 * blockSize + latency + 600 keeps the expected peak at 300 + latency
            // well inside the buffer.
            const auto processed = renderInBlocks (*processor, impulseSignal (4 * blockSize + latency + 600), blockSize);
            for (int channel = 0; channel < 2; ++channel)
                EXPECT_EQ (indexOfPeak (processed, channel), impulsePosition + latency);

            const auto bypassed = renderInBlocks (*processor, impulseSignal (4 * blockSize + latency + 600), blockSize, true);
            for (int channel = 0; channel < 2; ++channel)
            {
                EXPECT_EQ (indexOfPeak (bypassed, channel), impulsePosition + latency);
                // The bypass path must delay the impulse without scaling it, so the peak is
                // exactly 1.0.
                EXPECT_FLOAT_EQ (bypassed.getSample (channel, impulsePosition + latency), 1.0f);
            }
        }
    }
}

// The 33-sample case gives host blocks that are odd and not a power of two.
INSTANTIATE_TEST_SUITE_P (Rates, ProcessorLatency,
                          ::testing::Values (LatencyRate { 44100.0, 512 }, LatencyRate { 96000.0, 256 },
                                             LatencyRate { 48000.0, 33 }));

//==============================================================================
struct BlockCase
{
    double rate;
    int stages;
};

class ProcessorBlocks : public ::testing::TestWithParam<BlockCase> {};

// Cutting the same signal into blocks of 1, 17, 64, 512 and 4096 frames (the last longer than
// prepared) gives the same output as blocks of the prepared size.
TEST_P (ProcessorBlocks, OutputDoesNotDependOnHowTheHostCutsTheBlocks)
{
    const auto [rate, stages] = GetParam();
    const int prepared = 512;
    // 12411 samples is a multiple of none of the block sizes, so every run ends on a partial
    // block.
    const auto input = makeNoise (2, 3 * 4096 + 123, 7, 0.5f);

    auto reference = makePreparedProcessor (rate, prepared, stages);
    const auto expected = renderInBlocks (*reference, input, prepared);
    ASSERT_TRUE (allFinite (expected));

    // With no oversampling the pass-through must give back the input exactly, not just within
    // tolerance.
    if (stages == 0)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_EQ (expected.getSample (channel, i), input.getSample (channel, i));
    }

    // 4096 is eight times the prepared 512, so the processor has to split each over-long host
    // block itself.
    for (int blockSize : { 1, 17, 64, 4096 })
    {
        SCOPED_TRACE ("block of " + std::to_string (blockSize));
        auto processor = makePreparedProcessor (rate, prepared, stages);
        const auto output = renderInBlocks (*processor, input, blockSize);

        ASSERT_TRUE (allFinite (output));
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < input.getNumSamples(); ++i)
                ASSERT_NEAR (output.getSample (channel, i), expected.getSample (channel, i), 1.0e-6f) << "sample " << i;
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, ProcessorBlocks,
                          ::testing::Values (BlockCase { 44100.0, 0 }, BlockCase { 48000.0, 0 }, BlockCase { 96000.0, 0 },
                                             BlockCase { 192000.0, 0 }, BlockCase { 44100.0, 1 }, BlockCase { 48000.0, 2 },
                                             BlockCase { 96000.0, 1 }, BlockCase { 192000.0, 2 }));

// With oversampling the pass-through graph still returns the signal, delayed by the latency.
TEST (ProcessorOversampledSignal, LowSineReturnsDelayedByTheLatency)
{
    for (int stages : { 1, 2 })
    {
        auto processor = makePreparedProcessor (48000.0, 256, stages);
        const int latency = processor->getProcessingLatency();
        const auto input = makeSine (2, 8192, 440.0, 48000.0, 0.5f);
        const auto output = renderInBlocks (*processor, input, 256);

        // Comparison starts at sample 2048 to skip the start of the signal. Each output sample is
        // checked against the input sample `latency` earlier, within 2e-3.
        for (int i = 2048; i < 8192; ++i)
            ASSERT_NEAR (output.getSample (0, i), input.getSample (0, i - latency), 2.0e-3f) << "stages " << stages;
    }
}

//==============================================================================
TEST (ProcessorInput, MonoInputFeedsBothChannelsAndBypassCopiesIt)
{
    auto processor = std::make_unique<PellixAudioProcessor>();
    auto layout = processor->getBusesLayout();
    // Only the input bus becomes mono; the output stays stereo.
    layout.inputBuses.getReference (0) = juce::AudioChannelSet::mono();
    ASSERT_TRUE (processor->setBusesLayout (layout));
    ASSERT_EQ (processor->getTotalNumInputChannels(), 1);
    // A dry mix, as makePreparedProcessor sets it: the effect node passes the input through.
    processor->getParameterManagerInterface()->getParameterForID (ZRTParameters::DryWet)->setValue (0.0f);
    processor->prepareToPlay (44100.0, 128);

    auto input = makeNoise (1, 1024, 3, 0.5f);
    const auto output = renderInBlocks (*processor, input, 128);
    for (int i = 0; i < 1024; ++i)
    {
        // Both output channels must carry the one input channel exactly.
        ASSERT_EQ (output.getSample (0, i), input.getSample (0, i));
        ASSERT_EQ (output.getSample (1, i), input.getSample (0, i));
    }

    const auto bypassed = renderInBlocks (*processor, input, 128, true);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ (bypassed.getSample (1, i), bypassed.getSample (0, i));
    // A bypassed mono input must still reach channel 1, not leave it silent.
    EXPECT_GT (bypassed.getMagnitude (1, 0, 1024), 0.0f);
}

TEST (ProcessorInput, RefusedLayoutsLeaveTheProcessorStereo)
{
    PellixAudioProcessor processor;
    auto layout = processor.getBusesLayout();
    // A mono output bus is refused, and the input bus must also stay stereo.
    layout.outputBuses.getReference (0) = juce::AudioChannelSet::mono();
    EXPECT_FALSE (processor.setBusesLayout (layout));
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
}

// The first bypassed block after processing starts from a silent ring.
TEST (ProcessorBypass, FirstBypassedBlockAfterProcessingStartsFromSilence)
{
    auto processor = makePreparedProcessor (44100.0, 64, 1);
    const int latency = processor->getProcessingLatency();
    ASSERT_GT (latency, 0);

    // Only the first latency samples of the next bypassed render are checked. They would hold
    // earlier noise if the bypass ring kept its old contents across the processing block.
    renderInBlocks (*processor, makeNoise (2, 64 * 8, 1, 0.9f), 64, true); // fills the ring
    renderInBlocks (*processor, makeNoise (2, 64, 2, 0.9f), 64);            // processing in between

    juce::AudioBuffer<float> silence (2, latency);
    silence.clear();
    const auto out = renderInBlocks (*processor, silence, latency, true);
    EXPECT_EQ (out.getMagnitude (0, latency), 0.0f);
}

//==============================================================================
TEST (ProcessorTransport, TempoAndTimelineSkipFollowThePlayHead)
{
    auto processor = makePreparedProcessor (48000.0, 256);
    ScriptedPlayHead head;
    processor->setPlayHead (&head);
    juce::AudioBuffer<float> block (2, 256);

    // Before any play head has reported, the last tempo is 120.
    EXPECT_EQ (processor->getLastBPM(), 120.0f);

    head.mInfo.setIsPlaying (true);
    head.mInfo.setBpm (97.0);
    head.mInfo.setTimeInSamples (0);
    processLikeAWrapper (*processor, block);
    EXPECT_EQ (processor->getLastBPM(), 97.0f);
    EXPECT_FALSE (processor->didTimelineJustSkip());

    struct Step
    {
        juce::int64 position;
        bool skips;
    };
    // Contiguous playback, a jump, contiguous again, a small wobble within one block, a jump back,
    // a negative position (never a jump).
    const Step steps[] = { { 256, false }, { 512, false }, { 48000, true }, { 48256, false }, { 48300, false },
                           { 1000, true }, { 1256, false }, { -5000, false } };

    for (const auto& step : steps)
    {
        head.mInfo.setTimeInSamples (step.position);
        processLikeAWrapper (*processor, block);
        EXPECT_EQ (processor->didTimelineJustSkip(), step.skips) << "position " << step.position;
    }

    // Without a play head nothing changes.
    processor->setPlayHead (nullptr);
    processLikeAWrapper (*processor, block);
    EXPECT_EQ (processor->getLastBPM(), 97.0f);
    EXPECT_FALSE (processor->didTimelineJustSkip());
}

TEST (ProcessorUsage, OnlyAudibleBlocksAreReportedWithTheirLength)
{
    auto processor = makePreparedProcessor (48000.0, 480);
    // dynamic_cast turns a manager of another type into nullptr, which stops the test.
    auto* analytics = dynamic_cast<ZRTAnalyticsManager*> (processor->getAnalyticsManagerInterface());
    ASSERT_NE (analytics, nullptr);

    // The totals live in the session funnel, which the first audible block starts.
    const auto audibleSeconds = [analytics]
    {
        const auto funnel = analytics->getRunningFunnel();
        return funnel == nullptr ? 0.0
                                 : static_cast<double> (funnel->getAudioNanoseconds (ZRTNewSessionFunnel::AudioContext::EditorClosed)) / 1.0e9;
    };

    juce::AudioBuffer<float> silence (2, 480);
    silence.clear();
    // A fully silent block must not start the funnel, so the total stays 0.
    renderInBlocks (*processor, silence, 480);
    processor->performMessageThreadWork();
    EXPECT_EQ (audibleSeconds(), 0.0);

    juce::AudioBuffer<float> single (2, 480 * 3);
    single.clear();
    // Sample 500 lies in the second block (480 to 959). Only that one 480-sample block is audible:
    // 480 / 48000 = 0.01 seconds, even though the buffer holds three blocks.
    single.setSample (1, 500, 0.25f); // one sample in the second block only
    renderInBlocks (*processor, single, 480);
    processor->performMessageThreadWork();
    EXPECT_NEAR (audibleSeconds(), 0.01, 1.0e-6);
}

//==============================================================================
// Steady processing, bypass toggles and transport changes allocate nothing on the audio thread.
TEST (ProcessorAllocations, SteadyProcessingAndBypassTogglesAllocateNothing)
{
#if defined(PELLIX_SANITIZED_BUILD)
    // Under sanitizers the test skips, since allocation counting is off there.
    GTEST_SKIP() << "allocation counting is off under sanitizers";
#endif
    for (int stages : { 0, 1, 2 })
    {
        auto processor = makePreparedProcessor (44100.0, 512, stages);
        ScriptedPlayHead head;
        head.mInfo.setIsPlaying (true);
        head.mInfo.setBpm (120.0);
        processor->setPlayHead (&head);
        auto input = makeNoise (2, 512, 9, 0.5f);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;

        // Warm up once (first block after preparation).
        block.makeCopyOf (input, true);
        // The warm-up block runs outside the counter, so allocations from the first block after
        // preparation are not counted.
        processLikeAWrapper (*processor, block);

        AllocationCounter counter;
        for (int i = 0; i < 200; ++i)
        {
            block.makeCopyOf (input, true);
            // Every 50th block the position jumps to 1000000, giving a timeline skip inside the
            // counted run.
            head.mInfo.setTimeInSamples (i % 50 == 0 ? 1000000 : i * 512); // jumps now and then
            head.mInfo.setIsPlaying (i % 70 != 0);
            // Bypass is on for blocks where i % 7 == 3, giving repeated toggles between processing
            // and bypass.
            processLikeAWrapper (*processor, block, i % 7 == 3);
        }
        EXPECT_EQ (counter.count(), 0u) << "stages " << stages;
    }
}
} // namespace

// The audio thread allocates nothing in the effect node: steady processing, parameter automation,
// property changes, transport changes and bypass toggles, counted with a replaced operator new and
// malloc (JUCE's buffers allocate through malloc).
#include "PellixNodeTestsSupport.h"

#include "audio/graph/MallocCounter.h"
#include "parameters/ZRTParameters.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

// The graph tests' malloc counter, compiled into this test binary too.
#include "../graph/MallocCounter.cpp"

using namespace pellix::test;
namespace Ids = ZRTPellixNodeInfo;

namespace
{
struct CountedBlock
{
    std::size_t operator() (juce::AudioProcessor& processor, juce::AudioBuffer<float>& block, bool bypassed)
    {
        AllocationCounter counter;
        MallocCounter mallocCounter;
        processLikeAWrapper (processor, block, bypassed);
        return counter.count() + mallocCounter.count();
    }
};

bool countingIsAvailable()
{
#if defined(PELLIX_SANITIZED_BUILD)
    return false;
#else
    return MallocCounter::isAvailable();
#endif
}

struct AllocationCase
{
    double sampleRate;
    int blockSize;
    int stages;
};

class PellixNodeAllocations : public ::testing::TestWithParam<AllocationCase> {};
} // namespace

// One thread plays host and editor in turn: between blocks it automates every parameter, switches
// properties, moves the transport, bypasses the node and the plug-in; only the blocks are counted.
TEST_P (PellixNodeAllocations, NoneInSteadyProcessingAutomationAndBypass)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "allocation counting is off under sanitizers";

    const auto [rate, blockSize, stages] = GetParam();
    PellixNodeRig rig (rate, blockSize, stages);
    auto& processor = rig.processor();
    auto& graph = *processor.getAudioGraphManager();
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
    rig.setProperty (Ids::OutputLimiterModePropertyIdentifier, 1);

    ScriptedPlayHead head;
    head.mInfo.setIsPlaying (true);
    head.mInfo.setBpm (120.0);
    processor.setPlayHead (&head);

    const auto input = makeNoise (2, blockSize, 9, 0.5f);
    juce::AudioBuffer<float> block (2, blockSize);
    CountedBlock process;

    block.makeCopyOf (input, true);
    process (processor, block, false); // the first block after preparation

    std::size_t allocations = 0;
    juce::int64 time = 0;

    for (int i = 0; i < 300; ++i)
    {
        rig.parameter (i % ZRTParameters::NumParameters).setValue ((float) (i % 17) / 17.0f);

        if (i % 40 == 5)
            rig.setProperty (Ids::VoiceCountOptionPropertyIdentifier, (i / 40) % 6);
        if (i % 30 == 7)
            rig.setProperty (Ids::SmoothModeActivePropertyIdentifier, (i / 30) % 2 == 0);
        if (i % 25 == 3)
            rig.setProperty (Ids::CrossoverModeActivePropertyIdentifier, (i / 25) % 2 == 0);
        if (i % 35 == 11)
            rig.setProperty (Ids::OutputLimiterModePropertyIdentifier, (i / 35) % 3);
        if (i % 45 == 13)
            rig.setProperty (Ids::ModRateCurrentMappingPropertyIdentifier, (i / 45) % 2);
        if (i % 50 == 20)
            graph.setNodeBypassed (ZRTPellixNode::nodeID, (i / 50) % 2 == 0);

        head.mInfo.setIsPlaying (i % 70 < 60);
        time = (i % 90 == 0) ? time + 1000000 : time + blockSize; // jumps now and then
        head.mInfo.setTimeInSamples (time);

        block.makeCopyOf (input, true);
        allocations += process (processor, block, i % 60 == 33);
        ASSERT_TRUE (allFinite (block)) << "block " << i;
    }

    processor.setPlayHead (nullptr);
    EXPECT_EQ (allocations, 0u);
}

INSTANTIATE_TEST_SUITE_P (RatesAndFactors, PellixNodeAllocations,
                          ::testing::Values (AllocationCase { 44100.0, 512, 0 }, AllocationCase { 48000.0, 32, 0 },
                                             AllocationCase { 96000.0, 256, 2 }, AllocationCase { 48000.0, 1000, 1 }),
                          [] (const auto& info)
                          {
                              return std::to_string ((int) info.param.sampleRate) + "Hz_" + std::to_string (info.param.blockSize)
                                     + "_stages" + std::to_string (info.param.stages);
                          });

// Un-bypassing prepares the node again (under the graph node's lock, which the audio thread
// only tries): with the engine kept, that preparation allocates nothing at all.
TEST (PellixNodeAllocations, PreparingForUnbypassAllocatesNothing)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "allocation counting is off under sanitizers";

    PellixNodeRig rig (48000.0, 512);
    auto& graph = *rig.processor().getAudioGraphManager();
    rig.render (makeNoise (2, 2048, 1, 0.5f));

    for (int i = 0; i < 3; ++i)
    {
        graph.setNodeBypassed (ZRTPellixNode::nodeID, true);
        ASSERT_FALSE (rig.node().isNodePrepared());

        {
            AllocationCounter counter;
            MallocCounter mallocCounter;
            graph.prepareNode (ZRTPellixNode::nodeID); // what un-bypassing runs under the node's lock
            EXPECT_EQ (counter.count() + mallocCounter.count(), 0u) << "round " << i;
        }

        ASSERT_TRUE (rig.node().isNodePrepared());
        graph.setNodeBypassed (ZRTPellixNode::nodeID, false);
        rig.render (makeNoise (2, 1024, 2, 0.5f));
    }
}

// A real audio thread processes while the message thread automates, switches properties and
// bypasses the node: the audio thread never allocates.
TEST (PellixNodeAllocations, NoneOnARealAudioThreadWhileTheMessageThreadChangesEverything)
{
    if (! countingIsAvailable())
        GTEST_SKIP() << "allocation counting is off under sanitizers";

    PellixNodeRig rig (48000.0, 256);
    auto& processor = rig.processor();
    auto& graph = *processor.getAudioGraphManager();
    rig.render (makeNoise (2, 1024, 1, 0.5f));

    std::atomic<bool> running { true };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };

    std::thread audio ([&]
                       {
                           const auto input = makeNoise (2, 256, 4, 0.5f);
                           juce::AudioBuffer<float> block (2, 256);
                           CountedBlock process;

                           while (running.load())
                           {
                               block.makeCopyOf (input, true);
                               allocations += process (processor, block, false);
                               finite = finite.load() && allFinite (block);
                               ++blocks;
                               std::this_thread::yield();
                           }
                       });

    for (int i = 0; i < 200; ++i)
    {
        rig.parameter (i % ZRTParameters::NumParameters).setValue ((float) (i % 11) / 11.0f);
        rig.setProperty (Ids::VoiceCountOptionPropertyIdentifier, i % 6);
        rig.setProperty (Ids::FilterBypassPropertyIdentifier, i % 3 == 0);
        rig.setProperty (Ids::SmoothModeActivePropertyIdentifier, i % 4 < 2);
        rig.setProperty (Ids::ModRateCurrentMappingPropertyIdentifier, (i / 7) % 2);

        if (i % 20 == 0)
            graph.setNodeBypassed (ZRTPellixNode::nodeID, (i / 20) % 2 == 0);

        pumpMessagesFor (1);
    }

    graph.setNodeBypassed (ZRTPellixNode::nodeID, false);
    const auto before = blocks.load();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return blocks.load() > before + 20; }, 30000));
    running = false;
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_TRUE (finite.load());
}

#include "GraphTestProcessors.h"
#include "MallocCounter.h"

#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "presets/ZRTPresetLoadScopes.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace pellix::test;

namespace
{
/** The default graph with the eleven parameters bound and a session tree, prepared like the
    processor prepares it. */
struct RunningGraph
{
    explicit RunningGraph (int blockSize)
    {
        host.setRateAndBufferSizeDetails (44100.0, blockSize);
        fixture.harness.setProcessor (&host);
        fixture.harness.setSessionInfo (&session);

        std::map<juce::String, ZRTNodeHandler_Parameters::ZRTModIdentifierCache> cache;

        for (int i = 0; i < ZRTParameters::NumParameters; ++i)
        {
            parameters.push_back (std::make_unique<ZRTParameter> (&fixture.harness, i, ZRTParameters::getParameterInfo (i)));
            fixture.effectNode->mParameterHandler->setParameterPointer (i, parameters.back().get(), cache);
        }

        // A dry mix: the effect node then passes its input through exactly.
        parameters[ZRTParameters::DryWet]->setValue (0.0f);
        fixture.graph->prepareToPlay (44100.0, blockSize);
    }

    ~RunningGraph()
    {
        fixture.harness.setSessionInfo (nullptr);
        fixture.harness.setProcessor (nullptr);
    }

    GraphTestProcessor host { {} };
    DefaultGraph fixture;
    ZRTSessionInfo session { &fixture.harness };
    std::vector<std::unique_ptr<ZRTParameter>> parameters;
};

/** A stand-in for the host's audio thread: processes realtime blocks of a fixed sine until
    stopped and checks that every output sample is either the input (passed through) or zero
    (a node skipped while another thread prepares it). */
class AudioThread
{
public:
    AudioThread (ZRTAudioGraphManager& graph, int blockSize) : mGraph (graph), mBlockSize (blockSize)
    {
        mThread = std::thread ([this] { run(); });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        mShouldStop.store (true);

        if (mThread.joinable())
            mThread.join();
    }

    int getBlocks() const noexcept { return mBlocks.load(); }
    int getBadSamples() const noexcept { return mBadSamples.load(); }
    int getSilentBlocks() const noexcept { return mSilentBlocks.load(); }

private:
    void run()
    {
        const auto input = makeSine (2, mBlockSize, 440.0, 44100.0, 0.5f);
        juce::AudioBuffer<float> buffer (2, mBlockSize);
        juce::MidiBuffer midi;

        while (! mShouldStop.load())
        {
            buffer.makeCopyOf (input, true);
            midi.clear();
            mGraph.processBlock (buffer, midi);

            if (buffer.getMagnitude (0, mBlockSize) == 0.0f)
                mSilentBlocks.fetch_add (1);

            for (int c = 0; c < 2; ++c)
            {
                for (int i = 0; i < mBlockSize; ++i)
                {
                    const auto out = buffer.getSample (c, i);

                    // Passed through: the dry mix at the default gains, whose mapped 0 dB is off
                    // by a few millionths of a decibel.
                    if (! std::isfinite (out) || (out != 0.0f && std::abs (out - input.getSample (c, i)) > 1.0e-6f))
                        mBadSamples.fetch_add (1);
                }
            }

            mBlocks.fetch_add (1);
            std::this_thread::yield();
        }
    }

    ZRTAudioGraphManager& mGraph;
    const int mBlockSize;
    std::atomic<bool> mShouldStop { false };
    std::atomic<int> mBlocks { 0 };
    std::atomic<int> mBadSamples { 0 };
    std::atomic<int> mSilentBlocks { 0 };
    std::thread mThread;
};
} // namespace

//==============================================================================
// The editor and the managers look nodes up on the message thread all the time: that must never
// cost a running block its turn (a realtime block that cannot have the graph is silent).
TEST (GraphThreads, LookingNodesUpNeverSilencesABlock)
{
    RunningGraph running (32);
    auto& graph = *running.fixture.graph;
    AudioThread audio (graph, 32);

    int found = 0;
    while (audio.getBlocks() < 3000)
    {
        found += graph.getNodeProcessor (ZRTPellixNode::nodeID) != nullptr ? 1 : 0;
        found += graph.getNumNodes() > 0 ? 1 : 0;
        found += graph.hasValidPreparedSettings() ? 1 : 0;
    }

    audio.stop();
    EXPECT_GT (found, 0);
    EXPECT_EQ (audio.getBadSamples(), 0);
    EXPECT_EQ (audio.getSilentBlocks(), 0);
}

//==============================================================================
// The host's thread restores state (connections tree, bypass) while the message thread
// bypasses and rebuilds and the audio thread keeps processing: no block sees a half-built graph
// and the audio thread never waits for a preparation.
TEST (GraphThreads, StateApplicationRebuildsAndAudioNeverRace)
{
    constexpr int blockSize = 128;
    RunningGraph running (blockSize);
    auto& graph = *running.fixture.graph;
    const auto tree = graph.getConnectionsValueTree ("Connections");

    AudioThread audio (graph, blockSize);
    std::atomic<bool> restoring { true };

    std::thread host ([&]
                      {
                          for (int i = 0; i < 150; ++i)
                          {
                              graph.setRebuildGraphOnChange (false);
                              graph.setConnectionsValueTree (tree);
                              graph.setRebuildGraphOnChange (true);
                              graph.resetGraph();
                          }

                          restoring.store (false);
                      });

    int round = 0;

    while (restoring.load() || round < 50)
    {
        graph.setNodeBypassed (3, (round % 2) == 0);
        graph.rebuildGraph();
        running.parameters[ZRTParameters::ModDepth]->setValue (static_cast<float> (round % 10) / 10.0f); // wet path only
        pumpMessagesFor (1);
        ++round;
    }

    host.join();
    graph.setNodeBypassed (3, false);

    // The node, released while bypassed, asks from its next block to be prepared on this thread.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return running.fixture.effectNode->isNodePrepared(); }, 30000))
        << "the node was never prepared again";
    const auto blocksBefore = audio.getBlocks();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return audio.getBlocks() > blocksBefore + 10; }, 30000));
    audio.stop();

    EXPECT_EQ (audio.getBadSamples(), 0);
    EXPECT_EQ (graph.getRebuildGate(), 0);
    EXPECT_EQ (graph.getConnections().size(), 4u);
    EXPECT_TRUE (running.fixture.effectNode->isNodePrepared());

    // After the storm the graph is whole again: audio passes through unchanged.
    auto buffer = makeNoise (2, blockSize, 77);
    const auto input = buffer;
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);
    EXPECT_NEAR (buffer.getSample (0, 17), input.getSample (0, 17), 1.0e-6f);
}

// Preset loads copy node state on the message thread while the audio thread reads the node's
// cached properties and parameters.
TEST (NodeStateThreads, CopyingStateWhileProcessing)
{
    constexpr int blockSize = 64;
    RunningGraph running (blockSize);
    auto& graph = *running.fixture.graph;
    auto* node = running.fixture.effectNode;
    running.session.setPropertyLocked (3, "OutputLimiterMode", true);

    AudioThread audio (graph, blockSize);

    for (int i = 0; i < 300; ++i)
    {
        juce::ValueTree preset ("ZRTPellixNode_Main");
        preset.setProperty ("VoiceCountOption", i % 6, nullptr);
        preset.setProperty ("FilterBypass", (i % 2) == 0, nullptr);
        preset.setProperty ("OutputLimiterMode", 2, nullptr);
        preset.setProperty ("ModRateCurrentMapping", i % 2, nullptr);

        {
            const QuorvelAudio::ZRTNodeLock::ScopedLockType lock (node->getProcessingLock());
            node->copyValueTree (preset, false);
        }

        node->stateInformationUpdated (true);
        running.parameters[ZRTParameters::ModRate]->setValue (static_cast<float> (i % 7) / 7.0f);

        if (i % 20 == 0)
            pumpMessagesFor (1);
    }

    const auto blocksBefore = audio.getBlocks();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return audio.getBlocks() > blocksBefore + 10; }, 30000));
    audio.stop();

    EXPECT_EQ (audio.getBadSamples(), 0);
    EXPECT_EQ (node->getLiveProperties().voiceCountOption.load(), 299 % 6);
    EXPECT_EQ (node->getLiveProperties().outputLimiterMode.load(), 0) << "the locked property kept its value";
    EXPECT_EQ (running.parameters[ZRTParameters::ModRate]->getActiveMappingIndex(), 1);
}

// Preset loads suspend the node while they replace its state, and mapping switches change a
// parameter under the node's processing lock, while the audio thread keeps running blocks: once
// the suspension is in place not a single chunk runs (each would push a scope value) until it
// ends, and the blocks meanwhile are silent.
TEST (NodeSuspensionThreads, NoChunkRunsWhileTheNodeIsSuspended)
{
    constexpr int blockSize = 32;
    RunningGraph running (blockSize);
    auto& graph = *running.fixture.graph;
    auto* node = running.fixture.effectNode;
    auto& lane = node->mScopeLanes[0];
    AudioThread audio (graph, blockSize);

    const auto waitForBlocks = [&] (int count)
    {
        const auto target = audio.getBlocks() + count;
        return pumpMessagesUntil ([&] { return audio.getBlocks() >= target; }, 30000);
    };

    int chunksWhileSuspended = 0;

    for (int round = 0; round < 300; ++round)
    {
        {
            const ZRTScopedNodeSuspension suspension (*node);
            float value = 0.0f;

            while (lane.pop (value)) {}

            node->mNodeState.setProperty ("ModRateCurrentMapping", round % 2, nullptr);
            ASSERT_TRUE (waitForBlocks (2));
            chunksWhileSuspended += lane.getNumReadable();
        }

        ASSERT_TRUE (waitForBlocks (1));
    }

    audio.stop();
    EXPECT_EQ (chunksWhileSuspended, 0);
    EXPECT_FALSE (node->isSuspended());
    EXPECT_EQ (audio.getBadSamples(), 0);
    EXPECT_GT (audio.getSilentBlocks(), 0);
    EXPECT_EQ (running.parameters[ZRTParameters::ModRate]->getActiveMappingIndex(), 1);
}

// One writer (the audio thread) and one reader (the editor): the reader sees values in the
// order written, never a value twice or out of order, and drops only the oldest ones.
TEST (CircularBufferThreads, ReaderSeesValuesInOrderWhileTheWriterLapsIt)
{
    ZRTCircularBuffer fifo (64);
    constexpr int numValues = 200000;
    std::atomic<bool> writing { true };

    std::thread writer ([&]
                        {
                            for (int i = 0; i < numValues; ++i)
                                fifo.push (static_cast<float> (i));

                            writing.store (false);
                        });

    float last = -1.0f;
    int popped = 0;
    bool ordered = true;
    float value = 0.0f;

    while (writing.load() || fifo.getNumReadable() > 0)
    {
        if (fifo.pop (value))
        {
            ordered = ordered && value > last && value < static_cast<float> (numValues) && value == std::floor (value);
            last = value;
            ++popped;
        }
    }

    writer.join();

    EXPECT_TRUE (ordered);
    EXPECT_GT (popped, 0);
    EXPECT_EQ (last, static_cast<float> (numValues - 1));
    EXPECT_EQ (fifo.getNumReadable(), 0);
}

// The editor may read while the node is prepared again at a higher rate (the FIFO grows).
TEST (CircularBufferThreads, ReaderKeepsReadingWhileTheFifoIsPreparedAgain)
{
    ZRTCircularBuffer fifo (16);
    std::atomic<bool> running { true };
    std::atomic<int> reads { 0 };

    std::thread reader ([&]
                        {
                            float value = 0.0f;

                            while (running.load())
                            {
                                if (fifo.pop (value))
                                    reads.fetch_add (1);

                                (void) fifo.getNumReadable();
                            }
                        });

    for (int round = 1; round <= 200; ++round)
    {
        fifo.prepare (16 * (1 + round % 7));

        for (int i = 0; i < 40; ++i)
            fifo.push (static_cast<float> (i));
    }

    running.store (false);
    reader.join();
    SUCCEED() << reads.load() << " values read";
}

//==============================================================================
TEST (GraphAllocation, SteadyProcessingAutomationAndBypassAllocateNothing)
{
#if defined(PELLIX_SANITIZED_BUILD)
    GTEST_SKIP() << "the allocation counter is not available under sanitizers";
#else
    constexpr int blockSize = 512;
    RunningGraph running (blockSize);
    auto& graph = *running.fixture.graph;

    auto buffer = makeNoise (2, 3 * blockSize + 7, 5);
    juce::MidiBuffer midi;
    midi.ensureSize (1024);

    auto processOne = [&] (int numSamples)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, numSamples);
        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
        AllocationCounter counter;
        MallocCounter mallocCounter;
        graph.processBlock (block, midi);
        return counter.count() + mallocCounter.count();
    };

    // Warm up: the first chunk after construction initialises parameters.
    processOne (blockSize);
    processOne (3 * blockSize + 7);

    std::size_t allocations = 0;

    for (int i = 0; i < 200; ++i)
    {
        if (i % 25 == 0)
            graph.setNodeBypassed (3, (i / 25) % 2 == 1);

        running.parameters[static_cast<size_t> (i % ZRTParameters::NumParameters)]->setValue (static_cast<float> (i % 13) / 13.0f);

        allocations += processOne (i % 3 == 0 ? 3 * blockSize + 7 : (i % 2 == 0 ? blockSize : 100));
    }

    EXPECT_EQ (allocations, 0u);
#endif
}

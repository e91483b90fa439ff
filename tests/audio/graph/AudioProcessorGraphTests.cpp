/*
 * Tests the audio graph manager. The tests cover how one block behaves under each combination of
 * rebuild gate, prior preparation and realtime mode. They also cover which nodes and connections
 * the graph refuses, how connections are ordered, how the effective bypass is chosen, what clear
 * does, and how the I/O processors describe themselves. Most tests build input, then a
 * GraphTestProcessor, then output. The test processor counts prepare, release, process and
 * bypassed calls, so the tests can see what a build did. Blocks run on a separate thread through
 * std::async with a 30-second bound, so a graph that blocks forever fails the test.
 */
#include "GraphTestProcessors.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>

using namespace pellix::test;
using Graph = QuorvelAudio::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

namespace
{
/** Input -> a node scaling by 0.5 -> output, stereo. */
struct HalfGainGraph
{
    // Node IDs 1, 2 and 3 in signal order. Connecting channel c to c on both hops means each
    // output sample should be half the input sample.
    HalfGainGraph()
    {
        graph.setPlayConfigDetails (2, 2, 44100.0, 128);
        graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
        auto processor = std::make_unique<GraphTestProcessor> (GraphTestProcessor::Options { 2, 2, 0, 0.5f });
        node = processor.get();
        graph.addNode (std::move (processor), Graph::NodeID (2));
        graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (3));

        for (int c = 0; c < 2; ++c)
        {
            graph.insertConnection (connection (1, c, 2, c));
            graph.insertConnection (connection (2, c, 3, c));
        }
    }

    ZRTAudioGraphManager graph { nullptr };
    GraphTestProcessor* node = nullptr;
};

// The three results a block can have: all zeros, every sample halved by node 2, or the input
// passed through untouched.
enum class Outcome
{
    silence,
    processed,
    unchanged
};

/** Runs one block on a thread that is not the message thread and waits for it with a generous
    bound, so that a block that waits forever fails the test instead of hanging it. */
bool runBlockOnAudioThread (Graph& graph, juce::AudioBuffer<float>& buffer)
{
    auto done = std::async (std::launch::async, [&]
                            {
                                juce::MidiBuffer midi;
                                graph.processBlock (buffer, midi);
                            });

    // Returns false if the block has not finished within 30 seconds.
    return done.wait_for (std::chrono::seconds (30)) == std::future_status::ready;
}
} // namespace

//==============================================================================
struct StateCase
{
    const char* name;
    bool prepareFirst;            // the host prepared the graph before
    bool closeGateBeforePrepare;  // the owner suspended rebuilds, then the host (re)prepared
    bool changedSettings;         // the (re)preparation changed the block size
    bool realtime;
    Outcome outcome;
};

class GraphStateTable : public ::testing::TestWithParam<StateCase>
{
};

// Rebuild gate x prepared x realtime: a realtime block on an unprepared graph is silent and
// builds nothing; a non-realtime one builds when it can and never waits for a build that
// cannot happen.
TEST_P (GraphStateTable, BlockOutcome)
{
    // The steps run in a fixed order: optional first preparation, then closing the gate and
    // preparing again, then choosing the realtime mode. The table rows depend on that order.
    const auto param = GetParam();
    HalfGainGraph fixture;
    auto& graph = fixture.graph;

    if (param.prepareFirst)
        graph.prepareToPlay (44100.0, 128);

    if (param.closeGateBeforePrepare)
    {
        // With the gate closed, the following prepareToPlay is held back instead of rebuilding the
        // graph. Asking for 256 instead of 128 makes that preparation a change of settings.
        graph.setRebuildGraphOnChange (false);
        graph.prepareToPlay (44100.0, param.changedSettings ? 256 : 128);
    }

    graph.setNonRealtime (! param.realtime);

    const auto input = makeNoise (2, 128, 5);
    auto buffer = input;
    ASSERT_TRUE (runBlockOnAudioThread (graph, buffer)) << "the block never returned";

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const auto in = input.getSample (c, i);
            // Maps the row's outcome to the exact expected sample: 0, 0.5 × input, or input.
            const auto expected = param.outcome == Outcome::silence ? 0.0f : param.outcome == Outcome::processed ? 0.5f * in : in;
            ASSERT_EQ (buffer.getSample (c, i), expected) << param.name << " channel " << c << " sample " << i;
        }
    }

    EXPECT_TRUE (allFinite (buffer));

    // Reopens the gate the test closed. The next test shows that opening it builds a held-back
    // preparation.
    if (param.closeGateBeforePrepare)
        graph.setRebuildGraphOnChange (true);
}

// Only a graph that was prepared, still has its settings and has no pending change processes the
// block. A realtime block that needs a build is silent. A non-realtime block builds only when the
// gate is open. The "same settings" row passes audio through unchanged instead of halving it.
INSTANTIATE_TEST_SUITE_P (
    Cases, GraphStateTable,
    ::testing::Values (
        StateCase { "unprepared realtime", false, false, false, true, Outcome::silence },
        StateCase { "unprepared non-realtime builds", false, false, false, false, Outcome::processed },
        StateCase { "prepared realtime", true, false, false, true, Outcome::processed },
        StateCase { "prepared non-realtime", true, false, false, false, Outcome::processed },
        StateCase { "gate closed, first preparation, realtime", false, true, false, true, Outcome::silence },
        StateCase { "gate closed, first preparation, non-realtime", false, true, false, false, Outcome::silence },
        StateCase { "gate closed, same settings, realtime", true, true, false, true, Outcome::unchanged },
        StateCase { "gate closed, changed settings, realtime", true, true, true, true, Outcome::silence },
        StateCase { "gate closed, changed settings, non-realtime", true, true, true, false, Outcome::silence }),
    [] (const auto& info)
    {
        // Google Test parameter names allow only letters, digits and underscores, so spaces and
        // commas are stripped.
        auto name = juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        return name.toStdString();
    });

TEST (AudioProcessorGraph, UnpreparedRealtimeBlockClearsMidiAndBuildsNothing)
{
    HalfGainGraph fixture;
    auto buffer = makeNoise (2, 64, 1);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);

    // Calls processBlock directly on an unprepared graph. The node's prepareCount of 0 shows that
    // the realtime path built nothing.
    auto done = std::async (std::launch::async, [&] { fixture.graph.processBlock (buffer, midi); });
    ASSERT_EQ (done.wait_for (std::chrono::seconds (30)), std::future_status::ready);

    EXPECT_TRUE (midi.isEmpty());
    EXPECT_FALSE (fixture.graph.isPrepared());
    EXPECT_EQ (fixture.node->prepareCount.load(), 0);
}

// Opening the gate after a preparation it held back builds at once, as the host's settings are
// still in force.
TEST (AudioProcessorGraph, OpeningTheGateBuildsAGraphWhosePreparationWasHeldBack)
{
    HalfGainGraph fixture;
    // The 128-sample preparation is built. The 64-sample one arrives with the gate closed, so the
    // graph counts as unprepared until the gate opens.
    fixture.graph.prepareToPlay (44100.0, 128);
    fixture.graph.setRebuildGraphOnChange (false);
    fixture.graph.prepareToPlay (44100.0, 64);
    EXPECT_FALSE (fixture.graph.isPrepared());

    fixture.graph.setRebuildGraphOnChange (true);
    EXPECT_TRUE (fixture.graph.isPrepared());

    auto buffer = makeNoise (2, 64, 2);
    const auto input = buffer;
    ASSERT_TRUE (runBlockOnAudioThread (fixture.graph, buffer));
    // A 64-sample block comes out halved, so the build used the held-back block size.
    EXPECT_FLOAT_EQ (buffer.getSample (1, 10), 0.5f * input.getSample (1, 10));
}

//==============================================================================
TEST (AudioProcessorGraph, PreparingTwiceWithTheSameSettingsKeepsNodesPrepared)
{
    HalfGainGraph fixture;
    fixture.graph.prepareToPlay (44100.0, 128);
    // Repeating the same rate and block size does not prepare the node again. Changing the rate
    // releases it and prepares it again (counts 2 and 1), and releaseResources adds one more
    // release.
    fixture.graph.prepareToPlay (44100.0, 128);
    EXPECT_EQ (fixture.node->prepareCount.load(), 1);
    EXPECT_EQ (fixture.node->releaseCount.load(), 0);

    fixture.graph.prepareToPlay (48000.0, 128);
    EXPECT_EQ (fixture.node->prepareCount.load(), 2);
    EXPECT_EQ (fixture.node->releaseCount.load(), 1);
    EXPECT_EQ (fixture.node->getSampleRate(), 48000.0);

    fixture.graph.releaseResources();
    EXPECT_EQ (fixture.node->releaseCount.load(), 2);
    EXPECT_FALSE (fixture.graph.isPrepared());
}

TEST (AudioProcessorGraph, AddNodeRefusesNullSelfDuplicatesAndTakenIDs)
{
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, 64);

    auto first = graph.addNode (std::make_unique<GraphTestProcessor> (GraphTestProcessor::Options {}), Graph::NodeID (1));
    ASSERT_NE (first, nullptr);

    // Three cases are refused: a null processor, a second node under ID 1, and the processor
    // already owned by node 1 under a new ID. None of them adds a node.
    EXPECT_EQ (graph.addNode (nullptr, Graph::NodeID (2)), nullptr);
    EXPECT_EQ (graph.addNode (std::make_unique<GraphTestProcessor> (GraphTestProcessor::Options {}), Graph::NodeID (1)), nullptr);
    EXPECT_EQ (graph.addNode (std::unique_ptr<juce::AudioProcessor> (first->getProcessor()), Graph::NodeID (2)), nullptr);
    EXPECT_EQ (graph.getNumNodes(), 1);
    EXPECT_EQ (graph.nodeForID (Graph::NodeID (1)), first.get());
    // ID 0 never matches a node, and ID 2 was never added.
    EXPECT_EQ (graph.nodeForID (Graph::NodeID (0)), nullptr);
    EXPECT_EQ (graph.nodeForID (Graph::NodeID (2)), nullptr);
}

//==============================================================================
struct ConnectionCase
{
    const char* name;
    int sourceNode, sourceChannel, destinationNode, destinationChannel;
    bool accepted;
};

class GraphConnectionRules : public ::testing::TestWithParam<ConnectionCase>
{
};

// Nodes: 1 audio input (2 outs), 2 stereo effect without MIDI, 3 MIDI-capable stereo effect,
// 4 audio output (2 ins), 5 MIDI input, 6 MIDI output.
TEST_P (GraphConnectionRules, InsertFollowsTheRules)
{
    const auto param = GetParam();
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, 64);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    graph.addNode (std::make_unique<GraphTestProcessor> (GraphTestProcessor::Options {}), Graph::NodeID (2));
    GraphTestProcessor::Options midiOptions;
    midiOptions.midi = true;
    graph.addNode (std::make_unique<GraphTestProcessor> (midiOptions), Graph::NodeID (3));
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (4));
    graph.addNode (makeIO (IO::midiInputNode), Graph::NodeID (5));
    graph.addNode (makeIO (IO::midiOutputNode), Graph::NodeID (6));
    // This existing connection is what makes the "same connection again" row a duplicate.
    ASSERT_TRUE (graph.insertConnection (connection (1, 0, 2, 0)));

    const auto c = connection (param.sourceNode, param.sourceChannel, param.destinationNode, param.destinationChannel);
    const auto before = graph.getConnections().size();

    EXPECT_EQ (graph.insertConnection (c), param.accepted) << param.name;
    EXPECT_EQ (graph.getConnections().size(), before + (param.accepted ? 1u : 0u)) << param.name;
}

// Index of the MIDI pseudo-channel in a connection.
constexpr int midi = Graph::midiChannelIndex;

// Audio channels must be in range for both ends. Duplicates, self-connections, missing nodes and
// ID 0 are refused. MIDI may only join MIDI channels of nodes that produce and accept MIDI. Nodes
// 2 and 3 are stereo, so channel 2 is out of range.
INSTANTIATE_TEST_SUITE_P (
    Rules, GraphConnectionRules,
    ::testing::Values (ConnectionCase { "input to effect channel 1", 1, 1, 2, 1, true },
                       ConnectionCase { "same connection again", 1, 0, 2, 0, false },
                       ConnectionCase { "to itself", 2, 0, 2, 1, false },
                       ConnectionCase { "missing source node", 9, 0, 2, 0, false },
                       ConnectionCase { "node ID 0", 0, 0, 2, 0, false },
                       ConnectionCase { "negative source channel", 1, -1, 2, 0, false },
                       ConnectionCase { "negative destination channel (modulator 0)", 1, 0, 2, -1, false },
                       ConnectionCase { "destination channel beyond inputs", 1, 0, 2, 2, false },
                       ConnectionCase { "source channel beyond outputs", 1, 2, 2, 0, false },
                       ConnectionCase { "MIDI to audio", 5, midi, 2, 0, false },
                       ConnectionCase { "MIDI into a node without MIDI", 5, midi, 2, midi, false },
                       ConnectionCase { "MIDI input to MIDI effect", 5, midi, 3, midi, true },
                       ConnectionCase { "MIDI from the audio input", 1, midi, 3, midi, false },
                       ConnectionCase { "MIDI effect to MIDI output", 3, midi, 6, midi, true },
                       ConnectionCase { "into the audio input", 2, 0, 1, 0, false }),
    [] (const auto& info)
    {
        return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
    });

TEST (AudioProcessorGraph, ConnectionsComeSortedAndEraseKeepsTheRestInOrder)
{
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, 64);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    graph.addNode (std::make_unique<GraphTestProcessor> (GraphTestProcessor::Options {}), Graph::NodeID (2));
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (3));

    // Inserted out of order on purpose. getConnections must still list them sorted by source node,
    // then source channel, then destination.
    graph.insertConnection (connection (2, 1, 3, 1));
    graph.insertConnection (connection (1, 1, 2, 0));
    graph.insertConnection (connection (2, 0, 3, 0));
    graph.insertConnection (connection (1, 0, 2, 0));

    const std::vector<Graph::Connection> expected { connection (1, 0, 2, 0), connection (1, 1, 2, 0), connection (2, 0, 3, 0),
                                                    connection (2, 1, 3, 1) };
    EXPECT_EQ (graph.getConnections(), expected);

    EXPECT_TRUE (graph.eraseConnection (connection (1, 1, 2, 0)));
    // Erasing a connection that is already gone returns false and changes nothing.
    EXPECT_FALSE (graph.eraseConnection (connection (1, 1, 2, 0)));
    EXPECT_EQ (graph.getConnections().size(), 3u);
    // Only 1:0 → 2:0 still feeds node 2.
    EXPECT_EQ (graph.nodeForID (Graph::NodeID (2))->getInputs().size(), 1);
}

//==============================================================================
struct BypassCase
{
    const char* name;
    bool hasParameter;
    float parameterValue;
    bool flag;
    bool processed;
};

class GraphEffectiveBypass : public ::testing::TestWithParam<BypassCase>
{
};

// The processor's bypass parameter decides when it has one; otherwise the node's own flag.
// Bypassed nodes are released by the build and get processBlockBypassed.
TEST_P (GraphEffectiveBypass, DecidesProcessingAndPreparation)
{
    const auto param = GetParam();
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, 64);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    GraphTestProcessor::Options options { 2, 2, 0, 0.5f };
    // When bypassParameter is set, the test processor exposes a bypass parameter, which then
    // decides the bypass instead of the node's flag.
    options.bypassParameter = param.hasParameter;
    auto processor = std::make_unique<GraphTestProcessor> (options);
    auto* node = processor.get();
    auto graphNode = graph.addNode (std::move (processor), Graph::NodeID (2));
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (3));
    graph.insertConnection (connection (1, 0, 2, 0));
    graph.insertConnection (connection (2, 0, 3, 0));

    if (param.hasParameter)
        node->getBypassParameter()->setValue (param.parameterValue);

    graphNode->setBypassedFlag (param.flag);
    graph.prepareToPlay (44100.0, 64);

    EXPECT_EQ (graphNode->isBypassed(), ! param.processed) << param.name;
    EXPECT_EQ (graphNode->isPrepared(), param.processed) << param.name;

    auto buffer = makeNoise (2, 64, 4);
    const auto input = buffer;
    ASSERT_TRUE (runBlockOnAudioThread (graph, buffer));

    EXPECT_EQ (node->processCount.load(), param.processed ? 1 : 0) << param.name;
    EXPECT_EQ (node->bypassedCount.load(), param.processed ? 0 : 1) << param.name;
    // A processed node halves the sample. A bypassed node passes it at unity through
    // processBlockBypassed and is left unprepared.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 9), (param.processed ? 0.5f : 1.0f) * input.getSample (0, 9)) << param.name;
}

// A parameter value of 0 keeps the node processing even with the flag on. A value of 1 bypasses it
// even with the flag off.
INSTANTIATE_TEST_SUITE_P (Cases, GraphEffectiveBypass,
                          ::testing::Values (BypassCase { "no parameter, flag off", false, 0.0f, false, true },
                                             BypassCase { "no parameter, flag on", false, 0.0f, true, false },
                                             BypassCase { "parameter at zero overrides the flag", true, 0.0f, true, true },
                                             BypassCase { "parameter on", true, 1.0f, false, false }),
                          [] (const auto& info)
                          { return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST (AudioProcessorGraph, ClearRebuildsOnlyWhenThereWereNodes)
{
    HalfGainGraph fixture;
    fixture.graph.prepareToPlay (44100.0, 128);
    // Clears the flag left by the preparation, so only clear can set it.
    fixture.graph.clearLatencyReportPending();

    fixture.graph.clear();
    EXPECT_TRUE (fixture.graph.isLatencyReportPending());
    EXPECT_EQ (fixture.graph.getNumNodes(), 0);
    EXPECT_TRUE (fixture.graph.getConnections().empty());

    fixture.graph.clearLatencyReportPending();
    // Clearing an already empty graph leaves the latency report flag unset.
    fixture.graph.clear();
    EXPECT_FALSE (fixture.graph.isLatencyReportPending());
}

TEST (AudioProcessorGraph, IOProcessorsDescribeThemselves)
{
    ZRTAudioGraphManager graph (nullptr);
    // One input channel and two output channels, so each I/O node's description follows its own
    // side.
    graph.setPlayConfigDetails (1, 2, 44100.0, 64);
    auto input = graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    auto output = graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (2));
    auto midiIn = graph.addNode (makeIO (IO::midiInputNode), Graph::NodeID (3));

    juce::PluginDescription description;
    static_cast<IO*> (input->getProcessor())->fillInPluginDescription (description);
    EXPECT_EQ (description.name, "Audio Input");
    EXPECT_EQ (description.pluginFormatName, "Internal");
    EXPECT_EQ (description.category, "I/O devices");
    EXPECT_EQ (description.numOutputChannels, 1);
    // The unique ID is the hash code of the processor's name.
    EXPECT_EQ (description.uniqueId, juce::String ("Audio Input").hashCode());

    static_cast<IO*> (output->getProcessor())->fillInPluginDescription (description);
    EXPECT_EQ (description.numInputChannels, 2);
    EXPECT_EQ (output->getProcessor()->getTotalNumInputChannels(), 2);
    EXPECT_EQ (input->getProcessor()->getTotalNumOutputChannels(), 1);
    // The MIDI input node only produces MIDI and does not accept it.
    EXPECT_TRUE (midiIn->getProcessor()->producesMidi());
    EXPECT_FALSE (midiIn->getProcessor()->acceptsMidi());
    EXPECT_EQ (midiIn->getProcessor()->getName(), "MIDI Input");
}

/*
 * Exercises the audio graph manager through a fixture graph in which input node 1 feeds effect
 * node 3 on two channels, and node 3 feeds output node 4. The tests check the connection list, the
 * per-channel peer records on node 3 and the query helpers. They then cover the serialized
 * connections tree: its row format, an XML round trip, and applying or skipping each child with a
 * log line. Later tests cover bypass versus preparation, deferred listener calls on the message
 * thread, rebuilds requested from other threads, reset and latency flags, and processor group slot
 * lookup.
 */
#include "GraphTestProcessors.h"

#include "audio/graph/ZRTProcessorGroup.h"
#include "audio/graph/ZRTProcessorGroupBank.h"
#include "core/ZRTLogger.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <future>

using namespace pellix::test;

namespace
{
using Row = std::array<juce::String, 4>;

// Flattens each tree child into source node, source channel, destination node and destination
// channel strings. It checks that every child has the connection type, exactly four properties,
// the source node first and the destination channel last. Values are read by literal property
// names, so a missing property reads as an empty string and the row comparison fails.
std::vector<Row> rowsOf (const juce::ValueTree& tree)
{
    std::vector<Row> rows;

    for (const auto& child : tree)
    {
        EXPECT_EQ (child.getType(), ZRTAudioGraphManager::CONNECTION_IDENTIFIER);
        EXPECT_EQ (child.getNumProperties(), 4);
        EXPECT_EQ (child.getPropertyName (0), ZRTAudioGraphManager::SOURCE_NODE_IDENTIFIER);
        EXPECT_EQ (child.getPropertyName (3), ZRTAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER);
        rows.push_back ({ child["SourceNode"].toString(), child["SourceChannel"].toString(), child["DestinationNode"].toString(),
                          child["DestinationChannel"].toString() });
    }

    return rows;
}

// The tree form of the default graph's four connections, in the order the manager is expected to
// write them. Audio I/O node channels are plain numbers, while effect node channels are named, so
// input channel 0 of node 3 is AudioIn0.
const std::vector<Row> defaultRows {
    { "AudioInputNode", "0", "ZRTPellixNode_Main", "AudioIn0" },
    { "AudioInputNode", "1", "ZRTPellixNode_Main", "AudioIn1" },
    { "ZRTPellixNode_Main", "AudioOut0", "AudioOutputNode", "0" },
    { "ZRTPellixNode_Main", "AudioOut1", "AudioOutputNode", "1" },
};

// Writes the four properties in the order rowsOf checks, so a child built here has the same shape
// as one the manager writes.
juce::ValueTree makeChild (const Row& row)
{
    juce::ValueTree child { "Connection" };
    child.setProperty ("SourceNode", row[0], nullptr);
    child.setProperty ("SourceChannel", row[1], nullptr);
    child.setProperty ("DestinationNode", row[2], nullptr);
    child.setProperty ("DestinationChannel", row[3], nullptr);
    return child;
}

// Reduces connections to integer quadruples: source id, source channel, destination id and
// destination channel. Vectors of these compare with operator== and print readably when an
// expectation fails.
std::vector<std::array<int, 4>> numbersOf (const std::vector<QuorvelAudio::AudioProcessorGraph::Connection>& connections)
{
    std::vector<std::array<int, 4>> result;

    for (auto& c : connections)
        result.push_back ({ (int) c.source.node.value, c.source.channel, (int) c.destination.node.value, c.destination.channel });

    return result;
}
} // namespace

//==============================================================================
TEST (ZRTAudioGraphManager, DefaultGraphHasItsConnectionsAndLinkRecords)
{
    DefaultGraph fixture;
    auto& graph = *fixture.graph;

    // The expected list is node 1 channels 0 and 1 into node 3, then node 3 channels 0 and 1 into
    // node 4, in getConnections order.
    EXPECT_EQ (numbersOf (graph.getConnections()),
               (std::vector<std::array<int, 4>> { { 1, 0, 3, 0 }, { 1, 1, 3, 1 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 } }));

    // Node 3 is the only entry in getNodeProcessors, so ids 0, 1 and 6 all answer null.
    auto* node = graph.getNodeProcessor (3);
    ASSERT_EQ (node, fixture.effectNode);
    EXPECT_EQ (graph.getNodeProcessor (1), nullptr);
    EXPECT_EQ (graph.getNodeProcessor (0), nullptr);
    EXPECT_EQ (graph.getNodeProcessor (6), nullptr);
    EXPECT_EQ (graph.getNodeProcessors().size(), 1);

    // The peer records mirror the connections per channel: each input of node 3 lists its single
    // source, and output channel 1 lists node 4 channel 1.
    ASSERT_EQ (node->mInputChannels.size(), 2u);
    EXPECT_EQ (node->mInputChannels[0].peers, (std::vector<ZRTNodeAndChannel> { { 1, 0 } }));
    EXPECT_EQ (node->mInputChannels[1].peers, (std::vector<ZRTNodeAndChannel> { { 1, 1 } }));
    EXPECT_EQ (node->mOutputChannels[1].peers, (std::vector<ZRTNodeAndChannel> { { 4, 1 } }));

    // connectionExists matches all four fields. sourceHasConnectionToDestination asks whether any
    // direct link exists, and node 1 reaches node 4 only through node 3.
    // getSourceNodeToDestination gives the source id on a destination channel, or -1 when there is
    // none.
    EXPECT_TRUE (graph.connectionExists (3, 1, 4, 1));
    EXPECT_FALSE (graph.connectionExists (3, 1, 4, 0));
    EXPECT_TRUE (graph.sourceHasConnectionToDestination (1, 3));
    EXPECT_FALSE (graph.sourceHasConnectionToDestination (1, 4));
    EXPECT_FALSE (graph.sourceHasConnectionToDestination (1, 9));
    EXPECT_EQ (graph.getSourceNodeToDestination (3, 0), 1);
    EXPECT_EQ (graph.getSourceNodeToDestination (5, 0), -1);
    EXPECT_TRUE (graph.destinationContainsAnyConnections (3, 1));
    // Before prepareToPlay the graph reports itself unprepared and holds no processor groups or
    // banks, so indices 0 and -1 both return null.
    EXPECT_FALSE (graph.isGraphPrepared());
    EXPECT_EQ (graph.getProcessorGroup (0), nullptr);
    EXPECT_EQ (graph.getProcessorGroupBank (0), nullptr);
    EXPECT_EQ (graph.getProcessorGroup (-1), nullptr);
}

// A destination with no channel record in the default graph. Channel -1 lies below the range, 2
// and 4095 lie past node 3's two inputs, and nodes 1 and 9 have no node processor.
struct ChannelQueryCase
{
    int node;
    int channel;
};

class GraphManagerOutOfRangeChannels : public ::testing::TestWithParam<ChannelQueryCase>
{
};

// Channel records are looked up with bounds checks: a modulation request for modulator 0
// arrives as channel -1, and other nodes have no records at all.
TEST_P (GraphManagerOutOfRangeChannels, QueriesAnswerFalseAndRequestsChangeNothing)
{
    const auto param = GetParam();
    DefaultGraph fixture;
    auto& graph = *fixture.graph;
    const auto before = graph.getConnections();

    EXPECT_FALSE (graph.destinationContainsAnyConnections (param.node, param.channel));

    // Every request names the out-of-range destination and must be ignored, so the connection list
    // and both input peer records keep their single entry.
    graph.createAndAddConnection (1, 0, param.node, param.channel, false);
    graph.findAndRemoveConnection (1, 0, param.node, param.channel, false);
    graph.removeAllConnectionsToDestination (param.node, param.channel);

    EXPECT_EQ (graph.getConnections(), before);
    EXPECT_EQ (fixture.effectNode->mInputChannels[0].peers.size(), 1u);
    EXPECT_EQ (fixture.effectNode->mInputChannels[1].peers.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P (Cases, GraphManagerOutOfRangeChannels,
                          ::testing::Values (ChannelQueryCase { 3, -1 }, ChannelQueryCase { 3, 2 }, ChannelQueryCase { 3, 4095 },
                                             ChannelQueryCase { 1, 0 }, ChannelQueryCase { 9, 0 }));

TEST (ZRTAudioGraphManager, AddingTwiceRecordsTwoLinksAndOneRemovalLeavesOne)
{
    DefaultGraph fixture;
    auto& graph = *fixture.graph;

    // Adding an existing connection again keeps the list at four but appends a second peer record
    // on input 0. After one removal, the connection is gone but one record remains, so
    // destinationContainsAnyConnections still answers true.
    graph.createAndAddConnection (1, 0, 3, 0, false);
    EXPECT_EQ (graph.getConnections().size(), 4u);
    EXPECT_EQ (fixture.effectNode->mInputChannels[0].peers.size(), 2u);

    graph.findAndRemoveConnection (1, 0, 3, 0, false);
    EXPECT_FALSE (graph.connectionExists (1, 0, 3, 0));
    EXPECT_TRUE (graph.destinationContainsAnyConnections (3, 0));

    // Removes both the connection and the record on channel 1, which leaves only the two output
    // connections.
    graph.removeAllConnectionsToDestination (3, 1);
    EXPECT_FALSE (graph.connectionExists (1, 1, 3, 1));
    EXPECT_FALSE (graph.destinationContainsAnyConnections (3, 1));
    EXPECT_EQ (graph.getConnections().size(), 2u);
}

//==============================================================================
TEST (ZRTAudioGraphManager, ConnectionsTreeOfTheDefaultGraphRoundTrips)
{
    DefaultGraph fixture;
    auto& graph = *fixture.graph;
    // The graph is prepared first, because applying a tree to a prepared graph is expected to
    // rebuild it and raise the latency report flag.
    graph.prepareToPlay (44100.0, 256);

    const auto tree = graph.getConnectionsValueTree ("Connections");
    EXPECT_EQ (tree.getType().toString(), "Connections");
    EXPECT_EQ (rowsOf (tree), defaultRows);

    // Round trip through XML, as presets store it.
    const auto restored = juce::ValueTree::fromXml (tree.toXmlString());
    // The graph is changed before the restored tree is applied, so matching rows afterwards prove
    // the tree re-created the connections. After this call two connections remain.
    graph.findAndRemoveConnection (1, 0, 3, 0, true);
    ASSERT_EQ (graph.getConnections().size(), 2u);

    // The flag is cleared so the later check sees only the rebuild caused by applying the tree.
    graph.clearLatencyReportPending();
    graph.setConnectionsValueTree (restored);

    EXPECT_EQ (rowsOf (graph.getConnectionsValueTree ("Connections")), defaultRows);
    EXPECT_EQ (fixture.effectNode->mInputChannels[0].peers, (std::vector<ZRTNodeAndChannel> { { 1, 0 } }));
    EXPECT_EQ (graph.getRebuildGate(), 0);
    EXPECT_TRUE (graph.isLatencyReportPending()) << "applying the tree rebuilds the prepared graph once";

    // A block processed through the restored graph must leave sample 100 of channel 1 equal to the
    // input.
    auto buffer = makeNoise (2, 256, 9);
    const auto input = buffer;
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (1, 100), input.getSample (1, 100));
}

// name labels the case and, stripped to letters and digits, becomes the test name. row is the only
// child applied, connects says whether a connection should result, and connection is the expected
// quadruple.
struct TreeChildCase
{
    const char* name;
    Row row;
    bool connects;
    std::array<int, 4> connection;
};

class ConnectionsTreeChildren : public ::testing::TestWithParam<TreeChildCase>
{
};

// Each child is applied on its own: good ones connect, bad ones are skipped with a log line.
TEST_P (ConnectionsTreeChildren, AreAppliedOrSkippedWithALogLine)
{
    const auto param = GetParam();
    DefaultGraph fixture;
    auto& graph = *fixture.graph;

    // The log length is taken beforehand so only text written by this call is searched for the
    // skip message.
    const auto logFile = ZRTLogger::getLogFile();
    const auto logBefore = logFile.loadFileAsString().length();

    juce::ValueTree tree { "Connections" };
    tree.appendChild (makeChild (param.row), nullptr);
    // The tree replaces the default connections. A good child leaves exactly one connection and a
    // bad one leaves none.
    graph.setConnectionsValueTree (tree);

    const auto connections = numbersOf (graph.getConnections());

    if (param.connects)
    {
        EXPECT_EQ (connections, (std::vector<std::array<int, 4>> { param.connection })) << param.name;
    }
    else
    {
        EXPECT_TRUE (connections.empty()) << param.name;
        const auto newLog = logFile.loadFileAsString().substring (logBefore);
        EXPECT_TRUE (newLog.contains ("Connections: skipped")) << param.name << ": " << newLog;
    }

    EXPECT_EQ (graph.getRebuildGate(), 0);
}

// A letter channel on node 1 reads as 0, matching how "12abc" parses to 12 below. Node names are
// case sensitive, and node 3 rejects channel names it lacks or input names used on its output
// side.
INSTANTIATE_TEST_SUITE_P (
    Cases, ConnectionsTreeChildren,
    ::testing::Values (
        TreeChildCase { "good", { "AudioInputNode", "1", "ZRTPellixNode_Main", "AudioIn1" }, true, { 1, 1, 3, 1 } },
        TreeChildCase { "letter channel on node 1 reads 0", { "AudioInputNode", "x", "ZRTPellixNode_Main", "AudioIn0" }, true, { 1, 0, 3, 0 } },
        TreeChildCase { "unknown source node", { "AudioInputnode", "0", "ZRTPellixNode_Main", "AudioIn0" }, false, {} },
        TreeChildCase { "unknown destination node", { "AudioInputNode", "0", "", "AudioIn0" }, false, {} },
        TreeChildCase { "unknown effect channel", { "ZRTPellixNode_Main", "AudioOut7", "AudioOutputNode", "0" }, false, {} },
        TreeChildCase { "input channel name on the output side", { "ZRTPellixNode_Main", "AudioIn0", "AudioOutputNode", "0" }, false, {} },
        TreeChildCase { "missing properties", { "", "", "", "" }, false, {} }),
    [] (const auto& info)
    { return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (ZRTAudioGraphManager, ForeignChildrenAreSkippedAndOthersStillApply)
{
    // A child of another type is skipped without stopping the rest, so only the one connection
    // child applies: node 3 channel 0 to node 4 channel 0.
    DefaultGraph fixture;
    juce::ValueTree tree { "Connections" };
    tree.appendChild (juce::ValueTree { "Parameters" }, nullptr);
    tree.appendChild (makeChild (defaultRows[2]), nullptr);
    fixture.graph->setConnectionsValueTree (tree);

    EXPECT_EQ (numbersOf (fixture.graph->getConnections()), (std::vector<std::array<int, 4>> { { 3, 0, 4, 0 } }));
}

TEST (ZRTAudioGraphManager, UnknownNodesAndChannelsAreWrittenAsError)
{
    // Ids with no name are written as "ERROR". Channel 4096 on node 3's output side is written as
    // MidiChannelIndex, while on node 2 it stays the number. Parsing keeps a leading sign and
    // stops at the first non-digit, so "-3" gives -3 and "12abc" gives 12.
    EXPECT_EQ (ZRTAudioGraphManager::getNodeNameForTree (6), "ERROR");
    EXPECT_EQ (ZRTAudioGraphManager::getNodeNameForTree (3), "ZRTPellixNode_Main");
    EXPECT_EQ (ZRTAudioGraphManager::getChannelNameForTree (3, 5, true), "ERROR");
    EXPECT_EQ (ZRTAudioGraphManager::getChannelNameForTree (3, 4096, false), "MidiChannelIndex");
    EXPECT_EQ (ZRTAudioGraphManager::getChannelNameForTree (7, 0, true), "ERROR");
    EXPECT_EQ (ZRTAudioGraphManager::getChannelNameForTree (2, 4096, true), "4096");
    EXPECT_EQ (ZRTAudioGraphManager::getChannelFromTree (4, "-3", false), -3);
    EXPECT_EQ (ZRTAudioGraphManager::getChannelFromTree (4, "12abc", false), 12);
}

//==============================================================================
TEST (ZRTAudioGraphManager, BypassReleasesAndUnbypassPreparesTheNode)
{
    DefaultGraph fixture;
    auto& graph = *fixture.graph;
    auto* node = fixture.effectNode;
    graph.prepareToPlay (44100.0, 128);
    ASSERT_TRUE (node->isNodePrepared());

    // Bypassing a prepared node releases it, stores Bypassed in its node state, sets mIsBypassed
    // and clears mUnbypassed.
    graph.setNodeBypassed (3, true);
    EXPECT_FALSE (node->isNodePrepared());
    EXPECT_TRUE (graph.getNodeBypassed (3));
    EXPECT_TRUE (static_cast<bool> (node->mNodeState["Bypassed"]));
    EXPECT_TRUE (node->mIsBypassed.load());
    EXPECT_FALSE (node->mUnbypassed.load());

    // Bypassed audio passes through the node untouched.
    auto buffer = makeNoise (2, 128, 21);
    const auto input = buffer;
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (0, 64), input.getSample (0, 64));

    // A second request only rewrites the property.
    graph.setNodeBypassed (3, true);
    EXPECT_FALSE (node->isNodePrepared());

    // A rebuild keeps a bypassed node released.
    graph.rebuildGraph();
    EXPECT_FALSE (node->isNodePrepared());

    // Unbypassing while the graph is prepared prepares the node again and sets mUnbypassed.
    graph.setNodeBypassed (3, false);
    EXPECT_TRUE (node->isNodePrepared());
    EXPECT_FALSE (graph.getNodeBypassed (3));
    EXPECT_TRUE (node->mUnbypassed.load());
}

TEST (ZRTAudioGraphManager, BypassBeforePreparationPreparesNothing)
{
    DefaultGraph fixture;
    // Bypass toggles before prepareToPlay leave the node unprepared, and only prepareToPlay
    // prepares it.
    fixture.graph->setNodeBypassed (3, true);
    EXPECT_FALSE (fixture.effectNode->isNodePrepared());
    fixture.graph->setNodeBypassed (3, false);
    EXPECT_FALSE (fixture.effectNode->isNodePrepared()) << "the graph was never prepared";

    fixture.graph->prepareToPlay (44100.0, 64);
    EXPECT_TRUE (fixture.effectNode->isNodePrepared());
}

TEST (ZRTAudioGraphManager, ApplyingATreeAppliesTheStoredBypassProperty)
{
    DefaultGraph fixture;
    fixture.graph->prepareToPlay (44100.0, 64);
    // The bypass is set only in the node state, not through setNodeBypassed. Applying the tree
    // reads that stored property and releases the node.
    fixture.effectNode->mNodeState.setProperty ("Bypassed", true, nullptr);

    fixture.graph->setConnectionsValueTree (fixture.graph->getConnectionsValueTree ("Connections"));

    EXPECT_FALSE (fixture.effectNode->isNodePrepared());
    EXPECT_TRUE (fixture.effectNode->mIsBypassed.load());
}

//==============================================================================
namespace
{
// Counts graphRebuilt calls and fails if any call arrives off the message thread.
struct CountingGraphListener : public ZRTAudioGraphManagerInterface::GraphListener
{
    void graphRebuilt() override
    {
        EXPECT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
        ++calls;
    }

    int calls = 0;
};
} // namespace

TEST (ZRTAudioGraphManager, ListenersHearOfRebuildsLaterOnTheMessageThread)
{
    DefaultGraph fixture;
    CountingGraphListener listener;
    // The same listener is added twice and null is added once. The final count of exactly one
    // shows the duplicate adds no second call.
    fixture.graph->addGraphListener (&listener);
    fixture.graph->addGraphListener (&listener);
    fixture.graph->addGraphListener (nullptr);

    fixture.graph->prepareToPlay (44100.0, 64);
    EXPECT_EQ (listener.calls, 0) << "the call is always deferred";
    EXPECT_TRUE (pumpMessagesUntil ([&] { return listener.calls == 1; }));

    // After removal, a rebuild followed by pumping adds no call.
    fixture.graph->removeGraphListener (&listener);
    fixture.graph->rebuildGraph();
    pumpMessagesFor (50);
    EXPECT_EQ (listener.calls, 1);
}

TEST (ZRTAudioGraphManager, ARebuildRequestedOffTheMessageThreadRunsOnIt)
{
    DefaultGraph fixture;
    fixture.graph->prepareToPlay (44100.0, 64);
    fixture.graph->clearLatencyReportPending();

    // The rebuild is requested from a worker thread and awaited. The latency flag stays clear
    // until messages are pumped, which shows the rebuild itself runs later on the message thread.
    std::async (std::launch::async, [&] { fixture.graph->rebuildGraph(); }).wait();
    EXPECT_FALSE (fixture.graph->isLatencyReportPending());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return fixture.graph->isLatencyReportPending(); }));
}

TEST (ZRTAudioGraphManager, ResetReachesTheNodesAndLatencyFlagsFollowRebuilds)
{
    DefaultGraph fixture;
    fixture.graph->prepareToPlay (44100.0, 64);
    // The node's flag is cleared so the check sees only the effect of resetGraph.
    fixture.effectNode->mResetRequested.store (false);

    fixture.graph->resetGraph();
    EXPECT_TRUE (fixture.effectNode->mResetRequested.load());

    // A latency change notice stays set until the next rebuild clears it.
    fixture.graph->notifyLatencyChangeInGraphNode();
    EXPECT_TRUE (fixture.graph->didAnyNodeLatencyChanged());
    fixture.graph->rebuildGraph();
    EXPECT_FALSE (fixture.graph->didAnyNodeLatencyChanged());
}

TEST (ZRTProcessorGroup, AnswersTheActiveSlotOrMinusOne)
{
    DefaultGraph fixture;
    juce::ValueTree tree { "Group" };
    // The group reads the active slot index from the tree property. A missing property, or index 4
    // with only one processor, answers -1, while index 0 maps to node 3.
    ZRTProcessorGroup group (tree, "ActiveSlot", { fixture.effectNode });

    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), -1);
    tree.setProperty ("ActiveSlot", 0, nullptr);
    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), 3);
    tree.setProperty ("ActiveSlot", 4, nullptr);
    EXPECT_EQ (group.getActiveProcessorSlotNodeID(), -1);
}

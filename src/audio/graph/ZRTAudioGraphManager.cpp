/*
 * Implements ZRTAudioGraphManager on the QuorvelAudio graph. It edits connections by integer node
 * ID, with optional stereo pairs, and notifies the node bases at both ends of every audio
 * connection. It applies bypass by preparing or releasing the node and syncing its state tree,
 * bypass parameter and flags. It saves and loads connections as a ValueTree using node and channel
 * names. Structural edits take the graph's structure lock. Loading closes the rebuild gate,
 * replaces every connection, reapplies the stored bypass states and reopens the gate, so a single
 * rebuild follows. Rebuilds run at once on the message thread or are posted as an async update,
 * and listeners hear of each rebuilt sequence.
 */
#include "audio/graph/ZRTAudioGraphManager.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTProcessorGroup.h"
#include "audio/graph/ZRTProcessorGroupBank.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLogger.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTSafeListenerList.h"
#include "core/ZRTProcessorInterface.h"

#include <cstdlib>

// These identifiers are written by getConnectionsValueTree and read back by
// setConnectionsValueTree. Changing one makes trees saved earlier unreadable on load.
const juce::Identifier ZRTAudioGraphManager::CONNECTION_IDENTIFIER { "Connection" };
const juce::Identifier ZRTAudioGraphManager::SOURCE_NODE_IDENTIFIER { "SourceNode" };
const juce::Identifier ZRTAudioGraphManager::SOURCE_CHANNEL_IDENTIFIER { "SourceChannel" };
const juce::Identifier ZRTAudioGraphManager::DESTINATION_NODE_IDENTIFIER { "DestinationNode" };
const juce::Identifier ZRTAudioGraphManager::DESTINATION_CHANNEL_IDENTIFIER { "DestinationChannel" };

namespace
{
// Only this node's channels are named through the ZRTPellixNodeInfo maps; every other node's
// channels are stored as numbers.
constexpr int effectNodeID = ZRTNodeDefines::PellixMainNodeID;

QuorvelAudio::AudioProcessorGraph::Connection makeConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel)
{
    using Graph = QuorvelAudio::AudioProcessorGraph;
    return { { Graph::NodeID (static_cast<juce::uint32> (sourceNode)), sourceChannel },
             { Graph::NodeID (static_cast<juce::uint32> (destinationNode)), destinationChannel } };
}
} // namespace

ZRTAudioGraphManager::ZRTAudioGraphManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mGraphListeners (std::make_unique<ZRTSafeListenerList<GraphListener>>())
{
}

ZRTAudioGraphManager::~ZRTAudioGraphManager()
{
    // Deliveries still queued find the list gone.
    mGraphListeners.reset();
    mProcessorGroupBanks.clear (true);
    mProcessorGroups.clear (true);
}

//==============================================================================
void ZRTAudioGraphManager::logLine (const juce::String& text)
{
    // Prefers the processor interface's logger and falls back to the static logger when the
    // interface or its logger is missing. The level is always Warn.
    if (auto* processorInterface = getProcessorInterface())
    {
        if (auto* logger = processorInterface->getLogger())
        {
            logger->writeToLog (text, ZRTLogLevel::Warn);
            return;
        }
    }

    ZRTLogger::writeToLogStatic (text, ZRTLogLevel::Warn);
}

//==============================================================================
void ZRTAudioGraphManager::_addConnectionAndUpdateDestinationNode (const Connection& connection)
{
    // The graph is updated first, then the notifications follow. For each end whose ID resolves to
    // a node base, the callback carries that end's channel and the other end as peer. Ends that do
    // not resolve are skipped.
    insertConnection (connection);

    if (connection.destination.isMIDI())
        return;

    // Node bases record every audio request made for them, also one the graph refused.
    if (auto* source = getNodeProcessor (static_cast<int> (connection.source.node.value)))
    {
        ZRTNodeAndChannel peer { static_cast<int> (connection.destination.node.value), connection.destination.channel };
        source->connectionChanged (ZRTOutputSide, ZRTAddConnection, connection.source.channel, peer);
    }

    if (auto* destination = getNodeProcessor (static_cast<int> (connection.destination.node.value)))
    {
        ZRTNodeAndChannel peer { static_cast<int> (connection.source.node.value), connection.source.channel };
        destination->connectionChanged (ZRTInputSide, ZRTAddConnection, connection.destination.channel, peer);
    }
}

void ZRTAudioGraphManager::_removeConnectionAndUpdateDestinationNode (const Connection& connection)
{
    // Mirrors the add: the graph is changed first, then the same two notifications are sent with
    // ZRTRemoveConnection.
    eraseConnection (connection);

    if (connection.destination.isMIDI())
        return;

    if (auto* source = getNodeProcessor (static_cast<int> (connection.source.node.value)))
    {
        ZRTNodeAndChannel peer { static_cast<int> (connection.destination.node.value), connection.destination.channel };
        source->connectionChanged (ZRTOutputSide, ZRTRemoveConnection, connection.source.channel, peer);
    }

    if (auto* destination = getNodeProcessor (static_cast<int> (connection.destination.node.value)))
    {
        ZRTNodeAndChannel peer { static_cast<int> (connection.source.node.value), connection.source.channel };
        destination->connectionChanged (ZRTInputSide, ZRTRemoveConnection, connection.destination.channel, peer);
    }
}

void ZRTAudioGraphManager::createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo)
{
    const juce::ScopedLock structure (getStructureLock());
    // The structure lock re-enters on the stereo recursion, since a juce ScopedLock on a
    // CriticalSection is re-entrant. For example, (3, 0, 4, 2, true) adds 3:0 to 4:2 and then 3:1
    // to 4:3.
    _addConnectionAndUpdateDestinationNode (makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel));

    if (stereo)
        createAndAddConnection (sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1, false);
}

void ZRTAudioGraphManager::findAndRemoveConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo)
{
    const juce::ScopedLock structure (getStructureLock());
    const auto wanted = makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel);

    // Every connection equal to the wanted one is removed, and each removal notifies both ends.
    for (auto& connection : getConnections())
        if (connection == wanted)
            _removeConnectionAndUpdateDestinationNode (connection);

    if (stereo)
        findAndRemoveConnection (sourceNode, sourceChannel + 1, destinationNode, destinationChannel + 1, false);
}

bool ZRTAudioGraphManager::sourceHasConnectionToDestination (int sourceNode, int destinationNode)
{
    const juce::ScopedLock structure (getStructureLock());
    auto* source = nodeForID (NodeID (static_cast<juce::uint32> (sourceNode)));
    auto* destination = nodeForID (NodeID (static_cast<juce::uint32> (destinationNode)));

    if (source == nullptr || destination == nullptr)
        return false;

    // Looks only at whether any output link reaches the destination, on any channel. Unknown IDs
    // give false.
    for (auto& link : source->getOutputs())
        if (link.otherNode == destination)
            return true;

    return false;
}

void ZRTAudioGraphManager::removeAllConnectionsToDestination (int destinationNode, int destinationChannel)
{
    const juce::ScopedLock structure (getStructureLock());
    const NodeAndChannel destination { NodeID (static_cast<juce::uint32> (destinationNode)), destinationChannel };

    // Removes every source feeding that one destination channel, whatever node it comes from.
    for (auto& connection : getConnections())
        if (connection.destination == destination)
            _removeConnectionAndUpdateDestinationNode (connection);
}

bool ZRTAudioGraphManager::connectionExists (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel)
{
    const auto wanted = makeConnection (sourceNode, sourceChannel, destinationNode, destinationChannel);

    // Matching is exact on both nodes and both channels.
    for (auto& connection : getConnections())
        if (connection == wanted)
            return true;

    return false;
}

bool ZRTAudioGraphManager::destinationContainsAnyConnections (int destinationNode, int channel)
{
    const juce::ScopedLock structure (getStructureLock());
    auto* node = getNodeProcessor (destinationNode);

    // This reads the node base's own per-channel record, not the graph. A non-node-base, an
    // unknown ID or an out-of-range channel gives false.
    if (node == nullptr || ! juce::isPositiveAndBelow (channel, static_cast<int> (node->mInputChannels.size())))
        return false;

    return node->mInputChannels[static_cast<size_t> (channel)].connected;
}

int ZRTAudioGraphManager::getSourceNodeToDestination (int destinationNode, int destinationChannel)
{
    const NodeAndChannel destination { NodeID (static_cast<juce::uint32> (destinationNode)), destinationChannel };

    // With several sources into one channel, the first in getConnections order wins. It returns -1
    // when nothing is connected.
    for (auto& connection : getConnections())
        if (connection.destination == destination)
            return static_cast<int> (connection.source.node.value);

    return -1;
}

//==============================================================================
void ZRTAudioGraphManager::setNodeBypassed (int id, bool bypassed)
{
    const juce::ScopedLock structure (getStructureLock());
    auto* node = nodeForID (NodeID (static_cast<juce::uint32> (id)));

    if (node == nullptr)
        return;

    auto* nodeBase = dynamic_cast<ZRTProcessorNodeBase*> (node->getProcessor());

    // The stored state is written before the early return below, so the tree reflects the request
    // even when the node already has that bypass state.
    if (nodeBase != nullptr)
        nodeBase->mNodeState.setProperty (ZRTNodeBasePropertyIdentifiers::Bypassed, bypassed, nullptr);

    if (node->isBypassed() == bypassed)
        return;

    // Work that allocates or frees (preparing, releasing) runs under the node's own lock only;
    // the audio thread skips a node it cannot lock at once, so it never waits for this.
    if (isGraphPrepared())
    {
        // Resources change only once the graph has been prepared; before that, the host's
        // preparation takes care of them.
        if (bypassed && node->isPrepared())
            releaseNodeResources (*node);
        else if (! bypassed && ! node->isPrepared())
            prepareNodeAtGraphSettings (*node);
    }

    // The parameter is set and its listeners are told explicitly, so anything watching the bypass
    // parameter stays in step.
    if (auto* bypassParameter = node->getProcessor()->getBypassParameter())
    {
        const auto value = bypassed ? 1.0f : 0.0f;
        bypassParameter->setValue (value);
        bypassParameter->sendValueChangedMessageToListeners (value);
    }

    if (nodeBase != nullptr)
    {
        // These two atomics are always stored as complements of each other.
        nodeBase->mIsBypassed.store (bypassed);
        nodeBase->mUnbypassed.store (! bypassed);
    }

    // The graph's flag changes last, after resources, parameter and node base have been updated.
    node->setBypassedFlag (bypassed);
}

bool ZRTAudioGraphManager::getNodeBypassed (int id)
{
    // Reads the stored state property, not the node's graph flag, and defaults to false when the
    // property or the node base is missing.
    if (auto* nodeBase = getNodeProcessor (id))
        return static_cast<bool> (nodeBase->mNodeState.getProperty (ZRTNodeBasePropertyIdentifiers::Bypassed, false));

    return false;
}

ZRTProcessorNodeBase* ZRTAudioGraphManager::getNodeProcessor (int id)
{
    // IDs of 0 or below are rejected before the unsigned cast.
    if (id <= 0)
        return nullptr;

    if (auto* node = nodeForID (NodeID (static_cast<juce::uint32> (id))))
        return dynamic_cast<ZRTProcessorNodeBase*> (node->getProcessor());

    return nullptr;
}

juce::Array<ZRTProcessorNodeBase*> ZRTAudioGraphManager::getNodeProcessors()
{
    juce::Array<ZRTProcessorNodeBase*> result;
    const auto numNodes = getNumNodes();

    // Probes the IDs 1 through getNumNodes. For example, with 4 nodes it tries IDs 1 to 4; a node
    // base with an ID outside that range is not collected.
    for (int id = 1; id <= numNodes; ++id)
        if (auto* nodeBase = getNodeProcessor (id))
            result.add (nodeBase);

    return result;
}

ZRTProcessorGroup* ZRTAudioGraphManager::getProcessorGroup (int index)
{
    // An index out of range gives nullptr rather than failing.
    return juce::isPositiveAndBelow (index, mProcessorGroups.size()) ? mProcessorGroups.getUnchecked (index) : nullptr;
}

ZRTProcessorGroupBank* ZRTAudioGraphManager::getProcessorGroupBank (int index)
{
    return juce::isPositiveAndBelow (index, mProcessorGroupBanks.size()) ? mProcessorGroupBanks.getUnchecked (index) : nullptr;
}

//==============================================================================
juce::String ZRTAudioGraphManager::getNodeNameForTree (int nodeID)
{
    // A reverse lookup in the name-to-ID map: the first name whose ID matches is returned,
    // otherwise "ERROR".
    for (auto& [name, id] : ZRTNodeDefines::NodeStringToIDMap)
        if (id == nodeID)
            return name;

    return "ERROR";
}

juce::String ZRTAudioGraphManager::getChannelNameForTree (int nodeID, int channel, bool isSource)
{
    // IDs outside 1 to 5 give "ERROR".
    if (nodeID < 1 || nodeID > 5)
        return "ERROR";

    if (nodeID == effectNodeID)
    {
        // The source side uses the output-name map and the destination side the input-name map.
        // Any other node writes the plain number, for example channel 3 as "3".
        const auto& names = isSource ? ZRTPellixNodeInfo::OutputIDToNameMap : ZRTPellixNodeInfo::InputIDToNameMap;
        const auto found = names.find (channel);
        return found != names.end() ? found->second : juce::String ("ERROR");
    }

    return juce::String (channel);
}

int ZRTAudioGraphManager::getChannelFromTree (int nodeID, const juce::String& channelName, bool isSource)
{
    // This is the inverse of getChannelNameForTree, with -1 meaning the node or name is unknown.
    if (nodeID < 1 || nodeID > 5)
        return -1;

    if (nodeID == effectNodeID)
    {
        const auto& names = isSource ? ZRTPellixNodeInfo::OutputNameToIDMap : ZRTPellixNodeInfo::InputNameToIDMap;
        const auto found = names.find (channelName);
        return found != names.end() ? found->second : -1;
    }

    // Leading sign and digits, as stored files have always been read; other text reads as 0.
    return std::atoi (channelName.toRawUTF8());
}

juce::ValueTree ZRTAudioGraphManager::getConnectionsValueTree (juce::String type)
{
    // An empty type falls back to "Connections". Each graph connection, MIDI ones included,
    // becomes one child in getConnections order.
    juce::ValueTree tree { juce::Identifier (type.isNotEmpty() ? type : juce::String ("Connections")) };

    for (auto& connection : getConnections())
    {
        const auto sourceID = static_cast<int> (connection.source.node.value);
        const auto destinationID = static_cast<int> (connection.destination.node.value);

        juce::ValueTree child { CONNECTION_IDENTIFIER };
        child.setProperty (SOURCE_NODE_IDENTIFIER, getNodeNameForTree (sourceID), nullptr);
        child.setProperty (SOURCE_CHANNEL_IDENTIFIER, getChannelNameForTree (sourceID, connection.source.channel, true), nullptr);
        child.setProperty (DESTINATION_NODE_IDENTIFIER, getNodeNameForTree (destinationID), nullptr);
        child.setProperty (DESTINATION_CHANNEL_IDENTIFIER, getChannelNameForTree (destinationID, connection.destination.channel, false), nullptr);
        tree.appendChild (child, nullptr);
    }

    return tree;
}

void ZRTAudioGraphManager::setConnectionsValueTree (juce::ValueTree tree)
{
    // Held throughout, so that no rebuild sees the connections half replaced.
    const juce::ScopedLock structure (getStructureLock());
    // Closing the gate stops each removal and addition below from triggering a rebuild of its own.
    setRebuildGraphOnChange (false);

    // Each removal notifies both node ends, just as a single removal does.
    for (auto& connection : getConnections())
        _removeConnectionAndUpdateDestinationNode (connection);

    for (const auto& child : tree)
    {
        if (! child.hasType (CONNECTION_IDENTIFIER))
        {
            logLine ("Connections: skipped a child of type \"" + child.getType().toString() + "\"");
            continue;
        }

        const auto sourceName = child.getProperty (SOURCE_NODE_IDENTIFIER).toString();
        const auto sourceChannelName = child.getProperty (SOURCE_CHANNEL_IDENTIFIER).toString();
        const auto destinationName = child.getProperty (DESTINATION_NODE_IDENTIFIER).toString();
        const auto destinationChannelName = child.getProperty (DESTINATION_CHANNEL_IDENTIFIER).toString();

        const auto sourceID = ZRTNodeDefines::getNodeID (sourceName);
        const auto destinationID = ZRTNodeDefines::getNodeID (destinationName);

        if (sourceID < 0 || destinationID < 0)
        {
            logLine ("Connections: skipped a connection with an unknown node (\"" + sourceName + "\" to \""
                     + destinationName + "\")");
            continue;
        }

        const auto sourceChannel = getChannelFromTree (sourceID, sourceChannelName, true);
        const auto destinationChannel = getChannelFromTree (destinationID, destinationChannelName, false);

        // -1 is the unknown-channel result of getChannelFromTree, so text reading "-1" is also
        // skipped here.
        if (sourceChannel == -1 || destinationChannel == -1)
        {
            logLine ("Connections: skipped a connection with an unknown channel (\"" + sourceChannelName + "\" to \""
                     + destinationChannelName + "\")");
            continue;
        }

        // Each child is added as a mono connection; a stereo pair is stored as two children.
        createAndAddConnection (sourceID, sourceChannel, destinationID, destinationChannel, false);
    }

    // Reapplies each node base's stored bypass, which also prepares or releases nodes so that they
    // match the loaded state.
    for (auto* nodeBase : getNodeProcessors())
        setNodeBypassed (nodeBase->mNodeID, getNodeBypassed (nodeBase->mNodeID));

    // Reopening the gate triggers the single rebuild once it returns to 0.
    setRebuildGraphOnChange (true);
}

//==============================================================================
void ZRTAudioGraphManager::setRebuildGraphOnChange (bool allow)
{
    // A rebuild is requested only when the moved gate reads 0. For example, two false calls need
    // two true calls before the second one rebuilds.
    if (moveRebuildGate (allow ? 1 : -1) == 0)
        rebuildGraph();
}

void ZRTAudioGraphManager::resetGraph()
{
    reset();
}

void ZRTAudioGraphManager::prepareNode (int id)
{
    // An unknown ID is ignored.
    if (auto* node = nodeForID (NodeID (static_cast<juce::uint32> (id))))
        prepareNodeAtGraphSettings (*node);
}

void ZRTAudioGraphManager::releaseNode (int id)
{
    // An unknown ID is ignored.
    if (auto* node = nodeForID (NodeID (static_cast<juce::uint32> (id))))
        releaseNodeResources (*node);
}

void ZRTAudioGraphManager::rebuildGraph()
{
    // Nothing happens while the gate is held or before prepareToPlay has run; reopening the gate
    // calls this again.
    if (getRebuildGate() != 0 || ! isGraphPrepared())
        return;

    // A graph whose build was held back by the gate builds once the gate opens, as long as the
    // host's preparation is still in force.
    if (! isPrepared() && ! hasValidPreparedSettings())
        return;

    // On the message thread the rebuild is handled at once; from any other thread it is posted as
    // an async update.
    if (juce::MessageManager::existsAndIsCurrentThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void ZRTAudioGraphManager::addGraphListener (GraphListener* listener)
{
    mGraphListeners->add (listener);
}

void ZRTAudioGraphManager::removeGraphListener (GraphListener* listener)
{
    mGraphListeners->remove (listener);
}

//==============================================================================
void ZRTAudioGraphManager::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    QuorvelAudio::AudioProcessorGraph::prepareToPlay (sampleRate, maximumBlockSize);
    // The flag is set only after the base preparation, so that rebuildGraph and setNodeBypassed
    // see the graph as prepared once its settings exist.
    mGraphPrepared.store (true);
}

void ZRTAudioGraphManager::renderingSequenceRebuilt()
{
    // Checked because the destructor resets the list first, so a rebuild reaching here afterwards
    // does nothing.
    if (mGraphListeners != nullptr)
        mGraphListeners->callExcludingOnMessageThread (nullptr, [] (GraphListener* l) { l->graphRebuilt(); }, false);
}

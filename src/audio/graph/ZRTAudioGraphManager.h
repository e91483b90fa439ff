#pragma once

#include "audio/graph/AudioProcessorGraph.h"
#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <atomic>
#include <memory>

class ZRTProcessorGroup;
class ZRTProcessorGroupBank;
template <typename ListenerType>
class ZRTSafeListenerList;

/** The instance's audio graph together with the operations the rest of the system uses on it:
    connections by node ID and channel (node bases keep their own record of links), bypass,
    the rebuild gate, single-node preparation, the connections tree of presets and rebuild
    notifications.

    Structural operations hold the graph's structure lock for their whole run, so applying a
    connections tree on the host's thread never races a rebuild on the message thread. */
class ZRTAudioGraphManager : public QuorvelAudio::AudioProcessorGraph,
                             public ZRTAudioGraphManagerInterface,
                             public ZRTProcessorAccess
{
public:
    static const juce::Identifier CONNECTION_IDENTIFIER;          // "Connection"
    static const juce::Identifier SOURCE_NODE_IDENTIFIER;         // "SourceNode"
    static const juce::Identifier SOURCE_CHANNEL_IDENTIFIER;      // "SourceChannel"
    static const juce::Identifier DESTINATION_NODE_IDENTIFIER;    // "DestinationNode"
    static const juce::Identifier DESTINATION_CHANNEL_IDENTIFIER; // "DestinationChannel"

    explicit ZRTAudioGraphManager (ZRTProcessorInterface* processorInterface);
    ~ZRTAudioGraphManager() override;

    //==============================================================================
    // ZRTAudioGraphManagerInterface
    void createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) override;
    void findAndRemoveConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) override;
    bool sourceHasConnectionToDestination (int sourceNode, int destinationNode) override;
    void removeAllConnectionsToDestination (int destinationNode, int destinationChannel) override;
    bool connectionExists (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel) override;
    bool destinationContainsAnyConnections (int destinationNode, int channel) override;
    int getSourceNodeToDestination (int destinationNode, int destinationChannel) override;
    void setNodeBypassed (int id, bool bypassed) override;
    bool getNodeBypassed (int id) override;
    ZRTProcessorNodeBase* getNodeProcessor (int id) override;
    juce::Array<ZRTProcessorNodeBase*> getNodeProcessors() override;
    ZRTProcessorGroup* getProcessorGroup (int index) override;
    ZRTProcessorGroupBank* getProcessorGroupBank (int index) override;
    juce::ValueTree getConnectionsValueTree (juce::String type) override;
    void setConnectionsValueTree (juce::ValueTree tree) override;
    void setRebuildGraphOnChange (bool allow) override;
    void resetGraph() override;
    void prepareNode (int id) override;
    void releaseNode (int id) override;
    bool isGraphPrepared() override { return mGraphPrepared.load(); }
    void rebuildGraph() override;
    void notifyLatencyChangeInGraphNode() override { setNodeLatencyChanged(); }
    bool didAnyNodeLatencyChanged() const override { return hasNodeLatencyChanged(); }
    void addGraphListener (GraphListener* listener) override;
    void removeGraphListener (GraphListener* listener) override;

    //==============================================================================
    /** Runs the graph's preparation, then marks the graph as prepared once and for all. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Tells the graph listeners on the message thread (always deferred). */
    void renderingSequenceRebuilt() override;

    /** The name a node ID has in the connections tree ("ERROR" for unknown IDs). */
    static juce::String getNodeNameForTree (int nodeID);
    /** The name a channel has in the connections tree: for node 3 the effect node's channel
        name (`isSource` picks its output names), for nodes 1, 2, 4 and 5 the decimal number,
        "ERROR" otherwise. */
    static juce::String getChannelNameForTree (int nodeID, int channel, bool isSource);
    /** The channel a tree name stands for, or -1 when it names none. */
    static int getChannelFromTree (int nodeID, const juce::String& channelName, bool isSource);

private:
    void _addConnectionAndUpdateDestinationNode (const Connection& connection);
    void _removeConnectionAndUpdateDestinationNode (const Connection& connection);
    void logLine (const juce::String& text);

    juce::OwnedArray<ZRTProcessorGroup> mProcessorGroups;
    juce::OwnedArray<ZRTProcessorGroupBank> mProcessorGroupBanks;
    std::unique_ptr<ZRTSafeListenerList<GraphListener>> mGraphListeners;
    std::atomic<bool> mGraphPrepared { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTAudioGraphManager)
};

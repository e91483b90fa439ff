#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ZRTProcessorNodeBase;
class ZRTProcessorGroup;
class ZRTProcessorGroupBank;

/** What the rest of the system uses of the instance's audio graph: connections addressed by node
    ID and channel, node bypass, suspension of rebuilds, preparation of single nodes, the
    connections as a value tree, and rebuild notifications.

    Unless stated otherwise the operations run on the message thread, or on the host thread while
    it restores the plug-in's state. */
class ZRTAudioGraphManagerInterface
{
public:
    /** Told on the message thread after each rebuild of the render sequence. */
    class GraphListener
    {
    public:
        virtual ~GraphListener() = default;
        virtual void graphRebuilt() = 0;
    };

    virtual ~ZRTAudioGraphManagerInterface() = default;

    /** The node's processor when it is a node base; null otherwise. Any thread; never allocates. */
    virtual ZRTProcessorNodeBase* getNodeProcessor (int id) = 0;
    /** Every node-base processor in node order. Any thread; allocates the returned array. */
    virtual juce::Array<ZRTProcessorNodeBase*> getNodeProcessors() = 0;

    virtual void createAndAddConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) = 0;
    virtual void findAndRemoveConnection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel, bool stereo) = 0;
    virtual bool connectionExists (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel) = 0;
    virtual bool sourceHasConnectionToDestination (int sourceNode, int destinationNode) = 0;
    /** Whether an input channel of a node base has any link; false for any other node or channel. */
    virtual bool destinationContainsAnyConnections (int destinationNode, int channel) = 0;
    virtual void removeAllConnectionsToDestination (int destinationNode, int destinationChannel) = 0;
    /** The source node of the first connection into (node, channel), or -1. */
    virtual int getSourceNodeToDestination (int destinationNode, int destinationChannel) = 0;

    /** Writes "Bypassed" into the node's state and releases (bypass) or prepares (un-bypass) it. */
    virtual void setNodeBypassed (int id, bool bypassed) = 0;
    /** The node's stored "Bypassed" property; false for a node that is not a node base. */
    virtual bool getNodeBypassed (int id) = 0;

    virtual ZRTProcessorGroup* getProcessorGroup (int index) = 0;
    virtual ZRTProcessorGroupBank* getProcessorGroupBank (int index) = 0;

    /** The connections as a tree of the given type with one "Connection" child each. */
    virtual juce::ValueTree getConnectionsValueTree (juce::String type) = 0;
    /** Replaces every connection with those of the tree; causes at most one rebuild. */
    virtual void setConnectionsValueTree (juce::ValueTree tree) = 0;

    /** Moves the rebuild gate: false suspends rebuilds, the matching true allows them again. */
    virtual void setRebuildGraphOnChange (bool allow) = 0;
    /** Resets every node's processor. */
    virtual void resetGraph() = 0;
    /** Prepares or releases one node at the graph's settings. Never on the audio thread. */
    virtual void prepareNode (int id) = 0;
    virtual void releaseNode (int id) = 0;
    virtual bool isGraphPrepared() = 0;
    virtual void rebuildGraph() = 0;
    virtual void notifyLatencyChangeInGraphNode() = 0;
    virtual bool didAnyNodeLatencyChanged() const = 0;
    virtual void addGraphListener (GraphListener* listener) = 0;
    virtual void removeGraphListener (GraphListener* listener) = 0;
};

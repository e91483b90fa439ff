/*
 * Lets knob-container tests decide which modulation connections exist without building them in the
 * real audio graph. ScriptedModulationGraph wraps the processor's graph manager. Queries from the
 * modulation manager's modulator source, and depth-link queries, are answered from two sets the
 * test fills, and every other call is forwarded. KnobContainerRig installs the processor's
 * modulation manager and this scripted graph into the shared services at construction, so a
 * container built afterwards from those services sees the scripted answers. connect() fills the
 * sets and writes a connection's attributes, and stored() reads one back from the parameter's node
 * tree.
 */
#pragma once

// A real processor behind the test harness, with the processor's modulation manager, and an
// audio graph whose modulation connections the test decides: "a connection exists" and "its
// depth is modulated" answer from two sets, everything else goes to the processor's graph.

#include "ui/BindingTestRig.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameters.h"

#include <set>
#include <utility>

namespace pellix::test
{
class ScriptedModulationGraph final : public ZRTAudioGraphManagerInterface
{
public:
    // Holds only a reference, so the wrapped graph manager must outlive this object.
    explicit ScriptedModulationGraph (ZRTAudioGraphManagerInterface& realGraph) : real (realGraph) {}

    /** (node, channel) pairs that a modulator's connection reaches. */
    std::set<std::pair<int, int>> connections;
    /** (node, channel) pairs whose links make a connection depth-modulated. */
    std::set<std::pair<int, int>> depthLinks;

    // Only a query whose source is exactly the modulator source node and channel is scripted,
    // looked up by its destination pair. Any other source reaches the real graph, so ordinary
    // audio connections keep their real answers.
    bool connectionExists (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel) override
    {
        if (sourceNode == ZRTModulationManager::ModulatorSourceNode && sourceChannel == ZRTModulationManager::ModulatorSourceChannel)
            return connections.count ({ destinationNode, destinationChannel }) > 0;
        return real.connectionExists (sourceNode, sourceChannel, destinationNode, destinationChannel);
    }

    // Never consults the real graph: a destination reports connections only if the test inserted
    // its pair into depthLinks, whatever the real graph holds.
    bool destinationContainsAnyConnections (int destinationNode, int channel) override
    {
        return depthLinks.count ({ destinationNode, channel }) > 0;
    }

    ZRTProcessorNodeBase* getNodeProcessor (int id) override { return real.getNodeProcessor (id); }
    juce::Array<ZRTProcessorNodeBase*> getNodeProcessors() override { return real.getNodeProcessors(); }
    void createAndAddConnection (int a, int b, int c, int d, bool s) override { real.createAndAddConnection (a, b, c, d, s); }
    // Erases the destination pair (c, d) from the scripted connections whatever the source node
    // and channel are, then forwards. depthLinks is left as it was, so a removed connection can
    // still report depth links.
    void findAndRemoveConnection (int a, int b, int c, int d, bool s) override
    {
        connections.erase ({ c, d });
        real.findAndRemoveConnection (a, b, c, d, s);
    }
    bool sourceHasConnectionToDestination (int a, int b) override { return real.sourceHasConnectionToDestination (a, b); }
    void removeAllConnectionsToDestination (int a, int b) override { real.removeAllConnectionsToDestination (a, b); }
    int getSourceNodeToDestination (int a, int b) override { return real.getSourceNodeToDestination (a, b); }
    void setNodeBypassed (int id, bool bypassed) override { real.setNodeBypassed (id, bypassed); }
    bool getNodeBypassed (int id) override { return real.getNodeBypassed (id); }
    ZRTProcessorGroup* getProcessorGroup (int index) override { return real.getProcessorGroup (index); }
    ZRTProcessorGroupBank* getProcessorGroupBank (int index) override { return real.getProcessorGroupBank (index); }
    juce::ValueTree getConnectionsValueTree (juce::String type) override { return real.getConnectionsValueTree (type); }
    void setConnectionsValueTree (juce::ValueTree tree) override { real.setConnectionsValueTree (tree); }
    void setRebuildGraphOnChange (bool allow) override { real.setRebuildGraphOnChange (allow); }
    void resetGraph() override { real.resetGraph(); }
    void prepareNode (int id) override { real.prepareNode (id); }
    void releaseNode (int id) override { real.releaseNode (id); }
    bool isGraphPrepared() override { return real.isGraphPrepared(); }
    void rebuildGraph() override { real.rebuildGraph(); }
    void notifyLatencyChangeInGraphNode() override { real.notifyLatencyChangeInGraphNode(); }
    bool didAnyNodeLatencyChanged() const override { return real.didAnyNodeLatencyChanged(); }
    void addGraphListener (GraphListener* listener) override { real.addGraphListener (listener); }
    void removeGraphListener (GraphListener* listener) override { real.removeGraphListener (listener); }

private:
    ZRTAudioGraphManagerInterface& real;
};

/** The rig the knob container's tests share: a bound parameter of the product with its real
    node tree, session locks, highlight state and modulation attributes, and scripted graph
    answers about modulation connections. */
struct KnobContainerRig : BindingTestRig
{
    // The base rig is constructed first and the graph member is initialised before this body runs,
    // so both the processor and the address handed to the services are valid here.
    KnobContainerRig()
    {
        services.setModulationManager (processor->getModulationManager());
        services.setAudioGraphManager (&graph);
    }

    // Dereferences without a check, so the processor must supply a modulation manager and a
    // highlight state.
    ZRTModulationManager& modulation() { return *processor->getModulationManager(); }
    ZRTModulationHighlightState& highlight() { return *modulation().getHighlightState(); }

    /** Makes the connection (parameter, modulator) exist, with its attributes. */
    void connect (int parameterIndex, int modulator, float amount, bool bipolar = false, bool bypassed = false, bool depthModulated = false,
                  float depthRange = 0.0f)
    {
        const auto& info = parameter (parameterIndex).getParamInfo();
        // The channel comes from the parameter's info and the modulator index, the same derivation
        // the manager's own lookups use, so the pair inserted here matches what connectionExists
        // is later asked for.
        const auto channel = ZRTModulationManager::getDestinationChannel (info, modulator);
        graph.connections.insert ({ info.nodeID, channel });
        // A depth link is recorded only on request, so by default the connection reads as not
        // depth-modulated.
        if (depthModulated)
            graph.depthLinks.insert ({ info.nodeID, channel });

        // Amount and bipolar go through the manager, while bypass and depth range are written
        // straight onto the parameter's node tree without an undo manager.
        modulation().setModulationAmount (parameterIndex, modulator, amount);
        modulation().setModulationBipolar (parameterIndex, modulator, bipolar);
        auto tree = nodeTree (info.nodeID);
        tree.setProperty (propertyName (parameterIndex, ZRTParamInfo::bypass, modulator), bypassed, nullptr);
        tree.setProperty (propertyName (parameterIndex, ZRTParamInfo::depthModRange, modulator), depthRange, nullptr);
    }

    juce::Identifier propertyName (int parameterIndex, ZRTParamInfo::ModulatorPropertyType type, int modulator)
    {
        return ZRTModulationManager::getModulationPropertyName (parameter (parameterIndex).getParamInfo(), type, modulator);
    }

    float stored (int parameterIndex, ZRTParamInfo::ModulatorPropertyType type, int modulator)
    {
        const auto& info = parameter (parameterIndex).getParamInfo();
        // A property that was never set reads back as a void var, which converts to 0.
        return static_cast<float> (nodeTree (info.nodeID).getProperty (propertyName (parameterIndex, type, modulator)));
    }

    // Initialised from the processor that the base rig has already built. It has to be declared as
    // a member so its address stays fixed while the services point at it.
    ScriptedModulationGraph graph { *processor->getAudioGraphManagerInterface() };
};
} // namespace pellix::test

#pragma once

// A real processor (parameters, session, graph with its effect node) behind a processor
// interface that counts fades: the widgets under test reach the real managers through
// CoreServicesHarness, which also owns real global settings.

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"
#include "shell/PellixAudioProcessor.h"
#include "support/CoreServicesHarness.h"
#include "support/TestSupportFolder.h"

#include <memory>

namespace pellix::test
{
/** The node the binding tests' controls are bound to: the chorus. */
inline constexpr int effectNode = ZRTNodeDefines::PellixMainNodeID;

struct BindingTestRig
{
    BindingTestRig()
    {
        services.setParameterManager (processor->getParameterManagerInterface());
        services.setSessionInfo (processor->getSessionInfo());
        services.setAudioGraphManager (processor->getAudioGraphManagerInterface());
        services.setProcessor (processor.get());
    }

    ZRTParameter& parameter (int index) { return *processor->getParameterManagerInterface()->getParameterForID (index); }
    juce::ValueTree nodeTree (int nodeID) { return processor->getParameterManagerInterface()->getNodeValueTree (nodeID); }
    juce::ValueTree& sessionTree() { return processor->getSessionInfo()->mTree; }
    juce::ValueTree& globalTree() { return services.getGlobalInfoObject().getGlobalValueTree(); }
    ZRTProcessorNodeBase* node (int nodeID) { return processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeID); }

    TemporarySupportFolder supportFolder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    CoreServicesHarness services;
};

/** Counts the property changes a tree tells its listeners. */
struct PropertyChangeCounter final : juce::ValueTree::Listener
{
    explicit PropertyChangeCounter (juce::ValueTree treeToWatch) : tree (std::move (treeToWatch)) { tree.addListener (this); }
    ~PropertyChangeCounter() override { tree.removeListener (this); }
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { ++count; }

    juce::ValueTree tree;
    int count = 0;
};
} // namespace pellix::test

#pragma once

// A real processor with the product view as the editor builds it, and the chorus node at hand:
// prepared for 44.1 kHz with the chorus as it ships (the node tests' rig), or never prepared.

#include "audio/dsp/PellixNodeTestsSupport.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTPellixView.h"
#include "support/SignalHelpers.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellix::test
{
class ProductViewRig
{
public:
    explicit ProductViewRig (bool prepared = true)
    {
        if (prepared)
            mNodeRig = std::make_unique<PellixNodeRig>();
        else
            mUnprepared = std::make_unique<PellixAudioProcessor>();

        mNode = dynamic_cast<ZRTPellixNode*> (processor().getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID));
        EXPECT_NE (mNode, nullptr);
        mView = PellixAudioProcessorEditor::buildProductView (&processor());
        mView->setBounds (0, 0, 746, 431);
    }

    ~ProductViewRig() { mView.reset(); }

    PellixAudioProcessor& processor() { return mNodeRig != nullptr ? mNodeRig->processor() : *mUnprepared; }
    ZRTPellixNode& node() { return *mNode; }
    ZRTPellixView& view() { return *mView; }
    /** The node rig's helpers; only for a prepared rig. */
    PellixNodeRig& nodeRig() { return *mNodeRig; }
    ZRTParameter& parameter (int index) { return *processor().getParameterManagerInterface()->getParameterForID (index); }
    void setMapped (int index, float mappedValue) { nodeRig().setMapped (index, mappedValue); }
    void setProperty (const juce::Identifier& property, const juce::var& value) { nodeRig().setProperty (property, value); }
    juce::var property (const juce::Identifier& property) { return mNode->mNodeState.getProperty (property); }

    /** Runs noise through the processor, as a host's blocks would. */
    void runAudio (int samples = 8192, float level = 0.5f) { nodeRig().render (makeNoise (2, samples, 3, level)); }

private:
    TemporarySupportFolder mSupport;
    std::unique_ptr<PellixNodeRig> mNodeRig;
    std::unique_ptr<PellixAudioProcessor> mUnprepared;
    ZRTPellixNode* mNode = nullptr;
    std::unique_ptr<ZRTPellixView> mView;
};
} // namespace pellix::test

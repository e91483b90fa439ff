#pragma once

// A real processor with the product view as the editor builds it, and the chorus node at hand.

#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTPellixView.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "shell/ProcessorTestHost.h"
#include "support/SignalHelpers.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <memory>

namespace pellix::test
{
class ProductViewRig
{
public:
    /** A processor prepared for 44.1 kHz (or left unprepared), with the view at design size. */
    explicit ProductViewRig (bool prepared = true)
        : mProcessor (prepared ? makePreparedProcessor (44100.0, 512) : std::make_unique<PellixAudioProcessor>())
    {
        if (prepared)
        {
            // The shared helper makes the mix dry; the view tests want the chorus as it ships.
            auto& mix = parameter (ZRTParameters::DryWet);
            mix.setValue (mix.getDefaultValue());
        }

        mNode = dynamic_cast<ZRTPellixNode*> (mProcessor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID));
        EXPECT_NE (mNode, nullptr);
        mView = PellixAudioProcessorEditor::buildProductView (mProcessor.get());
        mView->setBounds (0, 0, 746, 431);
    }

    ~ProductViewRig() { mView.reset(); }

    PellixAudioProcessor& processor() { return *mProcessor; }
    ZRTPellixNode& node() { return *mNode; }
    ZRTPellixView& view() { return *mView; }
    ZRTParameter& parameter (int index) { return *mProcessor->getParameterManagerInterface()->getParameterForID (index); }

    void setMapped (int index, float mappedValue)
    {
        auto& p = parameter (index);
        p.setValue (p.convertMappedToNormalised (mappedValue));
    }

    void setProperty (const juce::Identifier& property, const juce::var& value)
    {
        mNode->mNodeState.setProperty (property, value, nullptr);
    }

    juce::var property (const juce::Identifier& property) { return mNode->mNodeState.getProperty (property); }

    /** Runs noise through the processor, as a host's blocks would. */
    void runAudio (int samples = 8192, float level = 0.5f)
    {
        renderInBlocks (*mProcessor, makeNoise (2, samples, 3, level), 512);
    }

private:
    TemporarySupportFolder mSupport;
    std::unique_ptr<PellixAudioProcessor> mProcessor;
    ZRTPellixNode* mNode = nullptr;
    std::unique_ptr<ZRTPellixView> mView;
};
} // namespace pellix::test

/*
 * Builds this product's editor: a main view whose content is the product view, laid out at a fixed
 * design size and scaled as a whole. buildProductView assembles the product view with its preset
 * bar, top-bar buttons and meters, binds them all to ZRTPellixNode::nodeID and connects the view.
 * The constructor then places that view inside the main view. resized scales by the ratio of the
 * current width to the base width, and the destructor detaches the OpenGL context before the views
 * are destroyed.
 */
#include "editor/PellixAudioProcessorEditor.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTPellixView.h"
#include "editor/ZRTTopBarButtons.h"

std::unique_ptr<ZRTPellixView> PellixAudioProcessorEditor::buildProductView (ZRTProcessorInterface* processorInterface)
{
    auto view = std::make_unique<ZRTPellixView> (processorInterface, 0);
    view->setNodeID (ZRTPellixNode::nodeID);
    auto* panel = view.get();
    // The preset bar's callbacks capture the raw view pointer. This holds only because the view
    // takes ownership of the bar through setPresetBar below, so the bar cannot outlive the view it
    // asks.
    auto presetBar = std::make_unique<ZRTEffectPanelPresetBar> (
        processorInterface,
        ZRTEffectPanelPresetBar::PanelInfo { [panel] { return panel->getNodeID(); },
                                             [panel] { return panel->getSubPresetGroupName(); } },
        view->getOptions());
    presetBar->setTopBarButtons (std::make_unique<ZRTTopBarTooltipButton> (processorInterface),
                                 std::make_unique<ZRTTopBarNotificationButton> (processorInterface),
                                 std::make_unique<ZRTTopBarSettingsButton> (processorInterface));
    view->setPresetBar (std::move (presetBar));
    view->getInputMeter().setNodeAndIO (ZRTPellixNode::nodeID, ZRTMiniMeterTarget::Input);
    view->getOutputMeter().setNodeAndIO (ZRTPellixNode::nodeID, ZRTMiniMeterTarget::Output);
    // Called after the node ID and both meter targets are set, so the view is connected only once
    // its bindings are complete.
    view->connectToNode();
    return view;
}

PellixAudioProcessorEditor::PellixAudioProcessorEditor (juce::AudioProcessor& audioProcessor,
                                                        ZRTProcessorInterface* processorInterface)
    : ZRTEditorBase (audioProcessor, processorInterface)
{
    auto mainView = std::make_unique<ZRTMainView> (processorInterface);

    mainView->setContent (buildProductView (processorInterface));

    mMainView = std::move (mainView);
    mMainView->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
    mMainView->setVisible (true);
    // addChildComponent leaves visibility as it is; the setVisible call above is what makes the
    // view shown.
    addChildComponent (mMainView.get());

    applyDesignSize (DESIGN_WIDTH, DESIGN_HEIGHT);
}

PellixAudioProcessorEditor::~PellixAudioProcessorEditor()
{
    // The OpenGL context is detached while the main view still exists, before the reset below
    // destroys it.
    detachOpenGLContext();
    mMainView.reset();
}

ZRTPellixView* PellixAudioProcessorEditor::getProductView() const noexcept
{
    // Null when there is no main view or when its content is not a ZRTPellixView.
    return mMainView != nullptr ? dynamic_cast<ZRTPellixView*> (mMainView->getContent()) : nullptr;
}

void PellixAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (ZRTInterfaceDefines::Colors::MONO_900);
}

void PellixAudioProcessorEditor::resized()
{
    ZRTEditorBase::resized();

    // A zero base width would make the division below meaningless.
    if (mMainView == nullptr || getBaseWidth() <= 0)
        return;

    // With a base width of 746 and an editor 1119 wide, the scale is 1.5, so the 746 x 431 view is
    // drawn at 1119 x 646.5.
    const auto scale = (float) getWidth() / (float) getBaseWidth();
    mMainView->setTransform (juce::AffineTransform::scale (scale));
    // The bounds stay in design units; the transform alone does the scaling.
    mMainView->setBounds (0, 0, DESIGN_WIDTH, DESIGN_HEIGHT);
}

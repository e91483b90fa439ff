#include "editor/ZRTPellixView.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "core/ZRTMessage.h"
#include "core/ZRTMessageNames.h"
#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTInterfaceFonts.h"
#include "definitions/ZRTPellixTooltips.h"
#include "definitions/ZRTSharedTooltips.h"
#include "parameters/ZRTParameter.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/styles/ZRTDD_FlatText.h"
#include "ui/foundation/styles/ZRTDD_FlatTextCentered.h"

#include <utility>

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Ids = ZRTPellixNodeInfo;

constexpr ZRTNewShadowsMode syncButtonShadowMode = 19;

void fillShade (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Path shade;
    const auto r = area.toFloat();
    shade.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 7.0f, 7.0f, false, false, true, true);
    g.setColour (Colors::MONO_900.withAlpha (juce::uint8 (0x40)));
    g.fillPath (shade);
}
} // namespace

ZRTPellixView::ZRTPellixView (ZRTProcessorInterface* processorInterface, ZRTEffectPanelType)
    : ZRTEffectPanelBase (processorInterface),
      mModBypassButton (processorInterface),
      mSyncButton (processorInterface),
      mRateKnob (processorInterface),
      mDepthKnob (processorInterface),
      mRandomizeKnob (processorInterface),
      mVoiceCountDropdown (processorInterface),
      mChorusModeButton (processorInterface),
      mTimeKnob (processorInterface),
      mWidthKnob (processorInterface),
      mFeedbackKnob (processorInterface),
      mFilterBypassButton (processorInterface),
      mFilterModeDropdown (processorInterface),
      mHighPassKnob (processorInterface),
      mLowPassKnob (processorInterface)
{
    _configureControls();

    listenToMessage (ZRTMessageNames::PresetLoadFinished);
    listenToMessage (ZRTMessageNames::SubPresetLoadFinished);
}

ZRTPellixView::~ZRTPellixView()
{
    // The displays read the node; they go before the buttons whose callbacks reach them.
    mTapDisplay.reset();
    mFilterGraphic.reset();
    mLfoScope.reset();
}

juce::String ZRTPellixView::makeDepthTooltip()
{
    return juce::String ("Modulation Depth\n\nAdjust the depth of the internal modulation applied to ") + "the effect"
           + ". Setting this to 0% will enable manual control with no modulation.";
}

void ZRTPellixView::_configureControls()
{
    using Style = ZRTParameterKnobStyle;

    const auto configureKnob = [] (ZRTKnobContainer& knob, Style style, const juce::String& tooltip)
    {
        knob.setKnobStyle (style);
        knob.getParameterKnob().setTooltip (tooltip);
    };

    // The power switches of the two sections: a click re-runs the enablement rules.
    const auto configureBypass = [this] (ZRTButton& button, const juce::String& tooltip)
    {
        ZRTGraphicHelpers::setBypassButtonStyle (&button, true, Colors::MONO_400);
        button.setClickingTogglesState (true);
        button.setTooltip (tooltip);
        button.onClick = [this] { verifyEnablementStates(); };
        addAndMakeVisible (button);
    };

    mSyncButton.setButtonStyle (ZRTButtonStyle::NeumorphicText);
    mSyncButton.setButtonText ("Sync");
    mSyncButton.styleObject->ownerShadow->setShadowMode (syncButtonShadowMode);
    mSyncButton.setClickingTogglesState (true);
    mSyncButton.setTooltip (ZRTMorphingLFOTooltips::RateSync);
    addAndMakeVisible (mSyncButton);

    configureKnob (mRateKnob, Style::RotaryDarkSteelMini, ZRTMorphingLFOTooltips::Rate);
    addAndMakeVisible (mRateKnob);
    configureKnob (mDepthKnob, Style::RotaryMacroSmall, makeDepthTooltip());
    addAndMakeVisible (mDepthKnob);
    configureKnob (mTimeKnob, Style::RotaryMacroSmall, ZRTPellixTooltips::Time);
    addAndMakeVisible (mTimeKnob);
    configureKnob (mWidthKnob, Style::RotaryGear, ZRTPellixTooltips::Width);
    addAndMakeVisible (mWidthKnob);
    {
        // The voice count as a big number, nothing around it.
        auto style = std::make_unique<ZRTDD_FlatText>();
        style->justification = juce::Justification::centred;
        style->font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;
        style->showArrows = false;
        style->showSeparators = false;
        style->showDownArrow = false;
        style->shadowActive = false;
        auto& box = *mVoiceCountDropdown.comboBox;
        box.dimTextOnHover = true; // read when the look builds the text box
        mVoiceCountDropdown.dropdownStyle = std::move (style);
        mVoiceCountDropdown.updateFromDropdownStyle();
        for (const int voices : { 2, 4, 8, 12, 16, 24 })
            box.addItem (juce::String (voices), voices);
        box.setTooltip (ZRTPellixTooltips::VoiceCount);
        addAndMakeVisible (mVoiceCountDropdown);
    }
    configureKnob (mFeedbackKnob, Style::RotaryGear, ZRTPellixTooltips::Feedback);
    addAndMakeVisible (mFeedbackKnob);

    // Both states look alike: only the text tells the mode.
    mChorusModeButton.setButtonStyle (ZRTButtonStyle::TextOne);
    auto& modeStyle = *mChorusModeButton.styleObject;
    modeStyle.font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    modeStyle.colours.on = modeStyle.colours.off;
    modeStyle.colours.onHover = modeStyle.colours.offHover;
    mChorusModeButton.setClickingTogglesState (true);
    mChorusModeButton.setTooltip (ZRTPellixTooltips::ChorusMode);
    mChorusModeButton.onClick = [this] { verifyEnablementStates(); };
    addAndMakeVisible (mChorusModeButton);

    {
        auto style = std::make_unique<ZRTDD_FlatTextCentered>();
        style->font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
        style->justification = juce::Justification::centred;
        auto& box = *mFilterModeDropdown.comboBox;
        box.dimTextOnHover = true; // read when the look builds the text box
        mFilterModeDropdown.dropdownStyle = std::move (style);
        mFilterModeDropdown.updateFromDropdownStyle();
        box.addItem ("Filter", 1);
        box.addItem ("Multi-Band", 2);
        box.setTooltip (ZRTPellixTooltips::FilterMode);
        box.onChange = [this] { verifyEnablementStates(); };
        addAndMakeVisible (mFilterModeDropdown);
    }
    configureKnob (mHighPassKnob, Style::RotaryLightSteelMini, ZRTPellixTooltips::HPFreq);
    addAndMakeVisible (mHighPassKnob);
    configureKnob (mLowPassKnob, Style::RotaryLightSteelMini, ZRTPellixTooltips::LPFreq);
    addAndMakeVisible (mLowPassKnob);

    configureBypass (mModBypassButton, ZRTSharedEffectTooltips::ModBypass);

    configureKnob (mRandomizeKnob, Style::RotaryDarkSteelMini, ZRTMorphingLFOTooltips::Randomize);
    addAndMakeVisible (mRandomizeKnob);

    configureBypass (mFilterBypassButton, ZRTPellixTooltips::FilterBypass);

    // A change that arrives through a binding (automation, another view, undo) re-shades too.
    for (auto* button : { &mModBypassButton, &mFilterBypassButton, &mChorusModeButton })
        button->onUpdatedFromBinding = [this] { verifyEnablementStates(); };
}

juce::String ZRTPellixView::getSubPresetGroupName()
{
    return "Pellix";
}

void ZRTPellixView::connectToNode()
{
    auto* processorInterface = getProcessorInterface();
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    // A missing node, or one of another kind, leaves the displays without a node: they stay empty.
    mNode = dynamic_cast<ZRTPellixNode*> (graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr);

    mTapDisplay = std::make_unique<ZRTPellixDisplay> (processorInterface, mNode);
    mTapDisplay->setCallVBlankCallback (true);
    addAndMakeVisible (*mTapDisplay);

    mLfoScope = std::make_unique<ZRTEffectMorphingLFODisplay> (processorInterface);
    mLfoScope->getComponentShadow().setShadowActive (false);
    mLfoScope->setCallVBlankCallback (true);
    addAndMakeVisible (*mLfoScope);
    mLfoScope->setNodeID (mNodeID);

    mFilterGraphic = std::make_unique<ZRTPellixFilterGraphic> (processorInterface);
    mFilterGraphic->getComponentShadow().setShadowActive (false);
    addAndMakeVisible (*mFilterGraphic);
    mFilterGraphic->setNode (mNode);
    mFilterGraphic->setCallVBlankCallback (true);

    // The displays sit above the backplate but below the controls drawn over them.
    for (auto* display : std::initializer_list<juce::Component*> { mTapDisplay.get(), mLfoScope.get(), mFilterGraphic.get() })
        display->toBack();
    mBackplate.toBack();

    mVoiceCountDropdown.comboBox->setNodePropertyID (mNodeID, Ids::VoiceCountOptionPropertyIdentifier);
    mSyncButton.setNodePropertyID (mNodeID, Ids::ModRateCurrentMappingPropertyIdentifier);
    _bindKnob (mRateKnob, ZRTPellixNode::ModRate);
    // Switching between Hz and tempo sync keeps the nearest equivalent rate, not the knob position.
    if (auto* rate = _getNodeParameter (ZRTPellixNode::ModRate))
        rate->setConvertOnMappingSwitch (true);
    _bindKnob (mDepthKnob, ZRTPellixNode::ModDepth);
    _bindKnob (mRandomizeKnob, ZRTPellixNode::ModRandomize);
    _bindKnob (mTimeKnob, ZRTPellixNode::TimeNorm);
    _bindKnob (mWidthKnob, ZRTPellixNode::Width);
    _bindKnob (mHighPassKnob, ZRTPellixNode::HPFreq);
    _bindKnob (mLowPassKnob, ZRTPellixNode::LPFreq);
    _bindKnob (mFeedbackKnob, ZRTPellixNode::Feedback);
    _bindKnob (mInputGain, ZRTPellixNode::InputGain);
    _bindKnob (mDryWet, ZRTPellixNode::DryWet);
    _bindKnob (mOutputGain, ZRTPellixNode::OutputGain);

    for (auto* frameKnob : { &mInputGain, &mDryWet, &mOutputGain })
        addAndMakeVisible (*frameKnob);
    mModBypassButton.setNodePropertyID (mNodeID, Ids::ModBypassPropertyIdentifier);
    mChorusModeButton.setNodePropertyID (mNodeID, Ids::SmoothModeActivePropertyIdentifier);
    mFilterBypassButton.setNodePropertyID (mNodeID, Ids::FilterBypassPropertyIdentifier);
    // Item index 0 "Filter" is false, 1 "Multi-Band" true.
    mFilterModeDropdown.comboBox->setNodePropertyID (mNodeID, Ids::CrossoverModeActivePropertyIdentifier);
    mInputSendButton.setNodePropertyID (mNodeID, Ids::InputSendModePropertyIdentifier);
    mLimiterButton.setNodePropertyID (mNodeID, Ids::OutputLimiterModePropertyIdentifier);

    _layOutDisplays();

    if (mChorusModeButton.onClick)
        mChorusModeButton.onClick();

    verifyEnablementStates();
}

ZRTParameter* ZRTPellixView::_getNodeParameter (int slot) const
{
    if (mNode == nullptr || mNode->mParameterHandler == nullptr)
        return nullptr;

    const auto& parameters = mNode->mParameterHandler->mParameters;
    return juce::isPositiveAndBelow (slot, (int) parameters.size()) ? parameters[(size_t) slot] : nullptr;
}

void ZRTPellixView::_bindKnob (ZRTKnobContainer& knob, int slot)
{
    if (auto* parameter = _getNodeParameter (slot))
        knob.connectToParameter (parameter->getParameterIndex());
}

void ZRTPellixView::_applyFilterModeToGraphic()
{
    if (mFilterGraphic == nullptr)
        return;

    switch (mFilterModeDropdown.comboBox->getSelectedId())
    {
        case 1: mFilterGraphic->setMultiBand (false); break;
        case 2: mFilterGraphic->setMultiBand (true); break;
        default: return; // no selection: leave it
    }

    mFilterGraphic->repaint();
}

void ZRTPellixView::verifyEnablementStates()
{
    ZRTEffectPanelBase::verifyEnablementStates();

    const auto modulationOn = ! mModBypassButton.getToggleState();

    for (auto* control : std::initializer_list<juce::Component*> { &mDepthKnob, &mRateKnob, &mRandomizeKnob, &mSyncButton })
        control->setEnabled (modulationOn);

    if (mLfoScope != nullptr)
        mLfoScope->setEnabled (modulationOn);

    const auto filtersOn = ! mFilterBypassButton.getToggleState();

    for (auto* control : std::initializer_list<juce::Component*> { &mFilterModeDropdown, &mHighPassKnob, &mLowPassKnob })
        control->setEnabled (filtersOn);

    _applyFilterModeToGraphic();

    const juce::String modeText = mChorusModeButton.getToggleState() ? "Smooth" : "Glass";

    if (mChorusModeButton.getButtonText() != modeText)
    {
        mChorusModeButton.setButtonText (modeText);
        mChorusModeButton.repaint();
    }

    repaint();
}

void ZRTPellixView::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    if (message->name == ZRTMessageNames::PresetLoadFinished || message->name == ZRTMessageNames::SubPresetLoadFinished)
        verifyEnablementStates();
}

void ZRTPellixView::_layOutDisplays()
{
    if (mTapDisplay != nullptr)
        mTapDisplay->setBounds (Layout::tapDisplay);

    if (mLfoScope != nullptr)
        mLfoScope->setBounds (Layout::lfoScope);

    if (mFilterGraphic != nullptr)
        mFilterGraphic->setBounds (Layout::filterGraphic);
}

void ZRTPellixView::resized()
{
    ZRTEffectPanelBase::resized();

    _layOutDisplays();
    mModBypassButton.setBounds (Layout::modBypassButton);
    mSyncButton.setBounds (Layout::syncButton);
    mChorusModeButton.setBounds (Layout::chorusModeButton);
    mFilterBypassButton.setBounds (Layout::filterBypassButton);

    const std::pair<ZRTKnobContainer*, juce::Point<int>> knobCorners[] = {
        { &mRateKnob, Layout::rateKnob },         { &mDepthKnob, Layout::depthKnob },
        { &mRandomizeKnob, Layout::randomizeKnob }, { &mTimeKnob, Layout::timeKnob },
        { &mFeedbackKnob, Layout::feedbackKnob }, { &mWidthKnob, Layout::widthKnob },
        { &mHighPassKnob, Layout::highPassKnob }, { &mLowPassKnob, Layout::lowPassKnob },
    };

    for (const auto& [knob, corner] : knobCorners)
        knob->setTopLeftPosition (corner);
    mVoiceCountDropdown.setBounds (Layout::voiceCountDropdown);
    mFilterModeDropdown.setBounds (Layout::filterModeDropdown);
}

void ZRTPellixView::paintOverChildren (juce::Graphics& g)
{
    if (mModBypassButton.getToggleState())
        fillShade (g, Layout::modulationShade);

    if (mFilterBypassButton.getToggleState())
        fillShade (g, Layout::filterShade);
}

/*
 * Builds the chorus effect's editor page from a table of ControlRows that ties each member control
 * to a look, tooltip, binding, place and section. The constructor styles and adds the controls.
 * connectToNode must then run: it finds the node, creates the three displays, binds every row and
 * the frame controls, and applies the enablement rules once. verifyEnablementStates is re-run by
 * switch clicks, binding updates, filter-mode changes and preset-load messages. It enables rows by
 * section, keeps the filter graphic's mode and the chorus mode text in step, and repaints so
 * paintOverChildren can shade bypassed sections.
 */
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

// The four trailing booleans pick which corners curve: top left, top right, bottom left, bottom
// right.
void fillShade (juce::Graphics& g, juce::Rectangle<int> area)
{
    juce::Path shade;
    const auto r = area.toFloat();
    shade.addRoundedRectangle (r.getX(), r.getY(), r.getWidth(), r.getHeight(), 7.0f, 7.0f, false, false, true, true);
    g.setColour (Colors::MONO_900.withAlpha (juce::uint8 (0x40)));
    g.fillPath (shade);
}
} // namespace

// _makeControlRows runs from the initialiser list and holds references to controls, so those
// controls must be constructed before mControlRows. The panel type argument is unnamed and
// ignored.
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
      mLowPassKnob (processorInterface),
      mControlRows (_makeControlRows())
{
    // Rows are styled and added in table order, which sets their stacking order.
    for (const auto& row : mControlRows)
        _configureControl (row);

    // A preset load can flip the bypass switches and modes, so the enablement rules are re-run
    // when it finishes.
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

std::vector<ZRTPellixView::ControlRow> ZRTPellixView::_makeControlRows()
{
    using Style = ZRTParameterKnobStyle;
    using Node = ZRTPellixNode;
    using P = juce::Point<int>;
    using R = juce::Rectangle<int>;
    namespace Lfo = ZRTMorphingLFOTooltips;
    namespace Tip = ZRTPellixTooltips;

    // In the order the controls are added, bottom first: the time knob's area overlaps the width
    // and feedback knobs', and the later one takes the mouse where they do.
    return {
        { mSyncButton, ButtonLook::Sync, Lfo::RateSync, Ids::ModRateCurrentMappingPropertyIdentifier, R (61, 278, 74, 17), Section::Modulation },
        { mRateKnob, Style::RotaryDarkSteelMini, Lfo::Rate, Node::ModRate, P (13, 314), Section::Modulation },
        { mDepthKnob, Style::RotaryMacroSmall, makeDepthTooltip(), Node::ModDepth, P (27, 152), Section::Modulation },
        { mTimeKnob, Style::RotaryMacroSmall, Tip::Time, Node::TimeNorm, P (300, 239), Section::AlwaysOn },
        { mWidthKnob, Style::RotaryGear, Tip::Width, Node::Width, P (211, 258), Section::AlwaysOn },
        { mVoiceCountDropdown, DropdownLook::VoiceCount, Tip::VoiceCount, Ids::VoiceCountOptionPropertyIdentifier, R (654, 48, 81, 42), Section::AlwaysOn },
        { mFeedbackKnob, Style::RotaryGear, Tip::Feedback, Node::Feedback, P (423, 258), Section::AlwaysOn },
        { mChorusModeButton, ButtonLook::ChorusMode, Tip::ChorusMode, Ids::SmoothModeActivePropertyIdentifier, R (654, 153, 81, 23), Section::AlwaysOn },
        // Item index 0 "Filter" is false, 1 "Multi-Band" true.
        { mFilterModeDropdown, DropdownLook::FilterMode, Tip::FilterMode, Ids::CrossoverModeActivePropertyIdentifier, R (589, 204, 114, 22), Section::Filter },
        { mHighPassKnob, Style::RotaryLightSteelMini, Tip::HPFreq, Node::HPFreq, P (556, 314), Section::Filter },
        { mLowPassKnob, Style::RotaryLightSteelMini, Tip::LPFreq, Node::LPFreq, P (643, 314), Section::Filter },
        { mModBypassButton, ButtonLook::Bypass, ZRTSharedEffectTooltips::ModBypass, Ids::ModBypassPropertyIdentifier, R (6, 30, 34, 34), Section::AlwaysOn },
        { mRandomizeKnob, Style::RotaryDarkSteelMini, Lfo::Randomize, Node::ModRandomize, P (96, 314), Section::Modulation },
        { mFilterBypassButton, ButtonLook::Bypass, Tip::FilterBypass, Ids::FilterBypassPropertyIdentifier, R (546, 198, 34, 34), Section::AlwaysOn },
    };
}

void ZRTPellixView::_configureControl (const ControlRow& row)
{
    // Dispatch is by the control's dynamic type. A control matching no branch is still added, but
    // gets no style or tooltip.
    if (auto* knob = dynamic_cast<ZRTKnobContainer*> (&row.control))
    {
        knob->setKnobStyle (std::get<ZRTParameterKnobStyle> (row.look));
        // The tooltip belongs to the slider the user drags.
        knob->getParameterKnob().setTooltip (row.tooltip);
    }
    else if (auto* button = dynamic_cast<ZRTButton*> (&row.control))
    {
        _applyButtonLook (*button, std::get<ButtonLook> (row.look));
        button->setTooltip (row.tooltip);
    }
    else if (auto* dropdown = dynamic_cast<ZRTDropdown*> (&row.control))
    {
        _applyDropdownLook (*dropdown, std::get<DropdownLook> (row.look));
        // The tooltip goes on the inner combo box, the part that receives the hover.
        dropdown->comboBox->setTooltip (row.tooltip);
    }

    addAndMakeVisible (row.control);
}

void ZRTPellixView::_applyButtonLook (ZRTButton& button, ButtonLook look)
{
    // The ChorusMode look copies the off colours into the on colours, so only the button text
    // shows the state.
    switch (look)
    {
        case ButtonLook::Sync:
            button.setButtonStyle (ZRTButtonStyle::NeumorphicText);
            button.setButtonText ("Sync");
            button.styleObject->ownerShadow->setShadowMode (syncButtonShadowMode);
            break;

        case ButtonLook::Bypass:
            ZRTGraphicHelpers::setBypassButtonStyle (&button, true, Colors::MONO_400);
            break;

        case ButtonLook::ChorusMode:
        {
            button.setButtonStyle (ZRTButtonStyle::TextOne);
            auto& style = *button.styleObject;
            style.font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
            style.colours.on = style.colours.off;
            style.colours.onHover = style.colours.offHover;
            break;
        }
    }

    // Every look toggles on click, Sync included.
    button.setClickingTogglesState (true);

    // Sync returns before the hooks are set, so toggling it does not re-run the enablement rules.
    if (look == ButtonLook::Sync)
        return;

    // The switches: a click, or a change that arrives through the binding (automation,
    // another view, undo), re-runs the enablement rules and the shading.
    button.onClick = [this] { verifyEnablementStates(); };
    button.onUpdatedFromBinding = [this] { verifyEnablementStates(); };
}

void ZRTPellixView::_applyDropdownLook (ZRTDropdown& dropdown, DropdownLook look)
{
    auto& box = *dropdown.comboBox;
    // This flag is set before updateFromDropdownStyle so that the style applies it.
    box.dimTextOnHover = true; // read when the look builds the text box

    if (look == DropdownLook::VoiceCount)
    {
        auto style = std::make_unique<ZRTDD_FlatText>();
        style->justification = juce::Justification::centred;
        style->font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;
        style->showArrows = false;
        style->showSeparators = false;
        style->showDownArrow = false;
        style->shadowActive = false;
        dropdown.dropdownStyle = std::move (style);
        dropdown.updateFromDropdownStyle();

        // Each item ID equals its voice count (2 to 24). A JUCE ComboBox reserves ID 0 for no
        // selection, so these IDs are all usable.
        for (const int voices : { 2, 4, 8, 12, 16, 24 })
            box.addItem (juce::String (voices), voices);

        return;
    }

    auto style = std::make_unique<ZRTDD_FlatTextCentered>();
    style->font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    style->justification = juce::Justification::centred;
    dropdown.dropdownStyle = std::move (style);
    dropdown.updateFromDropdownStyle();
    // _applyFilterModeToGraphic reads these IDs: 1 means a single filter and 2 means multi-band.
    box.addItem ("Filter", 1);
    box.addItem ("Multi-Band", 2);
    // Only the filter-mode dropdown re-runs the rules. A voice-count change affects no section.
    box.onChange = [this] { verifyEnablementStates(); };
}

juce::String ZRTPellixView::getSubPresetGroupName()
{
    return "Pellix";
}

// Each call builds fresh displays; the unique_ptr assignments destroy any earlier ones.
void ZRTPellixView::connectToNode()
{
    auto* processorInterface = getProcessorInterface();
    auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;
    // A missing node, or one of another kind, leaves the displays without a node: they stay empty.
    mNode = dynamic_cast<ZRTPellixNode*> (graph != nullptr ? graph->getNodeProcessor (mNodeID) : nullptr);

    mTapDisplay = std::make_unique<ZRTPellixDisplay> (processorInterface, mNode);
    // The vblank callbacks drive each display's per-frame step.
    mTapDisplay->setCallVBlankCallback (true);
    addAndMakeVisible (*mTapDisplay);

    mLfoScope = std::make_unique<ZRTEffectMorphingLFODisplay> (processorInterface);
    mLfoScope->getComponentShadow().setShadowActive (false);
    mLfoScope->setCallVBlankCallback (true);
    addAndMakeVisible (*mLfoScope);
    // The LFO scope finds its data by node ID, unlike the other two displays, which hold the node
    // pointer.
    mLfoScope->setNodeID (mNodeID);

    mFilterGraphic = std::make_unique<ZRTPellixFilterGraphic> (processorInterface);
    mFilterGraphic->getComponentShadow().setShadowActive (false);
    addAndMakeVisible (*mFilterGraphic);
    // Until stepFrame sees a prepared node, the graphic stays blank.
    mFilterGraphic->setNode (mNode);
    mFilterGraphic->setCallVBlankCallback (true);

    // The displays sit above the backplate but below the controls drawn over them.
    for (auto* display : std::initializer_list<juce::Component*> { mTapDisplay.get(), mLfoScope.get(), mFilterGraphic.get() })
        display->toBack();
    // The backplate goes back last so it ends up below all three displays.
    mBackplate.toBack();

    for (const auto& row : mControlRows)
        _bindControl (row);

    // Switching between Hz and tempo sync keeps the nearest equivalent rate, not the knob position.
    if (auto* rate = _getNodeParameter (ZRTPellixNode::ModRate))
        rate->setConvertOnMappingSwitch (true);

    // The frame's gain and mix knobs are bound by node slot, like the page's knobs.
    _bindKnob (mInputGain, ZRTPellixNode::InputGain);
    _bindKnob (mDryWet, ZRTPellixNode::DryWet);
    _bindKnob (mOutputGain, ZRTPellixNode::OutputGain);

    for (auto* frameKnob : { &mInputGain, &mDryWet, &mOutputGain })
        addAndMakeVisible (*frameKnob);
    mInputSendButton.setNodePropertyID (mNodeID, Ids::InputSendModePropertyIdentifier);
    mLimiterButton.setNodePropertyID (mNodeID, Ids::OutputLimiterModePropertyIdentifier);

    // The displays are laid out here because resized may already have run before they existed.
    _layOutDisplays();

    // The handler that _applyButtonLook installed re-runs the enablement rules; it is called only
    // when one is set.
    if (mChorusModeButton.onClick)
        mChorusModeButton.onClick();

    verifyEnablementStates();
}

ZRTParameter* ZRTPellixView::_getNodeParameter (int slot) const
{
    if (mNode == nullptr || mNode->mParameterHandler == nullptr)
        return nullptr;

    const auto& parameters = mNode->mParameterHandler->mParameters;
    // Out-of-range slots give null, including negative ones. For example, slot 5 with five
    // parameters returns null.
    return juce::isPositiveAndBelow (slot, (int) parameters.size()) ? parameters[(size_t) slot] : nullptr;
}

void ZRTPellixView::_bindControl (const ControlRow& row)
{
    // An int binding binds only when the control is a knob container; on any other control it is
    // ignored.
    if (const auto* slot = std::get_if<int> (&row.binding))
    {
        if (auto* knob = dynamic_cast<ZRTKnobContainer*> (&row.control))
            _bindKnob (*knob, *slot);

        return;
    }

    const auto& property = std::get<juce::Identifier> (row.binding);

    // Identifier bindings go to the button itself or to a dropdown's inner combo box.
    if (auto* button = dynamic_cast<ZRTButton*> (&row.control))
        button->setNodePropertyID (mNodeID, property);
    else if (auto* dropdown = dynamic_cast<ZRTDropdown*> (&row.control))
        dropdown->comboBox->setNodePropertyID (mNodeID, property);
}

void ZRTPellixView::_bindKnob (ZRTKnobContainer& knob, int slot)
{
    // The knob connects by the parameter's own index, which need not equal the slot.
    if (auto* parameter = _getNodeParameter (slot))
        knob.connectToParameter (parameter->getParameterIndex());
}

void ZRTPellixView::_applyFilterModeToGraphic()
{
    if (mFilterGraphic == nullptr)
        return;

    // ID 1 turns off the complement curve and ID 2 turns it on. With nothing selected (ID 0), the
    // graphic is left as it is and not repainted.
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
    // The base rules run first, and the section rules below then override enablement for the rows.
    ZRTEffectPanelBase::verifyEnablementStates();

    const auto modulationOn = ! mModBypassButton.getToggleState();
    const auto filtersOn = ! mFilterBypassButton.getToggleState();

    // AlwaysOn rows, which include both bypass switches, are never disabled here, so a section can
    // always be switched back on.
    for (const auto& row : mControlRows)
    {
        if (row.section == Section::Modulation)
            row.control.setEnabled (modulationOn);
        else if (row.section == Section::Filter)
            row.control.setEnabled (filtersOn);
    }

    if (mLfoScope != nullptr)
        mLfoScope->setEnabled (modulationOn);

    _applyFilterModeToGraphic();

    // A toggled-on chorus mode button reads "Smooth" and an off one reads "Glass".
    const juce::String modeText = mChorusModeButton.getToggleState() ? "Smooth" : "Glass";

    // Text is set and repainted only when it differs, so repeated passes cost nothing.
    if (mChorusModeButton.getButtonText() != modeText)
    {
        mChorusModeButton.setButtonText (modeText);
        mChorusModeButton.repaint();
    }

    // The whole view is repainted so paintOverChildren can add or remove the section shading.
    repaint();
}

void ZRTPellixView::messageReceived (const ZRTMessage* message)
{
    if (message == nullptr)
        return;

    // Only the two preset-load messages this view listens for re-run the rules; any other message
    // is ignored.
    if (message->name == ZRTMessageNames::PresetLoadFinished || message->name == ZRTMessageNames::SubPresetLoadFinished)
        verifyEnablementStates();
}

void ZRTPellixView::_layOutDisplays()
{
    // Displays exist only after connectToNode, and resized can run before it.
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

    for (const auto& row : mControlRows)
    {
        // Point places move only the corner, so knobs keep their style's size. Rectangle places
        // set full bounds.
        if (const auto* corner = std::get_if<juce::Point<int>> (&row.place))
            row.control.setTopLeftPosition (*corner);
        else
            row.control.setBounds (std::get<juce::Rectangle<int>> (row.place));
    }
}

void ZRTPellixView::paintOverChildren (juce::Graphics& g)
{
    // The shading is painted over the children, so it darkens the bypassed section's controls as
    // well.
    if (mModBypassButton.getToggleState())
        fillShade (g, Layout::modulationShade);

    if (mFilterBypassButton.getToggleState())
        fillShade (g, Layout::filterShade);
}

// The product view as the editor builds it over a real processor: its controls' places, looks,
// tooltips and bindings, the enablement and shading rules, and the defaults it opens with.
#include "ProductViewTestRig.h"

#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "definitions/ZRTPellixTooltips.h"
#include "definitions/ZRTSharedTooltips.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Ids = ZRTPellixNodeInfo;

// Points inside the two shaded sections that no control covers.
const juce::Point<int> kModulationProbe { 180, 380 };
const juce::Point<int> kFilterProbe { 715, 385 };

juce::Colour shaded (juce::Colour base)
{
    return base.overlaidWith (Colors::MONO_900.withAlpha (juce::uint8 (0x40)));
}

struct ButtonCase
{
    const char* name;
    ZRTButton& button;
    juce::Rectangle<int> bounds;
    juce::Identifier property;
    juce::String tooltip;
};
} // namespace

TEST (PellixView, ControlsSitBindAndExplainThemselvesAsDesigned)
{
    ProductViewRig rig;
    auto& view = rig.view();
    EXPECT_EQ (view.getSubPresetGroupName(), "Pellix");
    EXPECT_EQ (view.getNodeID(), 3);
    EXPECT_EQ (view.getPanelType(), 0);
    EXPECT_EQ (view.getNode(), &rig.node());

    const ButtonCase buttons[] = {
        { "modulation bypass", view.getModBypassButton(), { 6, 30, 34, 34 }, Ids::ModBypassPropertyIdentifier,
          ZRTSharedEffectTooltips::ModBypass },
        { "sync", view.getSyncButton(), { 61, 278, 74, 17 }, Ids::ModRateCurrentMappingPropertyIdentifier,
          ZRTMorphingLFOTooltips::RateSync },
        { "chorus mode", view.getChorusModeButton(), { 654, 153, 81, 23 }, Ids::SmoothModeActivePropertyIdentifier,
          ZRTPellixTooltips::ChorusMode },
        { "filter bypass", view.getFilterBypassButton(), { 546, 198, 34, 34 }, Ids::FilterBypassPropertyIdentifier,
          ZRTPellixTooltips::FilterBypass },
        { "input send", view.getInputSendButton(), { 148, 405, 20, 20 }, Ids::InputSendModePropertyIdentifier,
          ZRTSharedEffectTooltips::EffectInputSend },
    };

    for (const auto& c : buttons)
    {
        EXPECT_EQ (c.button.getBounds(), c.bounds) << c.name;
        EXPECT_EQ (c.button.propertyID, c.property) << c.name;
        EXPECT_EQ (c.button.nodeIDs, juce::Array<int> (3)) << c.name;
        EXPECT_EQ (c.button.getTooltip(), c.tooltip) << c.name;
        EXPECT_TRUE (c.button.isVisible()) << c.name;
        EXPECT_EQ (c.button.getParentComponent(), &view) << c.name;
    }

    EXPECT_EQ (view.getModBypassButton().buttonStyle, ZRTButtonStyle::FlatSVG);
    EXPECT_EQ (view.getFilterBypassButton().buttonStyle, ZRTButtonStyle::FlatSVG);
    EXPECT_EQ (view.getSyncButton().buttonStyle, ZRTButtonStyle::NeumorphicText);
    EXPECT_EQ (view.getSyncButton().getButtonText(), "Sync");
    EXPECT_EQ (view.getChorusModeButton().buttonStyle, ZRTButtonStyle::TextOne);
    EXPECT_EQ (view.getInputSendButton().buttonStyle, ZRTButtonStyle::NeumorphicSVG);

    auto& limiter = view.getLimiterButton();
    EXPECT_EQ (limiter.getBounds(), juce::Rectangle<int> (708, 405, 20, 20));
    EXPECT_EQ (limiter.propertyID, Ids::OutputLimiterModePropertyIdentifier);
    EXPECT_EQ (limiter.getTooltip(), ZRTSharedEffectTooltips::SoftClipLimiterButton);
    EXPECT_EQ (view.getBackplate().getBounds(), juce::Rectangle<int> (0, 0, 746, 431));
    const auto backplateIndex = view.getIndexOfChildComponent (&view.getBackplate());
    for (auto* above : std::initializer_list<juce::Component*> { view.getTapDisplay(), view.getLfoScope(), view.getFilterGraphic(),
                                                                  &view.getInputMeter(), &view.getOutputMeter(), &limiter,
                                                                  &view.getModBypassButton(), &view.getSyncButton() })
        EXPECT_LT (backplateIndex, view.getIndexOfChildComponent (above)) << "the backplate lies beneath everything";

    EXPECT_EQ (ZRTPellixView::makeDepthTooltip(),
               "Modulation Depth\n\nAdjust the depth of the internal modulation applied to the effect. Setting this to 0% "
               "will enable manual control with no modulation.");

    // Clicking writes the bound property; the limiter steps through its three modes.
    MouseEvents::click (view.getInputSendButton(), { 10.0f, 10.0f });
    EXPECT_TRUE ((bool) rig.property (Ids::InputSendModePropertyIdentifier));
    limiter.mouseDown (MouseEvents::leftDown (limiter, { 10.0f, 10.0f }));
    EXPECT_EQ ((int) rig.property (Ids::OutputLimiterModePropertyIdentifier), 1);
}

struct KnobCase
{
    const char* name;
    ZRTKnobContainer& knob;
    ZRTParameterKnobStyle style;
    int parameter;
    juce::String tooltip;
};

// Every knob and slider: its look, its parameter and its tooltip; the page's knobs keep their
// style's size at their corner, the frame's sliders take their strip places.
TEST (PellixView, KnobsBindToTheirParametersWithTheirLooks)
{
    ProductViewRig rig;
    auto& view = rig.view();
    using Style = ZRTParameterKnobStyle;

    const KnobCase knobs[] = {
        { "rate", view.getRateKnob(), Style::RotaryDarkSteelMini, ZRTParameters::ModRate, ZRTMorphingLFOTooltips::Rate },
        { "depth", view.getDepthKnob(), Style::RotaryMacroSmall, ZRTParameters::ModDepth, ZRTPellixView::makeDepthTooltip() },
        { "randomize", view.getRandomizeKnob(), Style::RotaryDarkSteelMini, ZRTParameters::ModRandomize,
          ZRTMorphingLFOTooltips::Randomize },
        { "time", view.getTimeKnob(), Style::RotaryMacroSmall, ZRTParameters::TimeNorm, ZRTPellixTooltips::Time },
        { "width", view.getWidthKnob(), Style::RotaryGear, ZRTParameters::Width, ZRTPellixTooltips::Width },
        { "feedback", view.getFeedbackKnob(), Style::RotaryGear, ZRTParameters::Feedback, ZRTPellixTooltips::Feedback },
        { "high-pass", view.getHighPassKnob(), Style::RotaryLightSteelMini, ZRTParameters::HPFreq, ZRTPellixTooltips::HPFreq },
        { "low-pass", view.getLowPassKnob(), Style::RotaryLightSteelMini, ZRTParameters::LPFreq, ZRTPellixTooltips::LPFreq },
        { "input gain", view.getInputGain(), Style::SliderHorizontalTiny, ZRTParameters::InputGain,
          ZRTSharedEffectTooltips::EffectInputGain },
        { "output gain", view.getOutputGain(), Style::SliderHorizontalTiny, ZRTParameters::OutputGain,
          ZRTSharedEffectTooltips::EffectOutputGain },
        { "dry/wet", view.getDryWet(), Style::SliderHorizontalDryWet, ZRTParameters::DryWet, ZRTSharedEffectTooltips::EffectDryWet },
    };

    for (const auto& c : knobs)
    {
        EXPECT_EQ (c.knob.getKnobStyle(), c.style) << c.name;
        EXPECT_EQ (c.knob.parameterIndex, c.parameter) << c.name;
        EXPECT_EQ (c.knob.getParameterKnob().getTooltip(), c.tooltip) << c.name;
        EXPECT_TRUE (c.knob.isVisible()) << c.name;
        EXPECT_EQ (c.knob.getParentComponent(), &view) << c.name;
    }

    const std::pair<ZRTKnobContainer*, juce::Point<int>> corners[] = {
        { &view.getRateKnob(), { 13, 314 } },     { &view.getDepthKnob(), { 27, 152 } },
        { &view.getRandomizeKnob(), { 96, 314 } }, { &view.getTimeKnob(), { 300, 239 } },
        { &view.getFeedbackKnob(), { 423, 258 } }, { &view.getWidthKnob(), { 211, 258 } },
        { &view.getHighPassKnob(), { 556, 314 } }, { &view.getLowPassKnob(), { 643, 314 } },
    };
    for (const auto& [knob, corner] : corners)
        EXPECT_EQ (knob->getPosition(), corner) << knob->getParameterKnob().getTooltip().upToFirstOccurrenceOf ("\n", false, false);

    // The strip's sliders: the gains centred on their rectangles, dry/wet centred on the panel.
    EXPECT_EQ (view.getInputGain().getBounds().getCentre(), juce::Rectangle<int> (9, 405, 130, 22).getCentre());
    EXPECT_EQ (view.getOutputGain().getBounds().getCentre(), juce::Rectangle<int> (569, 405, 130, 22).getCentre());
    const auto dryWet = view.getDryWet().getBounds();
    EXPECT_EQ (dryWet.getY(), 406);
    EXPECT_LE (std::abs (dryWet.getCentreX() - 373), 1);

    // Turning a knob's parameter moves the knob: the binding is live.
    rig.setMapped (ZRTParameters::HPFreq, 500.0f);
    EXPECT_NEAR (view.getHighPassKnob().getParameterKnob().getValue(), 500.0, 0.01) << "the knob shows the mapped value";
}

// The filter section's knobs are greyed out while the filters are bypassed (as they ship), the
// modulation column's while the modulation is.
TEST (PellixView, BypassesGreyOutTheirSections)
{
    ProductViewRig rig;
    auto& view = rig.view();

    EXPECT_FALSE (view.getHighPassKnob().isEnabled());
    EXPECT_FALSE (view.getLowPassKnob().isEnabled());
    for (auto* knob : { &view.getRateKnob(), &view.getDepthKnob(), &view.getRandomizeKnob(), &view.getTimeKnob(),
                        &view.getWidthKnob(), &view.getFeedbackKnob(), &view.getInputGain(), &view.getDryWet() })
        EXPECT_TRUE (knob->isEnabled());

    MouseEvents::click (view.getFilterBypassButton(), { 17.0f, 17.0f });
    EXPECT_FALSE ((bool) rig.property (Ids::FilterBypassPropertyIdentifier));
    EXPECT_TRUE (view.getHighPassKnob().isEnabled());
    EXPECT_TRUE (view.getLowPassKnob().isEnabled());

    rig.setProperty (Ids::ModBypassPropertyIdentifier, true);
    for (auto* knob : { &view.getRateKnob(), &view.getDepthKnob(), &view.getRandomizeKnob() })
        EXPECT_FALSE (knob->isEnabled());
    EXPECT_TRUE (view.getTimeKnob().isEnabled());
}

// The two dropdowns: their places, items and tooltips; the voice count shows the option's
// count, the filter mode the crossover switch, and choosing writes the property back.
TEST (PellixView, DropdownsShowAndWriteTheirProperties)
{
    ProductViewRig rig;
    auto& view = rig.view();
    auto& voices = view.getVoiceCountDropdown();
    auto& mode = view.getFilterModeDropdown();

    EXPECT_EQ (voices.getBounds(), juce::Rectangle<int> (654, 48, 81, 42));
    EXPECT_EQ (mode.getBounds(), juce::Rectangle<int> (589, 204, 114, 22));
    EXPECT_EQ (voices.comboBox->getTooltip(), ZRTPellixTooltips::VoiceCount);
    EXPECT_EQ (mode.comboBox->getTooltip(), ZRTPellixTooltips::FilterMode);
    EXPECT_EQ (voices.comboBox->propertyID, Ids::VoiceCountOptionPropertyIdentifier);
    EXPECT_EQ (mode.comboBox->propertyID, Ids::CrossoverModeActivePropertyIdentifier);
    EXPECT_FALSE (voices.dropdownStyle->showArrows);
    EXPECT_FALSE (mode.dropdownStyle->showSeparators);
    EXPECT_TRUE (voices.comboBox->dimTextOnHover);
    EXPECT_TRUE (mode.comboBox->dimTextOnHover);

    ASSERT_EQ (voices.comboBox->getNumItems(), 6);
    EXPECT_EQ (voices.comboBox->getText(), "4") << "VoiceCountOption 1 as it ships";
    EXPECT_EQ (mode.comboBox->getText(), "Multi-Band") << "CrossoverModeActive as it ships";
    EXPECT_FALSE (mode.isEnabled()) << "the filters are bypassed as they ship";

    for (const auto& [option, text] : { std::pair { 0, "2" }, std::pair { 5, "24" }, std::pair { 3, "12" } })
    {
        rig.setProperty (Ids::VoiceCountOptionPropertyIdentifier, option);
        EXPECT_EQ (voices.comboBox->getText(), text) << option;
    }

    // Choosing "Filter" writes false and hides the complement in the graphic.
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
    EXPECT_TRUE (mode.isEnabled());
    mode.comboBox->setSelectedId (1, juce::sendNotificationSync);
    EXPECT_FALSE ((bool) rig.property (Ids::CrossoverModeActivePropertyIdentifier));
    EXPECT_FALSE (view.getFilterGraphic()->isMultiBand());
    mode.comboBox->setSelectedId (2, juce::sendNotificationSync);
    EXPECT_TRUE ((bool) rig.property (Ids::CrossoverModeActivePropertyIdentifier));
    EXPECT_TRUE (view.getFilterGraphic()->isMultiBand());

    voices.comboBox->setSelectedId (16, juce::sendNotificationSync);
    EXPECT_EQ ((int) rig.property (Ids::VoiceCountOptionPropertyIdentifier), 4);
}

// As the node ships: the filter section is greyed out and shaded, the modulation column is not,
// and the chorus mode reads "Smooth"; at twice the size the shading lies in the same places.
TEST (PellixView, OpensWithTheNodesDefaults)
{
    ProductViewRig rig;
    auto& view = rig.view();

    EXPECT_TRUE (view.getFilterBypassButton().getToggleState());
    EXPECT_FALSE (view.getModBypassButton().getToggleState());
    EXPECT_TRUE (view.getChorusModeButton().getToggleState());
    EXPECT_EQ (view.getChorusModeButton().getButtonText(), "Smooth");
    EXPECT_TRUE (view.getSyncButton().isEnabled());
    EXPECT_TRUE (view.getLfoScope()->isEnabled());
    EXPECT_TRUE (view.getFilterGraphic()->isMultiBand());
    EXPECT_EQ (view.getLimiterButton().getShownValue(), 0);
    EXPECT_FALSE (view.getInputSendButton().getToggleState());

    for (const auto scale : { 1.0f, 2.0f })
    {
        const auto withShade = renderComponent (view, scale);
        rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
        const auto withoutShade = renderComponent (view, scale);
        rig.setProperty (Ids::FilterBypassPropertyIdentifier, true);
        saveSnapshotIfRequested (withShade, "product-view-x" + juce::String (scale));

        const auto at = [scale] (juce::Point<int> p) { return (p.toFloat() * scale).roundToInt(); };
        const auto filter = at (kFilterProbe);
        const auto modulation = at (kModulationProbe);
        EXPECT_TRUE (pixelNear (withShade, filter.x, filter.y, shaded (withoutShade.getPixelAt (filter.x, filter.y)), 2))
            << "scale " << scale;
        EXPECT_NE (withShade.getPixelAt (filter.x, filter.y), withoutShade.getPixelAt (filter.x, filter.y));
        EXPECT_EQ (withShade.getPixelAt (modulation.x, modulation.y), withoutShade.getPixelAt (modulation.x, modulation.y))
            << "the modulation column is not shaded";
    }
}

// Bypassing the modulation greys out its controls and shades its column, whether by a click, by
// a change of the property (a sub-preset load) or by the load-finished messages.
TEST (PellixView, TheModulationSectionFollowsItsBypassWithoutAClick)
{
    ProductViewRig rig;
    auto& view = rig.view();
    const auto before = renderComponent (view);

    MouseEvents::click (view.getModBypassButton(), { 17.0f, 17.0f });
    EXPECT_TRUE ((bool) rig.property (Ids::ModBypassPropertyIdentifier));
    EXPECT_FALSE (view.getSyncButton().isEnabled());
    EXPECT_FALSE (view.getLfoScope()->isEnabled());
    const auto bypassed = renderComponent (view);
    EXPECT_TRUE (pixelNear (bypassed, kModulationProbe.x, kModulationProbe.y,
                            shaded (before.getPixelAt (kModulationProbe.x, kModulationProbe.y)), 2));

    // A sub-preset with modulation on: the property changes, no click.
    rig.setProperty (Ids::ModBypassPropertyIdentifier, false);
    EXPECT_FALSE (view.getModBypassButton().getToggleState());
    EXPECT_TRUE (view.getSyncButton().isEnabled());
    EXPECT_TRUE (view.getLfoScope()->isEnabled());
    EXPECT_EQ (renderComponent (view).getPixelAt (kModulationProbe.x, kModulationProbe.y),
               before.getPixelAt (kModulationProbe.x, kModulationProbe.y));

    // The switch changed without telling its binding: the load-finished message re-runs the rules.
    for (const auto* name : { "PRESET_LOAD_FINISHED", "SUB_PRESET_LOAD_FINISHED" })
    {
        view.getModBypassButton().setToggleState (true, juce::dontSendNotification);
        rig.processor().getMessageManagerInterface()->postMessage (name);
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! view.getSyncButton().isEnabled(); })) << name;
        view.getModBypassButton().setToggleState (false, juce::dontSendNotification);
        view.verifyEnablementStates();
    }
}

// Sync switches the rate's mapping and converts the rate to its nearest equivalent instead of
// keeping the knob's position.
TEST (PellixView, SwitchingSyncConvertsTheRate)
{
    ProductViewRig rig;
    auto& view = rig.view();
    auto& rate = rig.parameter (ZRTParameters::ModRate);
    ASSERT_GE (rate.getNumMappings(), 2);
    ASSERT_TRUE (rate.getConvertOnMappingSwitch());
    ASSERT_EQ (rate.getActiveMappingIndex(), 0);

    rig.setMapped (ZRTParameters::ModRate, 2.0f);
    const auto inHz = rate.getValue();

    MouseEvents::click (view.getSyncButton(), { 30.0f, 8.0f });
    EXPECT_TRUE (view.getSyncButton().getToggleState());
    EXPECT_EQ ((int) rig.property (Ids::ModRateCurrentMappingPropertyIdentifier), 1);
    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
    EXPECT_NE (rate.getValue(), inHz) << "the knob position of 2 Hz means something else in note values";

    MouseEvents::click (view.getSyncButton(), { 30.0f, 8.0f });
    EXPECT_EQ (rate.getActiveMappingIndex(), 0);
    EXPECT_NEAR (rate.convertNormalisedToMapped (rate.getValue()), 2.0f, 0.05f) << "back to the same rate";
}

TEST (PellixView, TheChorusModeButtonTellsTheModeByItsTextAlone)
{
    ProductViewRig rig;
    auto& button = rig.view().getChorusModeButton();
    const auto& colours = button.styleObject->colours;
    EXPECT_EQ (colours.on, colours.off);
    EXPECT_EQ (colours.onHover, colours.offHover);

    MouseEvents::click (button, { 40.0f, 11.0f });
    EXPECT_EQ (button.getButtonText(), "Glass");
    EXPECT_FALSE ((bool) rig.property (Ids::SmoothModeActivePropertyIdentifier));
    MouseEvents::click (button, { 40.0f, 11.0f });
    EXPECT_EQ (button.getButtonText(), "Smooth");
    EXPECT_TRUE ((bool) rig.property (Ids::SmoothModeActivePropertyIdentifier));
}

// A graph without the chorus node (or with another node under the id) leaves the displays
// without a node: the view builds, paints and binds the rest.
TEST (PellixView, AMissingNodeIsSkipped)
{
    ProductViewRig rig;

    for (const int nodeID : { 99, 1 })
    {
        ZRTPellixView view (&rig.processor(), 0);
        view.setNodeID (nodeID);
        view.connectToNode();
        view.setBounds (0, 0, 746, 431);
        EXPECT_EQ (view.getNode(), nullptr) << nodeID;
        EXPECT_TRUE (isFullyTransparent (renderComponent (*view.getTapDisplay()))) << nodeID;
        EXPECT_FALSE (view.getFilterGraphic()->stepFrame (true)) << nodeID;
        EXPECT_EQ (view.getLfoScope()->pullQueuedValues(), 0) << nodeID;
        renderComponent (view);
    }
}

// The page's controls are its rows and nothing else: every knob, button and dropdown of the view
// is a row or belongs to the frame, each row is a different child, and the rows run in the order
// the children were added, so the overlapping knobs stack as they always did.
TEST (PellixView, EveryControlOfThePageIsOneRowInTheOrderItWasAdded)
{
    ProductViewRig rig;
    auto& view = rig.view();
    const auto& rows = view.getControlRows();
    ASSERT_EQ (rows.size(), 14u);

    juce::Array<juce::Component*> inRows;
    int previousIndex = -1;

    for (const auto& row : rows)
    {
        const auto index = view.getIndexOfChildComponent (&row.control);
        EXPECT_GT (index, previousIndex) << row.tooltip.upToFirstOccurrenceOf ("\n", false, false);
        EXPECT_TRUE (row.control.isVisible());
        EXPECT_FALSE (inRows.contains (&row.control));
        previousIndex = index;
        inRows.add (&row.control);
    }

    const juce::Array<juce::Component*> frame { &view.getInputGain(), &view.getDryWet(), &view.getOutputGain(),
                                                &view.getInputSendButton(), &view.getLimiterButton() };

    for (auto* child : view.getChildren())
    {
        const auto isControl = dynamic_cast<ZRTKnobContainer*> (child) != nullptr || dynamic_cast<ZRTButton*> (child) != nullptr
                               || dynamic_cast<ZRTDropdown*> (child) != nullptr;

        if (isControl)
            EXPECT_TRUE (inRows.contains (child) || frame.contains (child)) << child->getName();
    }
}
} // namespace pellix::test

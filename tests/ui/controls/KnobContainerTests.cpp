// The knob container: layout of every style, the label's texts as the mouse moves, right-clicks,
// double-clicks and wheel turns from its parts, binding (also to a missing parameter), the
// hidden modulation parts, and image caching while the live value moves or stands.
#include "ui/controls/KnobContainerTestRig.h"
#include "ui/controls/KnobTestParameters.h"

#include "core/ZRTMessageManager.h"
#include "core/ZRTMessageNames.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "ui/controls/ZRTKnobContainer.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
using Style = ZRTParameterKnobStyle;
using Display = ZRTParameterLabel::DisplayValueType;

/** Counts the options menus the container asks for instead of showing them. */
class MenuCountingContainer final : public ZRTKnobContainer
{
public:
    using ZRTKnobContainer::ZRTKnobContainer;
    // Incremented once for each menu request; cases reset it to zero before each click.
    int menus = 0;

protected:
    // Replaces the real menu, so no popup opens during a test and each request is only counted.
    void showParameterOptionsMenu (const juce::MouseEvent&) override { ++menus; }
};

/** Records wheel turns that reach the container's parent. */
struct WheelRecorder final : juce::Component
{
    // Counts each wheel event that the container or its parts pass up to this parent.
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++turns; }
    int turns = 0;
};

class KnobContainer : public ::testing::Test
{
protected:
    KnobContainerRig rig;
    // Declared after the rig, so it is built from services that already hold the scripted graph
    // and the processor's modulation manager.
    std::unique_ptr<MenuCountingContainer> container = std::make_unique<MenuCountingContainer> (&rig.services);

    // Returns the rig's parameter at the same index, so tests can drive it and compare it with
    // what the controls show.
    ZRTParameter& bind (int index)
    {
        container->connectToParameter (index);
        return rig.parameter (index);
    }

    juce::String labelText() { return container->getParameterLabel().getText(); }
};

// One style's expected layout: the container's size, the bounds of the knob, label and modulation
// slider relative to the container, the label's justification flags and its font height.
struct LayoutRow
{
    Style style;
    juce::Rectangle<int> size;
    juce::Rectangle<int> knob;
    juce::Rectangle<int> label;
    juce::Rectangle<int> modSlider;
    int justification;
    float fontHeight;
};
} // namespace

//==============================================================================
TEST_F (KnobContainer, LaysOutEveryStyleKeepingItsTopLeftCorner)
{
    // Heights are taken from the interface's own font definitions rather than written as numbers,
    // so the rows follow those fonts.
    const auto sm = juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM).getHeight();
    const auto xsm = juce::Font (ZRTInterfaceDefines::Fonts::INTERTEXT_XSM).getHeight();
    // Kept as a plain int because rows are compared with Justification::getFlags().
    constexpr int bottom = juce::Justification::centredBottom;

    const LayoutRow rows[] {
        { Style::RotaryMacroSmall, { 144, 108 }, { 20, 0, 104, 90 }, { 15, 88, 115, 16 }, { 14, 22, 15, 15 }, bottom, sm },
        { Style::RotaryMacroLarge, { 218, 152 }, { 30, 0, 158, 134 }, { 22, 132, 174, 16 }, { 24, 24, 24, 24 }, bottom, sm },
        { Style::RotaryMacroMini, { 80, 85 }, { 17, 26, 46, 46 }, { 6, 65, 68, 16 }, { 9, 15, 15, 15 }, bottom, sm },
        { Style::RotaryGear, { 110, 89 }, { 0, 0, 110, 72 }, { 11, 69, 88, 16 }, { 7, 13, 15, 15 }, bottom, sm },
        // The small steel knobs move their label down by 4 and make it 3 lower.
        { Style::RotaryLightSteelMini, { 88, 66 }, { 21, 7, 46, 46 }, { 7, 50, 74, 13 }, { 6, 8, 15, 15 }, bottom, sm },
        { Style::RotaryDarkSteelMini, { 88, 66 }, { 21, 7, 46, 46 }, { 7, 50, 74, 13 }, { 6, 8, 15, 15 }, bottom, sm },
        { Style::SliderHorizontalSmall, { 115, 46 }, { 0, 4, 115, 20 }, { 17, 20, 80, 14 }, { 4, 24, 15, 15 }, bottom, sm },
        { Style::SliderVerticalSmall, { 34, 92 }, { 0, 6, 34, 72 }, { 2, 72, 30, 16 }, { 1, 8, 12, 12 }, bottom, sm },
        { Style::SliderVerticalMini, { 40, 64 }, { 0, 0, 40, 44 }, { 0, 44, 40, 16 }, { 1, 1, 12, 12 }, bottom, sm },
        { Style::SliderHorizontalLarge, { 189, 48 }, { 0, 4, 189, 26 }, { 47, 31, 94, 14 }, { 6, 31, 15, 15 }, bottom, sm },
        // The meter styles put the label below their own height, out of sight.
        { Style::SliderHorizontalMeterLarge, { 180, 30 }, { 19, 0, 156, 30 }, { 0, 224, 180, 14 }, { 1, 1, 15, 15 }, bottom, sm },
        { Style::SliderVerticalMeterLarge, { 40, 176 }, { 5, 0, 30, 156 }, { 0, 224, 40, 14 }, { 0, 161, 15, 15 }, bottom, sm },
        // Centred under the knob's bounds.
        { Style::SliderHorizontalTiny, { 130, 22 }, { 37, 0, 93, 10 }, { 38, 10, 91, 14 }, { 16, 4, 15, 15 }, juce::Justification::centred, xsm },
        // "Wet" at the slider's right end.
        { Style::SliderHorizontalDryWet, { 317, 20 }, { 38, 0, 239, 20 }, { 258, 2, 35, 14 }, { 17, 3, 15, 15 }, juce::Justification::centredLeft, sm },
    };

    // Each row gets a fresh container, so no layout from an earlier style carries over.
    for (const auto& row : rows)
    {
        SCOPED_TRACE (static_cast<int> (row.style));
        ZRTKnobContainer c (&rig.services);
        // The position is set before the style, so the size check below also proves that changing
        // style keeps the top-left corner at (10, 20).
        c.setTopLeftPosition (10, 20);
        c.setKnobStyle (row.style);

        EXPECT_EQ (c.getBounds(), row.size.withPosition (10, 20));
        EXPECT_EQ (c.getParameterKnob().getBounds(), row.knob);
        EXPECT_EQ (c.getParameterLabel().getBounds(), row.label);
        // The property label is expected to share the parameter label's bounds exactly, though it
        // stays hidden.
        EXPECT_EQ (c.getPropertyLabel().getBounds(), row.label);
        EXPECT_EQ (c.getModulationSlider().getBounds(), row.modSlider);
        EXPECT_EQ (c.getParameterLabel().getJustificationType().getFlags(), row.justification);
        EXPECT_FLOAT_EQ (c.getParameterLabel().getFont().getHeight(), row.fontHeight);
        EXPECT_TRUE (c.getParameterLabel().isVisible());
        EXPECT_FALSE (c.getPropertyLabel().isVisible());
        EXPECT_FALSE (c.getModulationSlider().isVisible());
        EXPECT_FALSE (c.getModulationAssignmentButton().isVisible());
        // The knob's layer group must fill the knob, so its bounds are the knob's moved to the
        // origin.
        EXPECT_EQ (c.getParameterKnob().getLayerGroup()->getBounds(), row.knob.withZeroOrigin());
    }
}

TEST_F (KnobContainer, AFixedSizeStaysCentredInAnyBoundsItIsGiven)
{
    struct Case
    {
        Style style;
        juce::Rectangle<int> given;
        juce::Rectangle<int> expected;
    };

    // Each expected rectangle is the given bounds' centre less half the fixed size, with both
    // halves cut by integer division. For RotaryGear in {100, 100, 300, 200} the centre is (250,
    // 200) and half of 110x89 is (55, 44), giving (195, 156). Bounds smaller than the size give
    // negative positions, such as (-50, -39), and a rectangle one pixel too large on each side
    // still lands at (0, 0).
    const Case cases[] {
        { Style::RotaryGear, { 100, 100, 300, 200 }, { 195, 156, 110, 89 } },
        { Style::RotaryGear, { 0, 0, 10, 10 }, { -50, -39, 110, 89 } },
        { Style::SliderHorizontalTiny, { 0, 0, 131, 23 }, { 0, 0, 130, 22 } },
        { Style::SliderHorizontalDryWet, { 50, 40, 400, 60 }, { 92, 60, 317, 20 } },
    };

    for (const auto& c : cases)
    {
        // One container is reused for every case, so the style is set again before the bounds each
        // time.
        container->setKnobStyle (c.style);
        container->setBounds (c.given);
        EXPECT_EQ (container->getBounds(), c.expected) << static_cast<int> (c.style);
        // The parts are laid out at the fixed size.
        EXPECT_EQ (container->getParameterKnob().getBounds(), container->getParameterKnob().getLayerGroup()->getParameterKnobBounds());
    }
}

TEST_F (KnobContainer, BindingReachesTheKnobAndTheLabel)
{
    auto& parameter = bind (ZRTParameters::HPFreq);

    EXPECT_TRUE (container->isConnected);
    EXPECT_TRUE (container->isLockable);
    // The knob and the label must both point at the rig's own parameter object, not at a copy.
    EXPECT_EQ (container->getParameterKnob().connectedParameter, &parameter);
    EXPECT_EQ (container->getParameterLabel().connectedParameter, &parameter);
    EXPECT_EQ (container->getModulationAssignmentButton().getParameterIndex(), ZRTParameters::HPFreq);
    EXPECT_EQ (labelText(), "Highpass");
    // The knob holds the mapped value, not the normalised one.
    EXPECT_DOUBLE_EQ (container->getParameterKnob().getValue(), parameter.getMappedValue());
}

TEST_F (KnobContainer, AMissingParameterLeavesTheContainerUnbound)
{
    // An index past the end of the table, so the lookup finds no parameter.
    container->connectToParameter (ZRTParameters::NumParameters + 3);
    EXPECT_FALSE (container->isConnected);
    EXPECT_EQ (container->getParameterKnob().connectedParameter, nullptr);

    // Nothing it does may reach a parameter.
    container->mouseDoubleClick (MouseEvents::make (container->getParameterKnob(), { 5.0f, 5.0f }, {}, 2));
    container->followLiveValue();
    container->updateDisplayedModulators();
    EXPECT_FALSE (container->isAnimating());
    EXPECT_EQ (labelText(), "");
}

TEST_F (KnobContainer, TheDryWetStyleNamesItsLabelWetAlsoWhenLocked)
{
    container->setKnobStyle (Style::SliderHorizontalDryWet);
    bind (ZRTParameters::DryWet);
    EXPECT_EQ (labelText(), "Wet");

    // The lock lives in the session info under the parameter's string identifier, and only the
    // lock-state message makes the label refresh, which then brackets the text.
    rig.processor->getSessionInfo()->setParameterLocked (ZRTParameters::StringID[ZRTParameters::DryWet], true);
    rig.parameter (ZRTParameters::DryWet).sendLockStateChangedMessage();
    EXPECT_EQ (labelText(), "[Wet]");

    // Another style drops the "Wet" naming and shows the full name, with the lock brackets kept.
    container->setKnobStyle (Style::SliderHorizontalTiny);
    EXPECT_EQ (labelText(), "[Dry Wet]");
}

//==============================================================================
TEST_F (KnobContainer, HoveringShowsTheValueAndLeavingTheName)
{
    auto& parameter = bind (ZRTParameters::ModDepth);
    auto& knob = container->getParameterKnob();
    // The expected text comes from the parameter's own conversion, so the test does not depend on
    // its number format.
    const auto valueText = parameter.getText (parameter.getValue(), 1);

    container->mouseEnter (MouseEvents::make (knob, { 10.0f, 10.0f }));
    EXPECT_EQ (labelText(), valueText);
    // The display type changes along with the text, so both are checked.
    EXPECT_EQ (container->getParameterLabel().getDisplayType(), Display::value);

    // The mouse is gone (no mouse source is over the control).
    container->mouseExit (MouseEvents::make (knob, { -5.0f, -5.0f }));
    EXPECT_EQ (labelText(), "Mod Depth");

    // Entering the container itself, or the label, shows the value too.
    container->mouseEnter (MouseEvents::make (*container, { 1.0f, 1.0f }));
    EXPECT_EQ (labelText(), valueText);
    // Leaving in between makes the next entry start again from the name.
    container->mouseExit (MouseEvents::make (*container, { -1.0f, -1.0f }));
    container->mouseEnter (MouseEvents::make (container->getParameterLabel(), { 1.0f, 1.0f }));
    EXPECT_EQ (labelText(), valueText);
}

TEST_F (KnobContainer, ADisabledContainerKeepsShowingTheName)
{
    bind (ZRTParameters::ModDepth);
    container->setEnabled (false);
    container->mouseEnter (MouseEvents::make (container->getParameterKnob(), { 10.0f, 10.0f }));
    EXPECT_EQ (labelText(), "Mod Depth");
}

TEST_F (KnobContainer, HoveringTheModulationSliderShowsTheModulatedValue)
{
    auto& parameter = bind (ZRTParameters::ModDepth); // default 50 %
    // Connects modulator 2 at amount 0.25, unipolar, not bypassed and without depth modulation.
    rig.connect (ZRTParameters::ModDepth, 2, 0.25f);
    // The slider appears only once the selected modulator has a connection the scripted graph
    // confirms.
    rig.highlight().setSelectedModulator (2);
    auto& slider = container->getModulationSlider();
    // Asserted rather than expected, since hovering a hidden slider would prove nothing.
    ASSERT_TRUE (slider.isVisible());

    container->mouseEnter (MouseEvents::make (slider, { 3.0f, 3.0f }));
    // The modulated value is the default 0.5 plus the amount 0.25, i.e. 0.75, in the parameter's
    // own text.
    EXPECT_EQ (labelText(), parameter.getText (0.75f, 1));
    EXPECT_EQ (container->getParameterLabel().getDisplayType(), Display::modulationAmount);

    // Leaving the slider restores the name although the mouse may still be in the container.
    container->mouseExit (MouseEvents::make (slider, { 3.0f, -3.0f }));
    EXPECT_EQ (labelText(), "Mod Depth");
}

TEST_F (KnobContainer, AParameterChangeShowsTheNameUnlessHovered)
{
    auto& parameter = bind (ZRTParameters::ModDepth);
    // The synthetic entry changes the label, but no real mouse source is over the knob.
    container->mouseEnter (MouseEvents::make (container->getParameterKnob(), { 10.0f, 10.0f }));

    // No mouse source is really over the control, so automation puts the name back.
    parameter.setValueNotifyingHost (0.9f);
    EXPECT_EQ (labelText(), "Mod Depth");
}

//==============================================================================
TEST_F (KnobContainer, PopupClicksOnItsPartsAskForOneMenuEach)
{
    bind (ZRTParameters::ModDepth);
    // Each click below is built from one of these button and key combinations.
    const auto right = juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier);
    const auto left = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
    const auto ctrlLeft = left.withFlags (juce::ModifierKeys::ctrlModifier);

    struct Case
    {
        const char* what;
        juce::Component* part;
        juce::ModifierKeys mods;
        int menus;
    };

    const Case cases[] {
        { "right on the knob", &container->getParameterKnob(), right, 1 },
        { "right on the label", &container->getParameterLabel(), right, 1 },
        { "right on the container", container.get(), right, 1 },
        { "right on the modulation slider", &container->getModulationSlider(), right, 0 },
        { "left on the knob", &container->getParameterKnob(), left, 0 },
        // Control is the command key here: a control-click is an ordinary click.
        { "control-left on the knob", &container->getParameterKnob(), ctrlLeft, 0 },
        // A right-click is the context click whatever keys are held, as everywhere on this desktop.
        { "control-right on the knob", &container->getParameterKnob(), right.withFlags (juce::ModifierKeys::ctrlModifier), 1 },
        { "control-right on the label", &container->getParameterLabel(), right.withFlags (juce::ModifierKeys::ctrlModifier), 1 },
    };

    for (const auto& c : cases)
    {
        // The counter is reset per case, so each expectation counts only that case's click.
        container->menus = 0;
        // Every event goes to the container itself, with the part as its source component, so this
        // tests how the container sorts clicks from its parts.
        container->mouseDown (MouseEvents::make (*c.part, { 2.0f, 2.0f }, c.mods));
        EXPECT_EQ (container->menus, c.menus) << c.what;
    }

    // Disabling must swallow even a plain right-click on the knob.
    container->setEnabled (false);
    container->menus = 0;
    container->mouseDown (MouseEvents::make (container->getParameterKnob(), { 2.0f, 2.0f }, right));
    EXPECT_EQ (container->menus, 0) << "disabled";
}

TEST_F (KnobContainer, APlainDoubleClickOnTheKnobResetsTheParameterToItsDefault)
{
    auto& parameter = bind (ZRTParameters::HPFreq);
    const auto defaultValue = parameter.getDefaultValue();

    struct Case
    {
        const char* what;
        juce::Component* part;
        juce::ModifierKeys mods;
        bool resets;
    };

    const Case cases[] {
        { "plain", &container->getParameterKnob(), {}, true },
        { "alt", &container->getParameterKnob(), juce::ModifierKeys (juce::ModifierKeys::altModifier), false },
        { "shift", &container->getParameterKnob(), juce::ModifierKeys (juce::ModifierKeys::shiftModifier), false },
        { "right button", &container->getParameterKnob(), juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier), false },
        { "on the label", &container->getParameterLabel(), {}, false },
    };

    for (const auto& c : cases)
    {
        // Every case first moves the value to 0.9, so only a reset can bring it back to the
        // default.
        parameter.setValueNotifyingHost (0.9f);
        // Created after that write, so only the double-click's own host notifications are counted.
        HostEventRecorder recorder (parameter);
        container->mouseDoubleClick (MouseEvents::make (*c.part, { 5.0f, 5.0f }, c.mods, 2));
        // Only the plain case, with no modifiers and on the knob, is expected to reset.
        EXPECT_EQ (parameter.getValue() == defaultValue, c.resets) << c.what;
        EXPECT_EQ (recorder.count ("value") > 0, c.resets) << c.what; // the host hears of it
    }
}

TEST_F (KnobContainer, AWheelTurnIsHandledOnceEitherByTheKnobOrByTheParent)
{
    WheelRecorder parent;
    parent.setBounds (0, 0, 400, 300);
    // The container needs a parent for any turn that is handed up to be observable.
    parent.addAndMakeVisible (*container);
    auto& parameter = bind (ZRTParameters::ModDepth);
    juce::MouseWheelDetails wheel {};
    // A non-zero vertical delta, so a knob that handles it must change its value.
    wheel.deltaY = 0.5f;

    // Over the knob, the knob turns and nothing scrolls.
    const auto before = parameter.getValue();
    container->getParameterKnob().mouseWheelMove (MouseEvents::make (container->getParameterKnob(), { 10.0f, 10.0f }), wheel);
    // The knob consumed the turn, so the parent must see none.
    EXPECT_NE (parameter.getValue(), before);
    EXPECT_EQ (parent.turns, 0);

    // Over the label, the label hands it up once and the container once more to the parent.
    container->getParameterLabel().mouseWheelMove (MouseEvents::make (container->getParameterLabel(), { 2.0f, 2.0f }), wheel);
    // The turn goes label to container to parent and counts once, not twice.
    EXPECT_EQ (parent.turns, 1);

    // A knob whose wheel is off passes the turn on.
    container->getParameterKnob().setScrollWheelEnabled (false);
    container->getParameterKnob().mouseWheelMove (MouseEvents::make (container->getParameterKnob(), { 10.0f, 10.0f }), wheel);
    EXPECT_EQ (parent.turns, 2);
    // Detaches the container from this local parent, which goes out of scope before the fixture's
    // container is destroyed.
    parent.removeChildComponent (container.get());
}

//==============================================================================
TEST_F (KnobContainer, TheModulationPartsStayHiddenWithoutAConnection)
{
    bind (ZRTParameters::ModDepth);
    auto& slider = container->getModulationSlider();
    EXPECT_EQ (slider.getName(), "ModSlider");
    EXPECT_FALSE (slider.isVisible());
    // Index -1 means the slider is bound to no modulator.
    EXPECT_EQ (slider.getModulatorIndex(), -1);

    // A designated modulator that is not connected shows nothing either.
    rig.highlight().setSelectedModulator (3);
    EXPECT_FALSE (slider.isVisible());

    // Connected: the slider shows that connection, bound to its amount property.
    rig.connect (ZRTParameters::ModDepth, 3, 0.5f);
    // The container refreshes its displayed modulators on this message, which arrives through the
    // message queue, so the test pumps messages until the slider shows.
    rig.processor->getMessageManagerInterface()->postMessage (ZRTMessageNames::PresetLoadFinished);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return slider.isVisible(); }));
    EXPECT_EQ (slider.getModulatorIndex(), 3);
    EXPECT_EQ (slider.getParameterIndex(), ZRTParameters::ModDepth);
    // The slider edits the connection's amount property under the manager's property name for this
    // parameter and modulator.
    EXPECT_EQ (slider.propertyID, rig.propertyName (ZRTParameters::ModDepth, ZRTParamInfo::amount, 3));
    // Showing the slider for a connection leaves the assignment button hidden.
    EXPECT_FALSE (container->getModulationAssignmentButton().isVisible());

    // The connection goes: hidden and unbound again.
    rig.modulation().removeModulationConnection (ZRTParameters::ModDepth, 3);
    rig.graph.connections.clear();
    // Selecting another modulator makes the container look again, and it now finds nothing to
    // bind.
    rig.highlight().setSelectedModulator (4);
    EXPECT_FALSE (slider.isVisible());
    EXPECT_EQ (slider.getModulatorIndex(), -1);
    EXPECT_TRUE (slider.propertyID.isNull());
}

TEST_F (KnobContainer, AMovingLiveValueDropsTheImageCacheAndAStillOneRestoresIt)
{
    auto& parameter = bind (ZRTParameters::ModDepth);

    // The first frame finds nothing painted yet: the knob paints and the cache comes back.
    container->followLiveValue();
    container->followLiveValue();
    EXPECT_FALSE (container->isAnimating());
    EXPECT_NE (container->getCachedComponentImage(), nullptr);

    parameter.setValueNotifyingHost (0.2f);
    // A new value means the live value moved, so the container animates and drops its cache.
    container->followLiveValue();
    EXPECT_TRUE (container->isAnimating());
    EXPECT_EQ (container->getCachedComponentImage(), nullptr);
    // The painted live value must be the one the parameter manager reports.
    EXPECT_FLOAT_EQ (container->getParameterKnob().getPaintedState().liveValue, rig.processor->getParameterManagerInterface()->getLiveParameterValue (ZRTParameters::ModDepth));

    // With no further change the value stands still, so animation stops and the cache returns.
    container->followLiveValue();
    EXPECT_FALSE (container->isAnimating());
    EXPECT_NE (container->getCachedComponentImage(), nullptr);

    // The meter styles are never cached.
    container->setKnobStyle (Style::SliderHorizontalMeterLarge);
    parameter.setValueNotifyingHost (0.7f);
    container->followLiveValue();
    container->followLiveValue();
    EXPECT_EQ (container->getCachedComponentImage(), nullptr);
}
} // namespace pellix::test

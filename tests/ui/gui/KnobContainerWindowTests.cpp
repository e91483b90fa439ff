// Real windows: mouse events delivered by the window's peer reach the knob container through its
// parts exactly once: a right-click on the knob or the label opens one options menu, hovering
// shows the value and leaving the name, a wheel turn over the label scrolls the parent once, and
// a container destroyed while its menu is open leaves the closing menu nothing to act on.
#include "ui/controls/KnobContainerTestRig.h"
#include "ui/controls/KnobTestParameters.h"

#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/WindowFocus.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/foundation/ZRTLookAndFeel.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
/** The window's content: counts the wheel turns that reach it. */
struct Content final : juce::Component
{
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override { ++turns; }
    int turns = 0;
};

struct KnobContainerWindow : ::testing::Test
{
    KnobContainerWindow()
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        window.setBounds (100, 100, 400, 300);
        window.addToDesktop (0);
        // Its menus stay open only while the window has the focus.
        EXPECT_TRUE (showFocused (window));

        container = std::make_unique<ZRTKnobContainer> (&rig.services);
        container->setTopLeftPosition (50, 40);
        window.addAndMakeVisible (*container);
        container->connectToParameter (ZRTParameters::ModDepth);
        pumpMessagesFor (50);
    }

    ~KnobContainerWindow() override
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (50);
        container.reset();
        window.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        juce::ModifierKeys::currentModifiers = {};
    }

    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    /** The window position of a point of one of the container's parts. */
    juce::Point<float> inWindow (juce::Component& part, juce::Point<int> local)
    {
        return window.getLocalPoint (&part, local).toFloat();
    }

    void send (juce::Point<float> position, juce::ModifierKeys mods)
    {
        juce::ModifierKeys::currentModifiers = mods;
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                            ++time);
    }

    /** Returns the menus open right after the press (a menu may close soon after on its own
        when another window of the shared display takes the focus). */
    int rightClick (juce::Point<float> position)
    {
        send (position, {});
        send (position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        const auto menus = openMenus();
        send (position, {});
        return menus;
    }

    juce::String labelText() { return container->getParameterLabel().getText(); }

    KnobContainerRig rig;
    ZRTLookAndFeel lookAndFeel;
    Content window;
    std::unique_ptr<ZRTKnobContainer> container;
    juce::int64 time = juce::Time::currentTimeMillis();
};
} // namespace

TEST_F (KnobContainerWindow, ARightClickOnTheKnobOrTheLabelOpensOneMenu)
{
    for (auto* part : { static_cast<juce::Component*> (&container->getParameterKnob()),
                        static_cast<juce::Component*> (&container->getParameterLabel()) })
    {
        SCOPED_TRACE (part->getName());
        const auto position = inWindow (*part, part->getLocalBounds().getCentre());
        send (position, {});
        send (position, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
        // The menu window is made while the press is handled; a second handling would add one.
        EXPECT_EQ (openMenus(), 1);
        send (position, {});

        juce::PopupMenu::dismissAllActiveMenus();
        ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));
    }

    // A left click opens nothing.
    const auto knobCentre = inWindow (container->getParameterKnob(), container->getParameterKnob().getLocalBounds().getCentre());
    send (knobCentre, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
    send (knobCentre, {});
    EXPECT_EQ (openMenus(), 0);
}

TEST_F (KnobContainerWindow, ChoosingLockFromTheMenuPutsTheLabelInBrackets)
{
    auto& parameter = rig.parameter (ZRTParameters::ModDepth);
    const auto onKnob = inWindow (container->getParameterKnob(), { 50, 30 });
    send (onKnob, {});
    EXPECT_EQ (labelText(), parameter.getText (parameter.getValue(), 1));

    // The menu opening over the control takes the mouse away from it: the name comes back.
    send (onKnob, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    ASSERT_EQ (openMenus(), 1);
    EXPECT_EQ (labelText(), "Mod Depth");
    send (onKnob, {});
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));

    // Choose "Lock" as the open menu would have.
    send ({ 390.0f, 290.0f }, {});
    ZRTParameterOptionsPopupMenu (container.get(), true).performChoice (ZRTParameterOptionsPopupMenu::lockItemId);
    EXPECT_EQ (labelText(), "[Mod Depth]");

    send (inWindow (container->getParameterKnob(), { 55, 40 }), {});
    EXPECT_EQ (labelText(), "[" + parameter.getText (parameter.getValue(), 1) + "]");
}

TEST_F (KnobContainerWindow, ARightClickStartsNoDragAndLeavesTheKnobFollowingTheHost)
{
    auto& parameter = rig.parameter (ZRTParameters::ModDepth);
    HostEventRecorder recorder (parameter);
    ASSERT_EQ (rightClick (inWindow (container->getParameterKnob(), { 50, 30 })), 1);
    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));

    // The release never reached the knob (the menu had the mouse): no gesture may be left open,
    // and automation must still move the knob.
    EXPECT_EQ (recorder.count ("begin"), 0);
    parameter.setValueNotifyingHost (0.2f);
    EXPECT_DOUBLE_EQ (container->getParameterKnob().getValue(), parameter.getMappedValue());
}

TEST_F (KnobContainerWindow, HoveringShowsTheValueAndLeavingShowsTheName)
{
    auto& knob = container->getParameterKnob();
    auto& parameter = rig.parameter (ZRTParameters::ModDepth);

    send ({ 5.0f, 5.0f }, {});
    EXPECT_EQ (labelText(), "Mod Depth");

    send (inWindow (knob, { 55, 40 }), {});
    EXPECT_EQ (labelText(), parameter.getText (parameter.getValue(), 1));

    // Moving from the knob onto the label stays inside the control.
    send (inWindow (container->getParameterLabel(), { 10, 5 }), {});
    EXPECT_EQ (labelText(), parameter.getText (parameter.getValue(), 1));

    send ({ 5.0f, 5.0f }, {});
    EXPECT_EQ (labelText(), "Mod Depth");
}

TEST_F (KnobContainerWindow, AWheelTurnOverTheLabelScrollsTheParentOnce)
{
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    const auto overLabel = inWindow (container->getParameterLabel(), { 10, 5 });
    send (overLabel, {});
    window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, overLabel, ++time, wheel);
    EXPECT_EQ (window.turns, 1);

    auto& parameter = rig.parameter (ZRTParameters::ModDepth);
    const auto before = parameter.getValue();
    const auto overKnob = inWindow (container->getParameterKnob(), { 55, 40 });
    send (overKnob, {});
    window.getPeer()->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, overKnob, ++time, wheel);
    EXPECT_EQ (window.turns, 1);
    EXPECT_NE (parameter.getValue(), before);
}

TEST_F (KnobContainerWindow, AContainerDestroyedWhileItsMenuIsOpenLeavesNothingBehind)
{
    auto& parameter = rig.parameter (ZRTParameters::ModDepth);
    parameter.setValueNotifyingHost (0.9f);
    ASSERT_EQ (rightClick (inWindow (container->getParameterKnob(), { 50, 30 })), 1);

    container.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));
    pumpMessagesFor (50);
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.9f);
}
TEST_F (KnobContainerWindow, TheModulationSliderShowsItsOwnMenuAndForgetsItWhenItCloses)
{
    rig.connect (ZRTParameters::ModDepth, 1, 0.3f);
    rig.highlight().setSelectedModulator (1);
    auto& slider = container->getModulationSlider();
    ASSERT_TRUE (slider.isVisible());

    const auto onSlider = inWindow (slider, { 7, 7 });
    send (onSlider, {});
    send (onSlider, juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier));
    EXPECT_EQ (openMenus(), 1); // its own menu only, not the container's as well
    EXPECT_TRUE (slider.isMenuOpen());
    send (onSlider, {});

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! slider.isMenuOpen(); }));
    EXPECT_EQ (openMenus(), 0);
    EXPECT_FLOAT_EQ (rig.modulation().getModulationAmount (ZRTParameters::ModDepth, 1), 0.3f);

}

TEST_F (KnobContainerWindow, TheModulationSlidersMenuOutlivingTheControlActsOnNothing)
{
    rig.connect (ZRTParameters::ModDepth, 1, 0.3f);
    rig.highlight().setSelectedModulator (1);
    ASSERT_TRUE (container->getModulationSlider().isVisible());

    ASSERT_EQ (rightClick (inWindow (container->getModulationSlider(), { 7, 7 })), 1);
    container.reset();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));
    pumpMessagesFor (50);
}
} // namespace pellix::test

#pragma once

// A window on the (virtual) display with the editor's look-and-feel as the default, for tests
// that open popup menus over a widget and drive them.

#include "ui/BindingTestRig.h"

#include "support/MessagePump.h"
#include "support/WindowFocus.h"
#include "ui/foundation/ZRTLookAndFeel.h"

#include <gtest/gtest.h>

namespace pellix::test
{
struct MenuWindowTestBase : ::testing::Test
{
    explicit MenuWindowTestBase (juce::Rectangle<int> windowBounds)
    {
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        window.setBounds (windowBounds);
        window.addToDesktop (0);

        // Presses reach a window only once the display shows it, and its menus stay open only
        // while it has the focus.
        EXPECT_TRUE (showFocused (window));
    }

    ~MenuWindowTestBase() override
    {
        closeMenus();
        window.removeFromDesktop();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    /** The popup menu on screen, if any. */
    static juce::Component* openMenu()
    {
        auto* modal = juce::ModalComponentManager::getInstance();
        return modal->getNumModalComponents() > 0 ? modal->getModalComponent (0) : nullptr;
    }

    static void closeMenus()
    {
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesUntil ([] { return openMenu() == nullptr; });
        pumpMessagesFor (30);
    }

    BindingTestRig rig;
    ZRTLookAndFeel lookAndFeel;
    juce::Component window;
};
} // namespace pellix::test

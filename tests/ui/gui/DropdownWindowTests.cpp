// Real windows: presses reach the dropdown's handler once each, the right-click menus open as
// popups at the mouse and act when they close, a dropdown destroyed while its menu is open is
// safe, and the item popup opens with its sub-menu entries ticked.
#include "ui/gui/MenuWindowTestBase.h"

#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTDropdown.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
constexpr int effectNodeID = 3;
const juce::Identifier voiceProperty ("DropdownWindowTestVoices");

struct DropdownWindow : MenuWindowTestBase
{
    DropdownWindow() : MenuWindowTestBase ({ 100, 100, 300, 120 })
    {
        dropdown = std::make_unique<ZRTDropdown> (&rig.services);
        dropdown->setBounds (40, 30, 160, 24);
        window.addAndMakeVisible (*dropdown);

        for (const auto id : { 2, 4, 8 })
            dropdown->comboBox->addItem (juce::String (id) + " voices", id);

        pumpMessagesFor (100);
    }

    /** A press and release at `position` (window coordinates), delivered through the window's
        peer as the display would deliver it. */
    void press (juce::Point<float> position, juce::ModifierKeys button)
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, button,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 1);
    }

    /** A right-click delivered straight to the combo box (the pointer stays where it is, so no
        menu item is hovered when the menu opens at the click). */
    void rightClickBox (juce::Point<float> position)
    {
        juce::Component& box = *dropdown->comboBox;
        box.mouseDown (MouseEvents::rightDown (box, position));
    }

    /** Right-clicks the box at `position` and returns the menu, which must open there. */
    juce::Component* rightClickForMenu (juce::Point<int> position, const juce::String& snapshotName)
    {
        rightClickBox (position.toFloat());
        auto* menu = openMenu();

        if (menu == nullptr)
        {
            ADD_FAILURE() << "a right-click opens a menu";
            return nullptr;
        }

        const auto mouse = dropdown->comboBox->localPointToGlobal (position);
        EXPECT_LE (std::abs (menu->getScreenX() - mouse.x), 8) << "the menu opens at the mouse";
        EXPECT_LE (std::abs (menu->getScreenY() - mouse.y), 8);
        saveSnapshotIfRequested (menu->createComponentSnapshot (menu->getLocalBounds()), snapshotName);
        return menu;
    }

    /** Chooses the first item with the keys, as nothing is hovered. */
    static void chooseFirstItem (juce::Component& menu)
    {
        menu.keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        menu.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    }

    static juce::ModifierKeys left() { return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier); }

    std::unique_ptr<ZRTDropdown> dropdown;
};
} // namespace

TEST_F (DropdownWindow, EachPressReachesTheHandlerOnceAndArrowPressesNotAtAll)
{
    juce::StringArray presses;
    dropdown->onMouseDown = [&] (const juce::MouseEvent& e) { presses.add (e.originalComponent->getName()); };
    dropdown->setName ("dropdown");
    dropdown->comboBox->setName ("box");
    dropdown->comboBox->getChildComponent (0)->setName ("text");
    dropdown->comboBox->showOptionsMenu = false;

    // The padding left of the previous arrow belongs to the dropdown itself.
    press ({ 42.0f, 42.0f }, left());
    EXPECT_EQ (presses, juce::StringArray ({ "dropdown" }));

    // The text box covers the box; a press there opens the item popup as well.
    press ({ 100.0f, 42.0f }, left());
    EXPECT_EQ (presses, juce::StringArray ({ "dropdown", "text" }));
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenu() != nullptr; })) << "the item popup opens";
    closeMenus();

    press ({ 52.0f, 42.0f }, left()); // the previous arrow at x 45..60
    EXPECT_EQ (presses.size(), 2) << "arrow presses step, they are not the dropdown's";
    EXPECT_EQ (dropdown->comboBox->getSelectedId(), 8);
}

TEST_F (DropdownWindow, TheLockMenuOpensAtTheMouseAndLocksWhenChosen)
{
    auto& box = *dropdown->comboBox;
    box.setNodePropertyID (effectNodeID, voiceProperty);

    auto* menu = rightClickForMenu ({ 35, 10 }, "dropdown-lock-menu");
    ASSERT_NE (menu, nullptr);
    chooseFirstItem (*menu);
    auto* session = rig.processor->getSessionInfo();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return session->isPropertyLocked (effectNodeID, voiceProperty); }));

    // Dismissing the next menu ("Unlock") changes nothing.
    rightClickBox ({ 35.0f, 10.0f });
    ASSERT_NE (openMenu(), nullptr);
    closeMenus();
    pumpMessagesFor (50);
    EXPECT_TRUE (session->isPropertyLocked (effectNodeID, voiceProperty));
}

TEST_F (DropdownWindow, ADropdownDestroyedWhileItsMenuIsOpenIsSafe)
{
    for (const auto parameterBound : { false, true })
    {
        SCOPED_TRACE (parameterBound ? "options menu of a parameter" : "lock menu of a property");

        if (dropdown == nullptr)
        {
            dropdown = std::make_unique<ZRTDropdown> (&rig.services);
            dropdown->setBounds (40, 30, 160, 24);
            window.addAndMakeVisible (*dropdown);
        }

        if (parameterBound)
            dropdown->comboBox->connectToParameter (ZRTParameters::Width);
        else
            dropdown->comboBox->setNodePropertyID (effectNodeID, voiceProperty);

        rightClickBox ({ 35.0f, 10.0f });
        auto* menu = openMenu();
        ASSERT_NE (menu, nullptr);
        // Highlight the lock item ("Lock" is the first of the lock menu, the second of the other).
        menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
        if (parameterBound)
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

        dropdown.reset();
        if (auto* stillOpen = openMenu())
            stillOpen->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

        EXPECT_TRUE (pumpMessagesUntil ([] { return openMenu() == nullptr; }));
        pumpMessagesFor (50);

        auto* session = rig.processor->getSessionInfo();
        EXPECT_FALSE (session->isPropertyLocked (effectNodeID, voiceProperty));
        EXPECT_FALSE (session->isParameterLocked (ZRTParameters::StringID[ZRTParameters::Width]));
    }
}

TEST_F (DropdownWindow, AParameterDropdownOpensTheOptionsMenuWhoseResetActs)
{
    auto& box = *dropdown->comboBox;
    auto& width = rig.parameter (ZRTParameters::Width);
    box.connectToParameter (ZRTParameters::Width);
    width.setValue (width.getDefaultValue() > 0.5f ? 0.0f : 1.0f);

    auto* menu = rightClickForMenu ({ 30, 10 }, "dropdown-options-menu");
    ASSERT_NE (menu, nullptr);
    chooseFirstItem (*menu);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return width.getValue() == width.getDefaultValue(); }));
    EXPECT_FALSE (rig.processor->getSessionInfo()->isParameterLocked (ZRTParameters::StringID[ZRTParameters::Width]));
}

TEST_F (DropdownWindow, TheItemPopupOpensWithTheSubMenuEntryOfTheSelectionTicked)
{
    auto& box = *dropdown->comboBox;
    juce::PopupMenu more;
    more.addItem (12, "12 voices");
    more.addItem (24, "24 voices");
    box.getRootMenu()->addSubMenu ("More", more);
    box.setSelectedId (24, juce::dontSendNotification);

    box.showPopup();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    saveSnapshotIfRequested (menu->createComponentSnapshot (menu->getLocalBounds()), "dropdown-item-popup");

    bool moreTicked = false;
    for (juce::PopupMenu::MenuItemIterator items (*box.getRootMenu()); items.next();)
        if (items.getItem().text == "More")
            moreTicked = items.getItem().isTicked;
    EXPECT_TRUE (moreTicked);

    // The popup sits over the text box, shifted by nothing in the default look.
    EXPECT_GE (menu->getScreenY() + 4, box.getScreenY());
    closeMenus();
}
} // namespace pellix::test

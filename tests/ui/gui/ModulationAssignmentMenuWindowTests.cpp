// Real windows: the modulation assignment button answers every press, whether its menu is empty
// (as in this product, where the framework shows nothing and never calls back) or lists
// modulators and is dismissed or chosen from; a button destroyed while its menu is open is safe.
#include "ui/gui/MenuWindowTestBase.h"

#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "support/MessagePump.h"
#include "ui/controls/ZRTModulationAssignmentDropdown.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
/** The button with a menu of `modulators` entries, as a product with modulators would have. */
class AssignmentButton final : public ZRTModulationAssignmentDropdown
{
public:
    AssignmentButton (ZRTProcessorInterface* processor, int modulatorsToList)
        : ZRTModulationAssignmentDropdown (processor), modulators (modulatorsToList)
    {
    }

    juce::PopupMenu buildMenu() const override
    {
        juce::PopupMenu menu;
        for (int m = 0; m < modulators; ++m)
            menu.addItem (m + 1, "LFO " + juce::String (m + 1));
        return menu;
    }

    const int modulators;
};

struct AssignmentMenuWindow : MenuWindowTestBase
{
    AssignmentMenuWindow() : MenuWindowTestBase ({ 100, 100, 200, 120 })
    {
        rig.services.setModulationManager (rig.processor->getModulationManager());
    }

    void makeButton (int modulators)
    {
        button = std::make_unique<AssignmentButton> (&rig.services, modulators);
        button->setBounds (40, 30, 18, 18);
        button->setParameterIndex (0);
        button->onClick = [this] { ++presses; };
        window.addAndMakeVisible (*button);
        pumpMessagesFor (50);
    }

    /** A left press and release on the button, delivered through the window's peer as the
        display would deliver it. */
    void pressButton()
    {
        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto position = button->getBounds().getCentre().toFloat();
        const auto time = juce::Time::currentTimeMillis();
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position,
                                juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, juce::ModifierKeys(),
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 1);
    }

    int selectedModulator() { return rig.processor->getModulationManager()->getHighlightState()->getSelectedModulator(); }

    std::unique_ptr<AssignmentButton> button;
    int presses = 0;
};
} // namespace

TEST_F (AssignmentMenuWindow, EveryPressIsAnsweredWithAnEmptyMenuAndWithAMenuOfModulators)
{
    for (const auto modulators : { 0, 3 })
    {
        SCOPED_TRACE (juce::String (modulators) + " modulators in the menu");
        presses = 0;
        makeButton (modulators);

        pressButton();
        EXPECT_EQ (presses, 1);

        if (modulators > 0)
        {
            EXPECT_TRUE (pumpMessagesUntil ([] { return openMenu() != nullptr; })) << "the menu opens";
            EXPECT_TRUE (button->isMenuOpen());
            closeMenus(); // dismissed: nothing chosen
            EXPECT_EQ (selectedModulator(), -1);
        }
        else
        {
            pumpMessagesFor (50);
            EXPECT_EQ (openMenu(), nullptr) << "an empty menu shows nothing";
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! button->isMenuOpen(); })) << "the menu has ended";

        pressButton();
        EXPECT_EQ (presses, 2) << "the second press is answered";

        if (modulators > 0)
        {
            auto* menu = openMenu();
            ASSERT_NE (menu, nullptr) << "the menu opens again";
            // Down twice reaches the second entry, modulator 1; Return chooses it.
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
            menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            EXPECT_TRUE (pumpMessagesUntil ([&] { return selectedModulator() == 1; })) << "the choice acts";
        }

        EXPECT_TRUE (pumpMessagesUntil ([&] { return ! button->isMenuOpen(); }));
        closeMenus();
        rig.processor->getModulationManager()->getHighlightState()->setSelectedModulator (-1);
    }
}

TEST_F (AssignmentMenuWindow, AButtonDestroyedWhileItsMenuIsOpenIsSafe)
{
    makeButton (3);
    pressButton();
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // The knob goes with the menu open; the closing menu has nothing to act on.
    button.reset();
    if (auto* stillOpen = openMenu())
        stillOpen->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenu() == nullptr; }));
    pumpMessagesFor (50);
    EXPECT_EQ (selectedModulator(), -1);
}
} // namespace pellix::test

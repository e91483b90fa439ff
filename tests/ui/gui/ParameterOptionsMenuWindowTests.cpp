// Real windows: the parameter options menu opens as a popup at the mouse without blocking, a
// choice made in the open popup is carried out when it closes, dismissing changes nothing, and a
// control destroyed while its menu is open leaves the closing menu nothing to act on.
#include "ui/gui/MenuWindowTestBase.h"

#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
/** A widget that is its own parameter control, as a knob container is. */
class ControlWidget final : public ZRTComponent,
                            public ZRTParameterControlBase
{
public:
    explicit ControlWidget (ZRTProcessorInterface* processor)
        : ZRTComponent (processor), ZRTParameterControlBase (processor)
    {
        isLockable = true;
    }

    ~ControlWidget() override { disconnectFromParameter(); }

    void updateFromParameter (float, float) override {}
};

struct OptionsMenuWindow : MenuWindowTestBase
{
    OptionsMenuWindow() : MenuWindowTestBase ({ 100, 100, 300, 200 })
    {
        control = std::make_unique<ControlWidget> (&rig.services);
        control->setBounds (50, 40, 120, 80);
        window.addAndMakeVisible (*control);
        control->connectToParameter (ZRTParameters::DryWet);
    }

    void openAt (juce::Point<float> position, std::function<void()> afterChoice = {})
    {
        ZRTParameterOptionsPopupMenu (control.get(), true)
            .showAt (control.get(), MouseEvents::rightDown (*control, position), std::move (afterChoice));
    }

    bool isLocked() { return rig.processor->getSessionInfo()->isParameterLocked (ZRTParameters::StringID[ZRTParameters::DryWet]); }

    std::unique_ptr<ControlWidget> control;
};
} // namespace

TEST_F (OptionsMenuWindow, OpensAtTheMouseAndCarriesOutTheChoiceWhenItCloses)
{
    int afterCalls = 0;
    openAt ({ 30.0f, 20.0f }, [&] { ++afterCalls; });

    // showAt returned at once with the menu open: nothing is chosen yet.
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    EXPECT_FALSE (isLocked());
    EXPECT_EQ (afterCalls, 0);

    const auto corner = control->localPointToGlobal (juce::Point<int> (30, 20));
    EXPECT_LE (std::abs (menu->getScreenX() - corner.x), 8) << "the menu opens at the mouse";
    EXPECT_LE (std::abs (menu->getScreenY() - corner.y), 8);
    saveSnapshotIfRequested (menu->createComponentSnapshot (menu->getLocalBounds()), "parameter-options-menu");

    // Down twice reaches the second item, "Lock"; Return chooses it.
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    ASSERT_TRUE (pumpMessagesUntil ([&] { return afterCalls > 0; }));
    EXPECT_TRUE (isLocked());
    EXPECT_EQ (afterCalls, 1);
}

TEST_F (OptionsMenuWindow, DismissingChangesNothing)
{
    auto& parameter = rig.parameter (ZRTParameters::DryWet);
    parameter.setValue (0.25f);
    int afterCalls = 0;
    openAt ({ 10.0f, 10.0f }, [&] { ++afterCalls; });
    ASSERT_NE (openMenu(), nullptr);

    juce::PopupMenu::dismissAllActiveMenus();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return afterCalls > 0; }));
    EXPECT_FLOAT_EQ (parameter.getValue(), 0.25f);
    EXPECT_FALSE (isLocked());
}

TEST_F (OptionsMenuWindow, AControlDestroyedWhileItsMenuIsOpenIsSafe)
{
    int afterCalls = 0;
    openAt ({ 10.0f, 10.0f }, [&] { ++afterCalls; });
    auto* menu = openMenu();
    ASSERT_NE (menu, nullptr);
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));
    menu->keyPressed (juce::KeyPress (juce::KeyPress::downKey));

    // The editor closes with the menu open; the menu goes with its target and acts on nothing.
    control.reset();
    menu = openMenu();
    if (menu != nullptr)
        menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenu() == nullptr; }));
    pumpMessagesFor (50);
    EXPECT_EQ (afterCalls, 0);
    EXPECT_FALSE (isLocked());
}
} // namespace pellix::test

// The parameter options menu without a popup window: its items for lockable and plain controls,
// what Reset tells the parameter and the host, and how Lock toggles the session lock and tells
// the parameter's listeners.
#include "ui/BindingTestRig.h"

#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{
/** A parameter control that counts its lock notifications and repaints. */
class LockWatchingControl final : public juce::Component,
                                  public ZRTParameterControlBase
{
public:
    explicit LockWatchingControl (ZRTProcessorInterface* processor) : ZRTParameterControlBase (processor) {}
    ~LockWatchingControl() override { disconnectFromParameter(); }

    void updateFromParameter (float, float) override {}
    // Counts calls to the lock hook so the tests can check which controls heard about a lock
    // change.
    void updateLockedParameterDisplay() override { ++lockNotifications; }

    int lockNotifications = 0;
};

/** Records what the host hears of a parameter. */
struct HostLog final : juce::AudioProcessorParameter::Listener
{
    // Records each value the host would be told about, in order.
    void parameterValueChanged (int, float newValue) override { values.add (newValue); }
    // Records gesture starts and ends as "begin" and "end" so their order can be compared.
    void parameterGestureChanged (int, bool starting) override { gestures.add (starting ? "begin" : "end"); }

    juce::Array<float> values;
    juce::StringArray gestures;
};

// Walks the menu's items in order and checks that each is a plain, enabled, unticked entry; when
// ids is given, each item's id is appended in the same order.
juce::StringArray itemTexts (const juce::PopupMenu& menu, juce::Array<int>* ids = nullptr)
{
    juce::StringArray texts;

    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        EXPECT_FALSE (item.isSeparator);
        EXPECT_TRUE (item.isEnabled);
        EXPECT_FALSE (item.isTicked);
        texts.add (item.text);

        if (ids != nullptr)
            ids->add (item.itemID);
    }

    return texts;
}

// Each test starts with a lockable control bound to DryWet.
struct OptionsMenu : ::testing::Test
{
    OptionsMenu()
    {
        control.isLockable = true;
        control.connectToParameter (ZRTParameters::DryWet);
    }

    ZRTSessionInfo& session() { return *rig.processor->getSessionInfo(); }
    const juce::String& dryWetID() const { return ZRTParameters::StringID[ZRTParameters::DryWet]; }

    BindingTestRig rig;
    // Declared after rig because members are initialised in declaration order and this initialiser
    // uses rig.services.
    LockWatchingControl control { &rig.services };
};
} // namespace

TEST_F (OptionsMenu, OffersResetAndLockOrUnlockAndOnlyResetWhenNotLockable)
{
    juce::Array<int> ids;
    EXPECT_EQ (itemTexts (ZRTParameterOptionsPopupMenu (&control, true), &ids), juce::StringArray ({ "Reset", "Lock" }));
    // Reset and Lock use the ids 2 and 3.
    EXPECT_EQ (ids, juce::Array<int> ({ 2, 3 }));

    session().setParameterLocked (dryWetID(), true);
    EXPECT_EQ (itemTexts (ZRTParameterOptionsPopupMenu (&control, false)), juce::StringArray ({ "Reset", "Unlock" }));

    // The matrix flag adds nothing: there is no matrix to open.
    control.isLockable = false;
    // A control that is not lockable, like a null control, gets only Reset, whatever the matrix
    // flag says.
    EXPECT_EQ (itemTexts (ZRTParameterOptionsPopupMenu (&control, true)), juce::StringArray ({ "Reset" }));
    EXPECT_EQ (itemTexts (ZRTParameterOptionsPopupMenu (nullptr, true)), juce::StringArray ({ "Reset" }));
}

TEST_F (OptionsMenu, ResetSetsTheDefaultInOneGestureAndTellsTheHost)
{
    auto& parameter = rig.parameter (ZRTParameters::DryWet);
    const auto defaultValue = parameter.getDefaultValue();
    // Picks a value on the other side of the default, for example 0.1 for a default of 0.7, so the
    // reset must change the value.
    const auto other = defaultValue > 0.5f ? 0.1f : 0.9f;
    parameter.setValue (other);
    ASSERT_NE (parameter.getValue(), defaultValue);

    HostLog host;
    parameter.addListener (&host);
    // performChoice runs the item's action without showing the menu.
    ZRTParameterOptionsPopupMenu (&control, true).performChoice (ZRTParameterOptionsPopupMenu::resetItemId);
    parameter.removeListener (&host);

    EXPECT_FLOAT_EQ (parameter.getValue(), defaultValue);
    EXPECT_EQ (host.values, juce::Array<float> ({ defaultValue }));
    // Exactly one value change is sent, inside one begin/end gesture.
    EXPECT_EQ (host.gestures, juce::StringArray ({ "begin", "end" }));
}

TEST_F (OptionsMenu, ResetOnAnUnboundControlAndDismissingChangeNothing)
{
    auto& parameter = rig.parameter (ZRTParameters::DryWet);
    parameter.setValue (0.123f);
    // Counts property changes on the session tree, so any lock written by mistake would show.
    PropertyChangeCounter sessionChanges (rig.sessionTree());

    ZRTParameterOptionsPopupMenu menu (&control, true);
    // None of these is an item's id, so each choice is treated like dismissing the menu.
    for (const auto id : { 0, 1, 4, -1 })
        menu.performChoice (id);

    // Lockable but never bound, so both Reset and Lock have no parameter to act on.
    LockWatchingControl unbound (&rig.services);
    unbound.isLockable = true;
    ZRTParameterOptionsPopupMenu unboundMenu (&unbound, true);
    unboundMenu.performChoice (ZRTParameterOptionsPopupMenu::resetItemId);
    unboundMenu.performChoice (ZRTParameterOptionsPopupMenu::lockItemId);

    EXPECT_FLOAT_EQ (parameter.getValue(), 0.123f);
    EXPECT_EQ (sessionChanges.count, 0);
    EXPECT_EQ (control.lockNotifications, 0);
}

TEST_F (OptionsMenu, LockTogglesTheSessionLockAndTellsTheListeners)
{
    LockWatchingControl otherControl (&rig.services);
    otherControl.connectToParameter (ZRTParameters::DryWet);
    // The property key under which the session tree stores this parameter's lock.
    const auto key = ZRTSessionInfo::getParameterLockKey (dryWetID());

    ZRTParameterOptionsPopupMenu (&control, true).performChoice (ZRTParameterOptionsPopupMenu::lockItemId);
    EXPECT_TRUE (session().isParameterLocked (dryWetID()));
    EXPECT_TRUE (rig.sessionTree().hasProperty (key));
    EXPECT_EQ (control.lockNotifications, 1);
    // Both controls bound to DryWet are notified, not just the one whose menu was used.
    EXPECT_EQ (otherControl.lockNotifications, 1) << "every listener of the parameter hears of it";

    juce::Array<int> ids;
    ZRTParameterOptionsPopupMenu next (&control, true);
    EXPECT_EQ (itemTexts (next), juce::StringArray ({ "Reset", "Unlock" }));

    next.performChoice (ZRTParameterOptionsPopupMenu::lockItemId);
    EXPECT_FALSE (session().isParameterLocked (dryWetID()));
    // Unlocking leaves the property in the tree with the value false rather than removing it.
    EXPECT_EQ (rig.sessionTree().getProperty (key), juce::var (false));
    EXPECT_EQ (control.lockNotifications, 2);

    // Locking one parameter leaves the others alone.
    EXPECT_FALSE (session().isParameterLocked (ZRTParameters::StringID[ZRTParameters::Width]));
}
} // namespace pellix::test

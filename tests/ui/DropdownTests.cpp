// The dropdown's behaviour: arrow stepping, what the bindings show and write (index and id
// mode, echoes, missing and cleared values), the lock menu and the brackets of a locked binding,
// the post-write hook around the node's processing lock, and the fades.
#include "ui/BindingTestRig.h"

#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTDropdown.h"
#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellix::test
{
namespace
{
// Key of the session-tree property that the tests bind with SESSION_NODE_ID; only its use as a key
// matters.
const juce::Identifier choiceProperty ("DropdownTestChoice");
// Node used by the lock, hook and fade tests; its lock entries live in the child "LOCKED_PROPS_3",
// so a change here must also change those names.
constexpr int effectNodeID = 3;

/** Counts the writes the dropdown's own change handler makes. */
struct ChangeCounter final : juce::ComboBox::Listener
{
    // Registered on the inner combo box, so it sees every change notification, including those
    // sent with sendNotificationAsync, which arrive only once the message loop runs.
    void comboBoxChanged (juce::ComboBox*) override { ++changes; }
    int changes = 0;
};

// Each test gets a fresh rig, a dropdown wired to the rig's services and a change counter; the
// dropdown keeps a pointer to rig.services, so rig is declared before it and outlives it.
struct DropdownFixture : ::testing::Test
{
    DropdownFixture()
    {
        // A non-zero size gives renderComponent pixels to compare, and puts the right-click point
        // (10, 10) inside the box.
        dropdown.setBounds (0, 0, 120, 24);
        dropdown.comboBox->addListener (&changes);
    }

    // Members are destroyed in reverse order, so changes dies before the dropdown; the listener is
    // removed here so the box never calls a destroyed counter.
    ~DropdownFixture() override { dropdown.comboBox->removeListener (&changes); }

    ZRTDropdownBase& box() { return *dropdown.comboBox; }

    // Item text is "Item <id>", which the getText and bracket checks below compare against.
    void addItems (std::initializer_list<int> ids)
    {
        for (const auto id : ids)
            box().addItem ("Item " + juce::String (id), id);
    }

    /** Delivers the pending asynchronous change notification, if any. */
    void settle() { pumpMessagesFor (30); }

    // Walks the size of a and returns at the first pixel that differs; both images here come from
    // renders of the same 120 x 24 component.
    static bool imagesDiffer (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    }

    // The first child of the combo box, cast to the label that shows its text; null if that child
    // is not a ZRTLabel, hence the ASSERT_NE at each use.
    ZRTLabel* textBox() { return dynamic_cast<ZRTLabel*> (box().getChildComponent (0)); }

    BindingTestRig rig;
    ZRTDropdown dropdown { &rig.services };
    ChangeCounter changes;
};

using ArrowStepping = DropdownFixture;
using DropdownBinding = DropdownFixture;
using DropdownLocks = DropdownFixture;
using DropdownWrites = DropdownFixture;
} // namespace

// Table-driven: each row builds a fresh item list, sets the selection, owner-disabled and excluded
// ids, steps once and checks the resulting id.
TEST_F (ArrowStepping, StepsWrapSkipAndRestoreAsTheTableSays)
{
    struct Case
    {
        const char* name;
        std::vector<int> ids;
        int selected;           // 0: nothing selected
        // Disabled through setItemEnabled, as the dropdown's owner would do it; these must stay
        // disabled after the step.
        std::vector<int> disabledByOwner;
        // Put into excludedIds; the step skips them, yet afterwards they must still report as
        // enabled.
        std::vector<int> excluded;
        int direction;
        int expected;           // the selected id afterwards
    };

    // Rows traced: from 1 with 2 disabled and 3 excluded, next lands on 4; from 24, the last of
    // six, next wraps to 2, the first; from 30, previous gives 20, so steps follow list position,
    // not id arithmetic; 99 in an exclusion list matches no item and changes nothing.
    const Case cases[] = {
        { "nothing selected, previous", { 1, 2, 3 }, 0, {}, {}, -1, 3 },
        { "nothing selected, next", { 1, 2, 3 }, 0, {}, {}, +1, 1 },
        { "next wraps from the last", { 1, 2, 3 }, 3, {}, {}, +1, 1 },
        { "previous wraps from the first", { 1, 2, 3 }, 1, {}, {}, -1, 3 },
        { "an excluded id is skipped forwards", { 1, 2, 3 }, 1, {}, { 2 }, +1, 3 },
        { "an excluded id is skipped backwards", { 1, 2, 3 }, 3, {}, { 2 }, -1, 1 },
        { "an owner-disabled id is skipped", { 1, 2, 3, 4 }, 1, { 2 }, { 3 }, +1, 4 },
        { "the only enabled item stays", { 1, 2, 3 }, 2, { 1, 3 }, {}, +1, 2 },
        { "voice counts as ids", { 2, 4, 8, 12, 16, 24 }, 24, {}, {}, +1, 2 },
        { "ids far from 1 still step", { 10, 20, 30, 40, 50, 60 }, 30, {}, {}, -1, 20 },
        { "nothing enabled changes nothing", { 1, 2 }, 1, { 1, 2 }, {}, +1, 1 },
        { "all but the selected excluded", { 5, 6, 7 }, 6, {}, { 5, 7, 99 }, +1, 6 },
        { "no items", {}, 0, {}, {}, +1, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared without notification, so no asynchronous change from the previous row reaches
        // the counter.
        box().clear (juce::dontSendNotification);

        for (const auto id : c.ids)
            box().addItem ("Item " + juce::String (id), id);

        // An id of 0 leaves nothing selected, which the first two rows need.
        box().setSelectedId (c.selected, juce::dontSendNotification);

        for (const auto id : c.disabledByOwner)
            box().setItemEnabled (id, false);

        box().excludedIds = std::set<int> (c.excluded.begin(), c.excluded.end());

        dropdown.stepSelection (c.direction);
        EXPECT_EQ (box().getSelectedId(), c.expected);

        // Only excluded ids that exist in the list are checked; 99 gives index -1 and is skipped.
        for (const auto id : c.excluded)
        {
            if (box().indexOfItemId (id) >= 0)
            {
                EXPECT_TRUE (box().isItemEnabled (id)) << "excluded id " << id << " is enabled again";
            }
        }

        for (const auto id : c.disabledByOwner)
            EXPECT_FALSE (box().isItemEnabled (id)) << "owner-disabled id " << id << " stays disabled";
    }
}

TEST_F (ArrowStepping, TheArrowButtonsStepAndNotifyLikeAChoiceFromThePopup)
{
    addItems ({ 1, 2, 3 });
    // Index mode: the written value is the item's position, not its id.
    box().setNodePropertyID (SESSION_NODE_ID, choiceProperty);
    box().setSelectedId (1, juce::dontSendNotification);

    dropdown.stepSelection (+1);
    EXPECT_EQ (box().getSelectedId(), 2);
    // stepSelection moves the selection at once, but the listener only hears of it once the
    // message loop delivers the notification.
    EXPECT_EQ (changes.changes, 0) << "the change notification is asynchronous";
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes.changes == 1; }));
    // Id 2 sits at index 1 in {1, 2, 3}, so 1 is written.
    EXPECT_EQ (rig.sessionTree().getProperty (choiceProperty), juce::var (1)) << "index of the second item";

    dropdown.rightArrowButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes.changes == 2; }));
    EXPECT_EQ (box().getSelectedId(), 3);
    // A click steps the selection but leaves the arrow's toggle state off.
    EXPECT_FALSE (dropdown.rightArrowButton->getToggleState()) << "the arrows do not toggle";

    // Two clicks from 3 step through 2 to 1; both notifications may be pending at once, so the
    // test waits on the selection, not on a count.
    dropdown.leftArrowButton->triggerClick();
    dropdown.leftArrowButton->triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return box().getSelectedId() == 1; }));
    // The selection moves with the click; the write follows with the change notification.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return rig.sessionTree().getProperty (choiceProperty) == juce::var (0); }))
        << rig.sessionTree().getProperty (choiceProperty).toString().toStdString();
}

// Shows how a stored value maps to a selection in each mode, and that reading the binding never
// fires a change notification.
TEST_F (DropdownBinding, PropertyValuesSelectByIndexOrByIdAndMissingOrClearedValuesAsTheRulesSay)
{
    struct Case
    {
        const char* name;
        // True: the stored value is an item id; false: it is an item index.
        bool valuesAreItemIds;
        juce::var stored; // void: the property is missing
        int expectedId;
    };

    // Traced with items 10, 20, 30: index 2 selects 30; a missing value gives the first item, 10,
    // in index mode but no selection in id mode; index 7 and id 25 match no item and clear the
    // selection.
    const Case cases[] = {
        { "index mode", false, 2, 30 },
        { "id mode", true, 20, 20 },
        { "index mode, missing: the first item", false, {}, 10 },
        { "id mode, missing: no selection", true, {}, 0 },
        { "index mode, -1: no selection", false, -1, 0 },
        { "id mode, -1: no selection", true, -1, 0 },
        { "index mode, past the items", false, 7, 0 },
        { "id mode, an id without an item", true, 25, 0 },
    };

    // Ids differ from their indices, so each row shows which of the two the mode reads.
    addItems ({ 10, 20, 30 });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        box().valuesAreItemIds = c.valuesAreItemIds;
        // Each row starts from 30, so a result of 0 or 10 proves the binding replaced the earlier
        // selection.
        box().setSelectedId (30, juce::dontSendNotification);

        if (c.stored.isVoid())
            rig.sessionTree().removeProperty (choiceProperty, nullptr);
        else
            rig.sessionTree().setProperty (choiceProperty, c.stored, nullptr);

        // Binding reads the current property value at once and selects from it.
        box().setNodePropertyID (SESSION_NODE_ID, choiceProperty);
        EXPECT_EQ (box().getSelectedId(), c.expectedId);
        // With no selection the shown text is empty.
        EXPECT_EQ (box().getText(), c.expectedId == 0 ? juce::String() : "Item " + juce::String (c.expectedId));
    }

    settle();
    // Settling first gives any pending asynchronous notification time to arrive before the count
    // is checked.
    EXPECT_EQ (changes.changes, 0) << "updates from the binding never notify";
}

TEST_F (DropdownBinding, AWrittenValueEchoedBackDoesNotWriteAgain)
{
    for (const auto itemIds : { false, true })
    {
        SCOPED_TRACE (itemIds ? "id mode" : "index mode");
        box().clear (juce::dontSendNotification);
        addItems ({ 4, 8, 16 });
        box().valuesAreItemIds = itemIds;
        // 4 in id mode and index 0 in index mode both mean the item with id 4.
        rig.sessionTree().setProperty (choiceProperty, itemIds ? 4 : 0, nullptr);
        box().setNodePropertyID (SESSION_NODE_ID, choiceProperty);
        // Reset after binding, so only the user-style change below is counted.
        changes.changes = 0;

        // Counts property changes on the session tree from here on.
        PropertyChangeCounter writes (rig.sessionTree());
        box().setSelectedId (16, juce::sendNotificationAsync);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return changes.changes == 1; }));
        settle();

        // Id 16 is stored as 16 in id mode and as its index, 2, in index mode.
        EXPECT_EQ (rig.sessionTree().getProperty (choiceProperty), juce::var (itemIds ? 16 : 2));
        // The written value comes back to the dropdown as a tree change, yet it causes no second
        // write and no second notification.
        EXPECT_EQ (writes.count, 1);
        EXPECT_EQ (changes.changes, 1);

        // A change from elsewhere is shown, not written back.
        rig.sessionTree().setProperty (choiceProperty, itemIds ? 8 : 1, nullptr);
        settle();
        EXPECT_EQ (box().getSelectedId(), 8);
        // The second count is the outside set itself; the dropdown adds no write of its own and
        // its notification count stays 1.
        EXPECT_EQ (writes.count, 2);
        EXPECT_EQ (changes.changes, 1);
    }
}

TEST_F (DropdownBinding, AParameterIsShownByItsRoundedValueAndWrittenInOneGesture)
{
    addItems ({ 1, 2, 3, 4, 5 });
    auto& gain = rig.parameter (ZRTParameters::InputGain);
    // Set before connecting, so the box must read the value while connecting.
    gain.setMappedValueIgnoringListenerNotifyingHost (2.4f, nullptr);

    box().connectToParameter (ZRTParameters::InputGain);
    // Items 1 to 5 sit at indices 0 to 4; 2.4 rounds to 2.
    EXPECT_EQ (box().getSelectedItemIndex(), 2);

    // An update after connecting may arrive through the message loop, so the test pumps until it
    // shows.
    gain.setMappedValueIgnoringListenerNotifyingHost (0.6f, nullptr);
    pumpMessagesUntil ([&] { return box().getSelectedItemIndex() == 1; });
    EXPECT_EQ (box().getSelectedItemIndex(), 1);

    // Stands in for the host and records the order of gesture and value events.
    struct GestureLog final : juce::AudioProcessorParameter::Listener
    {
        void parameterValueChanged (int, float) override { events.add ("value"); }
        void parameterGestureChanged (int, bool starting) override { events.add (starting ? "begin" : "end"); }
        juce::StringArray events;
    } host;

    gain.addListener (&host);
    // Index 4 maps to the value 4.0 written below.
    box().setSelectedItemIndex (4, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes.changes == 1; }));
    settle();
    gain.removeListener (&host);

    EXPECT_NEAR (gain.getMappedValue(), 4.0f, 1.0e-3f);
    // One begin, one value, one end: the write is a single gesture.
    EXPECT_EQ (host.events, juce::StringArray ({ "begin", "value", "end" }));
    EXPECT_EQ (box().getSelectedItemIndex(), 4);
    EXPECT_EQ (changes.changes, 1);
}

TEST_F (DropdownBinding, WithNoBindingAChangeWritesNothing)
{
    addItems ({ 1, 2 });
    // The fade flag is set to show that, without a binding, not even a fade starts.
    box().fadeAroundChange = true;
    PropertyChangeCounter writes (rig.sessionTree());

    box().setSelectedId (2, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return changes.changes == 1; }));

    EXPECT_EQ (writes.count, 0);
    EXPECT_EQ (rig.services.getWaitForFadeoutCount(), 0);
}

TEST_F (DropdownBinding, TicksTheSubMenuEntriesThatHoldTheSelection)
{
    // inner hangs under slow, so id 31 sits two menu levels down.
    juce::PopupMenu inner, slow, fast;
    inner.addItem (31, "Deep");
    slow.addItem (11, "Slow A");
    slow.addSubMenu ("More", inner);
    fast.addItem (21, "Fast A");
    box().getRootMenu()->addSubMenu ("Slow", slow);
    box().getRootMenu()->addSubMenu ("Fast", fast);
    box().addItem ("Plain", 1);

    // The iterator is built without recursion, so only top-level entries are read: the sub-menu
    // headers and "Plain".
    const auto tickedEntries = [&] {
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator items (*box().getRootMenu()); items.next();)
            if (items.getItem().isTicked)
                ticked.add (items.getItem().text);
        return ticked;
    };

    box().setSelectedId (31, juce::dontSendNotification);
    box().tickSubMenuParentsOfSelection();
    // The top-level parent is ticked even though the selection is two levels below it.
    EXPECT_EQ (tickedEntries(), juce::StringArray ({ "Slow" })) << "found in a nested sub-menu";

    box().setSelectedId (21, juce::dontSendNotification);
    box().tickSubMenuParentsOfSelection();
    // Moving the selection moves the tick: "Slow" is no longer ticked.
    EXPECT_EQ (tickedEntries(), juce::StringArray ({ "Fast" }));

    box().setSelectedId (1, juce::dontSendNotification);
    box().tickSubMenuParentsOfSelection();
    // A top-level selection ticks no sub-menu header.
    EXPECT_TRUE (tickedEntries().isEmpty());
}

TEST_F (DropdownLocks, LockAndUnlockWriteAndRemoveTheSessionEntryAndTheNextMenuSaysSo)
{
    const juce::Identifier property ("VoiceCount");
    box().setNodePropertyID (effectNodeID, property);
    // Text of the lock menu's first entry, or empty if the menu has none.
    const auto menuText = [&] {
        const auto menu = box().createLockMenu();
        juce::PopupMenu::MenuItemIterator items (menu);
        return items.next() ? items.getItem().text : juce::String();
    };

    ASSERT_EQ (menuText(), "Lock");
    // With false as the second argument the choice locks; the call at the next lock step, with
    // true, unlocks.
    box().performLockMenuChoice (ZRTDropdownBase::lockMenuItemId, false);

    // The lock lives in a session child named after the node id, one boolean property per locked
    // name.
    const auto locks = rig.sessionTree().getChildWithName ("LOCKED_PROPS_3");
    ASSERT_TRUE (locks.isValid());
    EXPECT_EQ (locks.getProperty (property), juce::var (true));
    EXPECT_EQ (menuText(), "Unlock");

    // Dismissed: nothing changes.
    box().performLockMenuChoice (0, true);
    // An id of 0 stands for a dismissed menu and leaves the lock in place.
    EXPECT_TRUE (locks.hasProperty (property));

    box().performLockMenuChoice (ZRTDropdownBase::lockMenuItemId, true);
    EXPECT_FALSE (locks.hasProperty (property));
    EXPECT_EQ (menuText(), "Lock");

    // A negative node id names its child with a minus sign.
    ZRTDropdown other (&rig.services);
    other.comboBox->setNodePropertyID (-4, property);
    other.comboBox->performLockMenuChoice (ZRTDropdownBase::lockMenuItemId, false);
    EXPECT_TRUE (rig.sessionTree().getChildWithName ("LOCKED_PROPS_-4").isValid());
}

TEST_F (DropdownLocks, WithTheOptionsMenuOffARightClickIsThePlainComboBoxOne)
{
    addItems ({ 1, 2 });
    // A binding is set so a lock menu would be possible if the options menu were on.
    box().setNodePropertyID (effectNodeID, "VoiceCount");
    box().showOptionsMenu = false;

    // The call goes through the juce::Component reference, so it reaches the box's override by
    // virtual dispatch.
    juce::Component& asComponent = box();
    asComponent.mouseDown (MouseEvents::rightDown (box(), { 10.0f, 10.0f }));
    settle();

    // dismissAllActiveMenus returns false when no menu is open, so neither the lock menu nor the
    // item popup opened.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no lock menu and no item popup";
    EXPECT_FALSE (rig.sessionTree().getChildWithName ("LOCKED_PROPS_3").isValid());
}

TEST_F (DropdownLocks, BracketsShowAPropertyOrParameterLockAndAreRepaintedAfterAChange)
{
    addItems ({ 1, 2 });
    box().setSelectedId (1, juce::dontSendNotification);
    auto* label = textBox();
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getDisplayedText(), "Item 1") << "no binding, no brackets";

    // A property lock, chosen from the lock menu: the rendered dropdown shows it at once.
    box().setNodePropertyID (effectNodeID, "VoiceCount");
    // Rendered before the lock so the two images can be compared.
    const auto before = renderComponent (dropdown);
    box().performLockMenuChoice (ZRTDropdownBase::lockMenuItemId, false);
    // The locked binding wraps the item text in brackets.
    EXPECT_EQ (label->getDisplayedText(), "[Item 1]");
    const auto after = renderComponent (dropdown);
    EXPECT_TRUE (imagesDiffer (before, after)) << "the brackets are drawn at once";

    box().showOptionsMenu = false;
    // With the options menu off, the brackets go even though the lock entry stays.
    EXPECT_EQ (label->getDisplayedText(), "Item 1");
    box().showOptionsMenu = true;

    // A parameter lock, from another control's options menu: the lock notification repaints.
    ZRTDropdown parameterDropdown (&rig.services);
    parameterDropdown.setBounds (0, 0, 120, 24);
    auto& parameterBox = *parameterDropdown.comboBox;
    parameterBox.addItem ("One", 1);
    parameterBox.connectToParameter (ZRTParameters::Width);
    parameterBox.setSelectedId (1, juce::dontSendNotification);
    // This box's own label, checked after a lock made through another control.
    auto* parameterLabel = dynamic_cast<ZRTLabel*> (parameterBox.getChildComponent (0));
    ASSERT_NE (parameterLabel, nullptr);

    const auto unlocked = renderComponent (parameterDropdown);
    ZRTDropdown lockingControl (&rig.services);
    lockingControl.comboBox->connectToParameter (ZRTParameters::Width);
    // A temporary options menu on a second control bound to Width locks the parameter; the first
    // box learns of it only through the lock notification.
    ZRTParameterOptionsPopupMenu (lockingControl.comboBox.get(), false).performChoice (ZRTParameterOptionsPopupMenu::lockItemId);

    EXPECT_EQ (parameterLabel->getDisplayedText(), "[One]");
    const auto locked = renderComponent (parameterDropdown);
    // The label changes and the drawn pixels change too.
    EXPECT_TRUE (imagesDiffer (unlocked, locked));
}

TEST_F (DropdownLocks, AParameterIndexOutsideTheTableAsksAboutTheEmptyIdentifier)
{
    box().addItem ("One", 1);
    box().connectToParameter (ZRTParameters::Width);
    box().setSelectedId (1, juce::dontSendNotification);
    // A stray key of the empty identifier: the session answers false for it all the same.
    rig.sessionTree().setProperty (ZRTSessionInfo::getParameterLockKey ({}), true, nullptr);

    // Bound, then moved outside the table by hand: the lookup yields the empty identifier.
    box().parameterIndex = ZRTParameters::NumParameters + 3;
    // An out-of-range index finds the empty identifier, and the session reports it unlocked
    // despite the stray key.
    EXPECT_FALSE (box().isBindingLocked());
    EXPECT_EQ (textBox()->getDisplayedText(), "One");

    box().parameterIndex = ZRTParameters::Width;
    rig.processor->getSessionInfo()->setParameterLocked (ZRTParameters::StringID[ZRTParameters::Width], true);
    // Back in range, a real lock of Width shows its brackets again.
    EXPECT_EQ (textBox()->getDisplayedText(), "[One]");
}

TEST_F (DropdownWrites, TheHookRunsAfterTheWriteOutsideTheNodeLockWhichCoversOnlyTheWrite)
{
    addItems ({ 1, 2, 3 });
    const juce::Identifier property ("DropdownHookTest");
    box().setNodePropertyID (effectNodeID, property);
    // The node whose processing lock the write must hold.
    auto* node = rig.node (effectNodeID);
    ASSERT_NE (node, nullptr);

    // Probes from a separate thread that is joined before returning, so a lock held by the message
    // thread reads as taken even if the lock lets its own holder re-enter.
    const auto lockIsFree = [node] {
        bool free = false;
        std::thread other ([&] {
            free = node->getProcessingLock().tryEnter();
            // The probe releases the lock at once, so it leaves the lock as it found it.
            if (free)
                node->getProcessingLock().exit();
        });
        other.join();
        return free;
    };

    // Records whether the lock was free at the moment the node tree changed; it starts true, so a
    // missing callback fails the check below.
    struct WriteWatcher final : juce::ValueTree::Listener
    {
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { lockFreeDuringWrite = isFree(); }
        std::function<bool()> isFree;
        bool lockFreeDuringWrite = true;
    } watcher;
    watcher.isFree = lockIsFree;
    auto nodeTree = rig.nodeTree (effectNodeID);
    nodeTree.addListener (&watcher);

    juce::var valueSeenByHook;
    bool lockFreeInHook = false;
    // Records what the hook sees: the value already in the tree and whether the lock is free.
    box().onPropertyWritten = [&] {
        valueSeenByHook = rig.nodeTree (effectNodeID).getProperty (property);
        lockFreeInHook = lockIsFree();
    };

    // Id 3 is index 2, the value the hook should find.
    box().setSelectedId (3, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! valueSeenByHook.isVoid(); }));
    nodeTree.removeListener (&watcher);

    EXPECT_EQ (valueSeenByHook, juce::var (2));
    EXPECT_FALSE (watcher.lockFreeDuringWrite) << "the node cannot run a block while the value changes";
    EXPECT_TRUE (lockFreeInHook) << "the hook runs after the lock is released";
    // Nothing holds the lock once the write and the hook are done.
    EXPECT_TRUE (lockIsFree());
}

TEST_F (DropdownWrites, WithoutANodeTheHookStillRunsAfterAnUnlockedWrite)
{
    addItems ({ 1, 2 });
    box().setNodePropertyID (SESSION_NODE_ID, choiceProperty);
    int hookCalls = 0;
    box().onPropertyWritten = [&] {
        // The hook sees the value already written: id 2 is at index 1.
        EXPECT_EQ (rig.sessionTree().getProperty (choiceProperty), juce::var (1));
        ++hookCalls;
    };

    box().setSelectedId (2, juce::sendNotificationAsync);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return hookCalls == 1; }));
}

TEST_F (DropdownWrites, FadesAreCountedAsTheFlagsAsk)
{
    struct Case
    {
        const char* name;
        bool fadeAroundChange;
        bool fadeOnChange;
        bool withHook;
        int expectedFades;
    };

    // Each flag adds one wait-for-fadeout and one fade-in, so both flags give 2; the hook changes
    // no count.
    const Case cases[] = {
        { "no fade", false, false, false, 0 },
        { "around the change", true, false, false, 1 },
        { "on the write", false, true, false, 1 },
        { "on the write, with the hook", false, true, true, 1 },
        { "both, with the hook", true, true, true, 2 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh dropdown per row keeps flags and hooks from carrying over, while the rig and its
        // counters are shared.
        ZRTDropdown fading (&rig.services);
        auto& fadingBox = *fading.comboBox;
        fadingBox.addItem ("A", 1);
        fadingBox.addItem ("B", 2);
        fadingBox.setNodePropertyID (effectNodeID, "DropdownFadeTest");
        fadingBox.fadeAroundChange = c.fadeAroundChange;
        fadingBox.fadeOnChange = c.fadeOnChange;
        int hookCalls = 0;
        // -1 marks that the hook never ran.
        int fadeInsBeforeHook = -1;

        if (c.withHook)
            fadingBox.onPropertyWritten = [&] {
                ++hookCalls;
                fadeInsBeforeHook = rig.services.getFadeInCount();
            };

        // The service counters are shared by every row, so only the increase counts.
        const auto waitsBefore = rig.services.getWaitForFadeoutCount();
        const auto fadeInsBefore = rig.services.getFadeInCount();
        // Picks whichever of the two ids is not selected; a fresh box has nothing selected, so it
        // picks 2.
        fadingBox.setSelectedId (fadingBox.getSelectedId() == 2 ? 1 : 2, juce::sendNotificationAsync);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.nodeTree (effectNodeID).hasProperty ("DropdownFadeTest"); }));
        // The fade-in after the write may still be pending when the property appears; settling
        // lets it finish.
        settle();

        EXPECT_EQ (rig.services.getWaitForFadeoutCount() - waitsBefore, c.expectedFades);
        EXPECT_EQ (rig.services.getFadeInCount() - fadeInsBefore, c.expectedFades);

        if (c.withHook)
        {
            EXPECT_EQ (hookCalls, 1);
            // The write's own fade is over before the hook; a fade around the change still runs.
            EXPECT_EQ (fadeInsBeforeHook - fadeInsBefore, c.fadeOnChange ? 1 : 0);
        }

        // Removed so the next row's wait does not succeed before its own write.
        rig.nodeTree (effectNodeID).removeProperty ("DropdownFadeTest", nullptr);
    }
}
} // namespace pellix::test

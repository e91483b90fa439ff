/*
 * Builds a popup menu whose items get ids 1, 2, 3 ... in the order they are created, each id
 * paired in a registry with an optional tick callback. Builders call _createRegisteredItem and
 * place the result themselves. showMenu first lets updateTickStates ask every callback and rewrite
 * the ticks across the menu and its submenus, then opens the menu asynchronously. Actions are
 * wrapped to check a weak reference to this object, and triggerItem runs an item's action directly
 * by id through findItem.
 */
#include "editor/ZRTGlobalSettingsPopupMenuBase.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "core/ZRTStringHelpers.h"

namespace
{
// A null processor interface or null global info reads as developer mode off; the constructor
// stores the answer once, so a later change of the mode does not alter an existing menu.
bool readDevMode (ZRTProcessorInterface* processorInterface)
{
    auto* settings = processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
    return settings != nullptr && settings->isDevFeaturesModeOn();
}
} // namespace

ZRTGlobalSettingsPopupMenuBase::ZRTGlobalSettingsPopupMenuBase (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mDevModeOn (readDevMode (processorInterface))
{
}

ZRTGlobalSettingsPopupMenuBase::~ZRTGlobalSettingsPopupMenuBase()
{
    // Clearing the master reference first makes every wrapped action still held by an open menu
    // see a null weakThis and do nothing.
    masterReference.clear();
}

juce::PopupMenu::Item ZRTGlobalSettingsPopupMenuBase::_createRegisteredItem (const juce::String& text,
                                                                             std::function<void()> action,
                                                                             std::function<bool()> tick)
{
    // Ids follow the registry's size, so the first item gets 1 and the third 3; 0 is never handed
    // out, which keeps it apart from separators and headers, whose id is 0.
    const auto itemID = static_cast<int> (mRegisteredItems.size()) + 1;
    mRegisteredItems.push_back ({ itemID, std::move (tick) });

    juce::PopupMenu::Item item (text);
    item.itemID = itemID;
    item.isEnabled = true;
    item.isTicked = false;

    // With an empty action the item gets no action at all, so triggerItem returns false for it.
    if (action)
    {
        // The open menu keeps a copy of the item, and runs the action after it closed: the
        // editor may be gone by then.
        juce::WeakReference<ZRTGlobalSettingsPopupMenuBase> weakThis (this);
        item.action = [weakThis, action = std::move (action)]
        {
            if (weakThis.get() != nullptr)
                action();
        };
    }

    return item;
}

juce::String ZRTGlobalSettingsPopupMenuBase::getDevFeatureText (const juce::Identifier& feature)
{
    return "Dev | " + ZRTStringHelpers::toSentenceCase (feature.toString().replace ("_", " "), true);
}

void ZRTGlobalSettingsPopupMenuBase::addDevFeatureItem (const juce::Identifier& feature, const juce::String& messageName)
{
    const auto name = feature.toString();

    // Only upper-case names without spaces pass: "SHOW_BOUNDS" adds an item, "show_bounds" or
    // "SHOW BOUNDS" add nothing.
    if (! mDevModeOn || name.containsChar (' ') || name != name.toUpperCase())
        return;

    auto* settings = mProcessorInterface->getGlobalInfo();

    if (settings == nullptr)
        return;

    // A feature the settings do not know yet is stored as false, so the toggle and the tick read a
    // defined value from the start.
    if (! settings->hasDevFeature (feature))
        settings->setDevFeatureValue (feature, false);

    // The lambdas capture the processor interface, not the menu, so they act on the settings
    // directly.
    auto* processorInterface = mProcessorInterface;

    mMenu.addItem (_createRegisteredItem (
        getDevFeatureText (feature),
        [processorInterface, feature, messageName]
        {
            auto* globalInfo = processorInterface->getGlobalInfo();
            // The stored value is read at each click, so a change made elsewhere is respected:
            // from false, two clicks give true, then false.
            const auto newValue = ! globalInfo->getDevFeatureValue (feature);
            globalInfo->setDevFeatureValue (feature, newValue);

            if (messageName.isNotEmpty())
                if (auto* bus = processorInterface->getMessageManagerInterface())
                    bus->postMessage (messageName, newValue, {}, {}, {});
        },
        [processorInterface, feature] { return processorInterface->getGlobalInfo()->getDevFeatureValue (feature); }));
}

juce::Array<int> ZRTGlobalSettingsPopupMenuBase::updateTickStates()
{
    juce::Array<int> ticked;

    // A record with an empty tick callback counts as unticked.
    for (const auto& record : mRegisteredItems)
        if (record.tick && record.tick())
            ticked.add (record.itemID);

    for (juce::PopupMenu::MenuItemIterator it (mMenu, true); it.next();)
    {
        auto& item = it.getItem();
        // Every item is rewritten, so a tick left from an earlier show is cleared once its
        // callback answers false.
        item.isTicked = item.itemID != 0 && ticked.contains (item.itemID);
    }

    return ticked;
}

void ZRTGlobalSettingsPopupMenuBase::showMenu (juce::Component* target)
{
    // The ticks are refreshed before each show, so the menu reflects settings changed since it was
    // built.
    JUCE_ASSERT_MESSAGE_THREAD

    updateTickStates();

    auto options = juce::PopupMenu::Options();

    if (target != nullptr)
        options = options.withTargetComponent (target);

    // Chosen items run their own actions; the menu keeps copies of them.
    mMenu.showMenuAsync (options);
}

const juce::PopupMenu::Item* ZRTGlobalSettingsPopupMenuBase::findItem (int itemID) const
{
    if (itemID == 0)
        return nullptr;

    // The true argument makes the iterator descend into submenus; the returned pointer points into
    // mMenu and stays valid only while the menu is unchanged.
    for (juce::PopupMenu::MenuItemIterator it (mMenu, true); it.next();)
        if (it.getItem().itemID == itemID)
            return &it.getItem();

    return nullptr;
}

bool ZRTGlobalSettingsPopupMenuBase::triggerItem (int itemID)
{
    const auto* item = findItem (itemID);

    if (item == nullptr || ! item->action)
        return false;

    // Run from a copy, as the open menu does: the item's own storage belongs to the menu.
    const auto action = item->action;
    action();
    return true;
}

#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** A popup menu whose items are numbered in the order they are made and ticked by callbacks
    asked each time the menu is shown. Builders make the items and place them; the structure
    never changes afterwards.

    Item actions hold this object weakly: an action chosen after the menu object is gone does
    nothing. Message thread only. */
class ZRTGlobalSettingsPopupMenuBase : public ZRTProcessorAccess
{
public:
    struct RegisteredItem
    {
        int itemID = 0;
        /** May be empty: the item is never ticked. */
        std::function<bool()> tick;
    };

    /** Reads once, now, whether developer mode is on. */
    explicit ZRTGlobalSettingsPopupMenuBase (ZRTProcessorInterface* processorInterface);
    virtual ~ZRTGlobalSettingsPopupMenuBase();

    /** An enabled, unticked item with the next id (1, 2, 3 ...); `{ id, tick }` is registered.
        The caller places the item in the menu or a submenu. */
    juce::PopupMenu::Item _createRegisteredItem (const juce::String& text, std::function<void()> action,
                                                 std::function<bool()> tick);

    /** In developer mode, a switch for the developer feature `feature` ("Dev | " and the feature
        in sentence case), registered with false when the settings do not know it yet; choosing
        it flips the feature and posts `messageName` (when not empty) with the new value. A
        feature name with a space or lower-case letters adds nothing. */
    void addDevFeatureItem (const juce::Identifier& feature, const juce::String& messageName);

    /** Asks every tick callback and ticks exactly the items that answer true, in the menu and all
        submenus. Returns the ticked ids. */
    juce::Array<int> updateTickStates();

    /** Updates the ticks and shows the menu asynchronously at `target` (or at the mouse when it is
        null). A chosen item runs its action; dismissing does nothing. */
    void showMenu (juce::Component* target);

    /** The menu as built (with the ticks of the last update). */
    const juce::PopupMenu& getMenu() const noexcept { return mMenu; }
    const std::vector<RegisteredItem>& getRegisteredItems() const noexcept { return mRegisteredItems; }

    /** The item with `itemID`, searched in all submenus; null when there is none. */
    const juce::PopupMenu::Item* findItem (int itemID) const;

    /** Runs the action of item `itemID` at once, as choosing it does later. False when there is
        no such item or it has no action. */
    bool triggerItem (int itemID);

    /** Whether developer mode was on when the menu was built. */
    bool isDevModeOn() const noexcept { return mDevModeOn; }

    /** "Dev | " and the feature in sentence case, "_" read as spaces. */
    static juce::String getDevFeatureText (const juce::Identifier& feature);

protected:
    juce::PopupMenu mMenu;
    std::vector<RegisteredItem> mRegisteredItems;
    const bool mDevModeOn;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTGlobalSettingsPopupMenuBase)
    JUCE_DECLARE_NON_COPYABLE (ZRTGlobalSettingsPopupMenuBase)
};

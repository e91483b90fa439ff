#pragma once

#include "ui/foundation/ZRTLabel.h"
#include "ui/foundation/ZRTParameterControlBase.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>

/** The combo box of a `ZRTDropdown`: shows a bound parameter or value-tree property as its
    selected item and writes the user's choice back, as an item index or an item id. A
    popup-menu click opens the lock menu of a bound property or the parameter options menu of a
    bound parameter; its text box then shows a locked binding in square brackets.

    Selections made from the bindings never notify, so a written value that comes back through a
    binding does not write again. Every menu is asynchronous and acts only while the dropdown
    still exists.

    Message thread only. A user change may block for the processor's fade-out when a fade is
    asked for. */
class ZRTDropdownBase : public juce::ComboBox,
                        public juce::ComboBox::Listener,
                        public ZRTParameterControlBase,
                        public ZRTValueTreeControlBase,
                        public ZRTLabel::TextDecorator
{
public:
    /** The id of the lock menu's one item. */
    static constexpr int lockMenuItemId = 1;

    explicit ZRTDropdownBase (ZRTProcessorInterface* processorInterface);
    ~ZRTDropdownBase() override;

    /** Popup-menu clicks open the lock menu or the parameter options menu (when
        `showOptionsMenu`); every other press is the combo box's own. */
    void mouseDown (const juce::MouseEvent& e) override;
    /** Ticks the sub-menu entries that hold the selected item (when `tickSubMenuParents`), then
        opens the combo box's popup. */
    void showPopup() override;
    /** Ticks every top-level entry with a sub-menu that holds the selected item (at any depth)
        and unticks the others; does nothing while nothing is selected. */
    void tickSubMenuParentsOfSelection();

    void updateFromParameter (float normalisedValue, float mappedValue) override;
    void updateFromValueTree (const juce::Identifier& property) override;
    /** Redraws the text box, whose brackets follow the parameter's lock. */
    void updateLockedParameterDisplay() override;
    /** Writes the new choice to the bound parameter and property. */
    void comboBoxChanged (juce::ComboBox* box) override;

    /** "[text]" while the binding is locked and the options menu is on. */
    juce::String decorateLabelText (const juce::String& text) const override;
    /** The binding's lock: the bound property's lock, else the bound parameter's. */
    bool isBindingLocked() const;

    /** Disables every excluded id whose item exists and is enabled, and returns those ids in
        ascending order, so that the caller enables exactly them again. */
    juce::Array<int> _disableExcludedIds();

    /** Builds the lock menu of the bound property: one item, "Unlock" or "Lock". */
    juce::PopupMenu createLockMenu() const;
    /** Carries out the lock menu's item as if chosen from it, given whether the property was
        locked when the menu was built. */
    void performLockMenuChoice (int itemId, bool wasLocked);

    /** Runs after a user change was written to the bound property. */
    std::function<void()> onPropertyWritten;
    /** The bound value is an item id (else a zero-based item index). */
    bool valuesAreItemIds = false;
    /** A user change waits for the processor's fade-out before it is written and fades in
        afterwards. */
    bool fadeAroundChange = false;
    /** Handed to the text box when the look-and-feel creates it. */
    bool dimTextOnHover = false;
    bool showOptionsMenu = true;
    bool tickSubMenuParents = true;
    /** Item ids the arrow buttons step over; the popup still offers them. */
    std::set<int> excludedIds;

private:
    int getFirstNodeID() const { return nodeIDs.isEmpty() ? 0 : nodeIDs.getFirst(); }
    bool isPropertyBound() const { return ! propertyID.isNull(); }
    void showBoundValue (int value);
    void repaintWithTextBox();
    void writeProperty (int value);
    void showLockMenu (const juce::MouseEvent& e);
    void showParameterOptionsMenu (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTDropdownBase)
};

#pragma once

#include "ui/foundation/ZRTParameterControlBase.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class ZRTComponent;

/** The right-click menu of a parameter control: "Reset" puts the parameter back to its default,
    "Lock" / "Unlock" toggles the parameter's session lock (offered only by lockable controls).

    The menu is shown asynchronously: `showAt` returns at once, and the choice is carried out
    when the menu closes, only if the component the menu was opened on and the control's own
    component still exist. The callback holds copies of what it needs, so the menu object may
    be discarded right after `showAt` (callers build it on their stack).

    Message thread only. */
class ZRTParameterOptionsPopupMenu : public juce::PopupMenu
{
public:
    static constexpr int resetItemId = 2;
    static constexpr int lockItemId = 3;

    /** Builds the items for `control`. `showMatrixItem` is accepted for callers that would offer
        the modulation matrix; this product has none to open, so it adds nothing. */
    ZRTParameterOptionsPopupMenu (ZRTParameterControlBase* control, bool showMatrixItem);

    /** Opens the menu on `component` with its top-left corner at the mouse position of `e`
        (converted into `component`'s coordinates), and carries out the choice once it closes.
        `afterChoice`, when given, runs after the choice (also after a dismissal) while
        `component` still exists. A null component opens nothing. */
    void showAt (ZRTComponent* component, const juce::MouseEvent& e, std::function<void()> afterChoice = {});

    /** Carries out item `itemId` for the control at once, as a choice from the open menu would:
        the hook by which the knob container and tests act without a real popup. 0 (dismissed)
        and unknown ids do nothing. */
    void performChoice (int itemId) const;

    /** The options `showAt` opens the menu with, for `component` and a mouse position in its
        coordinates. */
    static juce::PopupMenu::Options getOptionsFor (juce::Component& component, juce::Point<int> position);

    int getParameterIndex() const noexcept { return mParameterIndex; }

private:
    /** What a choice acts on, copied into the asynchronous callback. */
    struct ChoiceTarget
    {
        ZRTParameterControlBase* control = nullptr;
        /** The control as a component: guards `control` while the menu is open. */
        juce::Component::SafePointer<juce::Component> controlComponent;
        bool controlIsComponent = false;
        int parameterIndex = -1;

        bool controlStillExists() const { return ! controlIsComponent || controlComponent != nullptr; }
    };

    ChoiceTarget makeChoiceTarget() const;
    static void perform (const ChoiceTarget& target, int itemId);
    static void resetToDefault (ZRTParameterControlBase& control);
    static void toggleLock (const ChoiceTarget& target);

    int mParameterIndex = -1;
    ZRTParameterControlBase* mControl = nullptr;
};

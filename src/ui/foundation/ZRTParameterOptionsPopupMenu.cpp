/*
 * Implements the parameter control's right-click menu. The constructor adds "Reset" and, for
 * lockable controls, a Lock/Unlock entry labelled from the current session state. `showAt` opens
 * the menu asynchronously. Its callback holds a `ChoiceTarget` copy and safe pointers, checks them
 * when the menu closes, then hands the item id to `perform`. `performChoice` runs the same
 * dispatch at once.
 */
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

#include "core/ZRTProcessorInterface.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "ui/foundation/ZRTComponent.h"

namespace
{
// Null when the control has no processor interface.
ZRTSessionInfo* sessionOf (const ZRTParameterControlBase& control)
{
    return control.processorInterface != nullptr ? control.processorInterface->getSessionInfo() : nullptr;
}

// Counts as unlocked when there is no session.
bool isLocked (const ZRTParameterControlBase& control, const juce::String& parameterID)
{
    auto* session = sessionOf (control);
    return session != nullptr && session->isParameterLocked (parameterID);
}

// Repaints direct children only, not deeper descendants, then the component itself.
void repaintWithChildren (juce::Component& component)
{
    for (auto* child : component.getChildren())
        child->repaint();

    component.repaint();
}
} // namespace

// The unnamed bool is ignored. A null control leaves index -1 and only the Reset item.
ZRTParameterOptionsPopupMenu::ZRTParameterOptionsPopupMenu (ZRTParameterControlBase* control, bool)
    : mParameterIndex (control != nullptr ? control->parameterIndex : -1),
      mControl (control)
{
    addItem (resetItemId, "Reset", true, false);

    if (control != nullptr && control->isLockable)
    {
        // The label reflects the lock state at construction. Toggling later does not relabel a
        // menu that was already built.
        const auto locked = isLocked (*control, ZRTParameters::StringID[mParameterIndex]);
        addItem (lockItemId, locked ? "Unlock" : "Lock", true, false);
    }
}

juce::PopupMenu::Options ZRTParameterOptionsPopupMenu::getOptionsFor (juce::Component& component,
                                                                      juce::Point<int> position)
{
    // A zero-size area at the mouse opens the menu with its corner there; the target component
    // gives the menu its look and closes it (with no choice) when the component goes.
    const auto screenPosition = component.localPointToGlobal (position);
    return juce::PopupMenu::Options()
        .withTargetComponent (&component)
        .withTargetScreenArea (juce::Rectangle<int>().withPosition (screenPosition));
}

void ZRTParameterOptionsPopupMenu::showAt (ZRTComponent* component, const juce::MouseEvent& e,
                                           std::function<void()> afterChoice)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (component == nullptr)
        return;

    // Converts the event position into the component's coordinates before `getOptionsFor` maps it
    // to the screen.
    const auto position = e.getEventRelativeTo (component).getPosition();

    // Everything the callback needs is captured by value, so the menu object may be gone before
    // the menu closes.
    showMenuAsync (getOptionsFor (*component, position),
                   [target = makeChoiceTarget(), anchor = juce::Component::SafePointer<ZRTComponent> (component),
                    after = std::move (afterChoice)] (int itemId) {
                       // The menu may close long after it opened: the editor (and with it the
                       // control) may be gone by then.
                       if (anchor == nullptr || ! target.controlStillExists())
                           return;

                       // Dismissal (id 0) reaches `perform`, which ignores it.
                       perform (target, itemId);

                       // Checked again because `perform` runs parameter listeners that may delete
                       // the anchor. `afterChoice` also runs after a dismissal.
                       if (anchor != nullptr && after != nullptr)
                           after();
                   });
}

void ZRTParameterOptionsPopupMenu::performChoice (int itemId) const
{
    // Acts synchronously with the same target the menu callback would build.
    perform (makeChoiceTarget(), itemId);
}

ZRTParameterOptionsPopupMenu::ChoiceTarget ZRTParameterOptionsPopupMenu::makeChoiceTarget() const
{
    ChoiceTarget target;
    target.control = mControl;
    target.parameterIndex = mParameterIndex;

    // A control that is not a component leaves `controlIsComponent` false. `controlStillExists`
    // then always holds, and no repaint follows a lock toggle.
    if (auto* component = dynamic_cast<juce::Component*> (mControl))
    {
        target.controlComponent = component;
        target.controlIsComponent = true;
    }

    return target;
}

void ZRTParameterOptionsPopupMenu::perform (const ChoiceTarget& target, int itemId)
{
    // Neither action has anything to act on without a control.
    if (target.control == nullptr)
        return;

    switch (itemId)
    {
        case resetItemId: resetToDefault (*target.control); break;
        case lockItemId:  toggleLock (target); break;
        default:          break; // dismissed, or an entry this product never adds
    }
}

// An unbound control or one without a parameter pointer does nothing.
void ZRTParameterOptionsPopupMenu::resetToDefault (ZRTParameterControlBase& control)
{
    auto* parameter = control.connectedParameter;

    if (! control.isConnected || parameter == nullptr)
        return;

    // One gesture: hosts record a value change into automation only inside one.
    const auto defaultValue = parameter->getDefaultValue();
    // `setValue` followed by `sendValueChangedMessageToListeners` reports the new value to the
    // host. The begin/end pair around them marks it as a single change.
    parameter->beginChangeGesture();
    parameter->setValue (defaultValue);
    parameter->sendValueChangedMessageToListeners (defaultValue);
    parameter->endChangeGesture();
}

void ZRTParameterOptionsPopupMenu::toggleLock (const ChoiceTarget& target)
{
    auto& control = *target.control;
    auto* session = sessionOf (control);

    if (session == nullptr)
        return;

    // An index outside the ID table gives an empty string, which stops the toggle below.
    const auto parameterID = ZRTParameters::StringID[target.parameterIndex];

    if (parameterID.isEmpty())
        return;

    // Flips the lock in the session, which holds the lock state.
    session->setParameterLocked (parameterID, ! session->isParameterLocked (parameterID));

    // `processorInterface` is non-null here, because the session was obtained through it.
    auto* manager = control.processorInterface->getParameterManagerInterface();

    if (auto* parameter = manager != nullptr ? manager->getParameterForIdString (parameterID) : nullptr)
        parameter->sendLockStateChangedMessage();

    // Repaints only while the control's component still exists.
    if (auto* component = target.controlComponent.getComponent())
        repaintWithChildren (*component);
}

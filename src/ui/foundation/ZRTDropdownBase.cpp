#include "ui/foundation/ZRTDropdownBase.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTParameterOptionsPopupMenu.h"

namespace
{
/** Whether `menu` or any of its nested sub-menus holds an item with `itemId`. */
bool holdsItem (const juce::PopupMenu& menu, int itemId)
{
    for (juce::PopupMenu::MenuItemIterator items (menu, true); items.next();)
        if (items.getItem().itemID == itemId)
            return true;

    return false;
}
} // namespace

ZRTDropdownBase::ZRTDropdownBase (ZRTProcessorInterface* processorInterfaceToUse)
    : juce::ComboBox (juce::String()),
      ZRTParameterControlBase (processorInterfaceToUse),
      ZRTValueTreeControlBase (processorInterfaceToUse)
{
    addListener (this);
    setWantsKeyboardFocus (false);
}

ZRTDropdownBase::~ZRTDropdownBase()
{
    // No binding update may reach the box while its members go; the text box must not keep a
    // look-and-feel that its owner is about to destroy.
    disconnectFromParameter();
    stopListeningToValueTree();
    removeListener (this);
    setLookAndFeel (nullptr);
}

//==============================================================================
void ZRTDropdownBase::mouseDown (const juce::MouseEvent& e)
{
    if (! e.mods.isPopupMenu() || ! showOptionsMenu)
    {
        juce::ComboBox::mouseDown (e);
        return;
    }

    if (isPropertyBound())
    {
        if (isPropertyLockable)
            showLockMenu (e);

        return;
    }

    if (isConnected)
        showParameterOptionsMenu (e);
}

juce::PopupMenu ZRTDropdownBase::createLockMenu() const
{
    juce::PopupMenu menu;
    menu.addItem (lockMenuItemId, isBindingLocked() ? "Unlock" : "Lock", true, false);
    return menu;
}

void ZRTDropdownBase::showLockMenu (const juce::MouseEvent& e)
{
    const auto wasLocked = isBindingLocked();
    const auto position = e.getEventRelativeTo (this).getPosition();

    createLockMenu().showMenuAsync (ZRTParameterOptionsPopupMenu::getOptionsFor (*this, position),
                                    [self = juce::Component::SafePointer<ZRTDropdownBase> (this), wasLocked] (int itemId) {
                                        if (self != nullptr)
                                            self->performLockMenuChoice (itemId, wasLocked);
                                    });
}

void ZRTDropdownBase::performLockMenuChoice (int itemId, bool wasLocked)
{
    auto* processor = getProcessorInterface();
    auto* session = processor != nullptr ? processor->getSessionInfo() : nullptr;

    if (itemId != lockMenuItemId || session == nullptr || ! isPropertyBound())
        return;

    session->setPropertyLocked (getFirstNodeID(), propertyID, ! wasLocked);
    repaintWithTextBox();
}

void ZRTDropdownBase::showParameterOptionsMenu (const juce::MouseEvent& e)
{
    // The options menu opens on the dropdown around the box, where a knob's menu would.
    auto* parent = dynamic_cast<ZRTComponent*> (getParentComponent());

    if (parent == nullptr)
        return;

    ZRTParameterOptionsPopupMenu (this, false).showAt (parent, e);
}

void ZRTDropdownBase::showPopup()
{
    if (tickSubMenuParents)
        tickSubMenuParentsOfSelection();

    juce::ComboBox::showPopup();
}

void ZRTDropdownBase::tickSubMenuParentsOfSelection()
{
    const auto selectedId = getSelectedId();

    if (selectedId == 0)
        return;

    for (juce::PopupMenu::MenuItemIterator items (*getRootMenu()); items.next();)
        if (auto* subMenu = items.getItem().subMenu.get())
            items.getItem().isTicked = holdsItem (*subMenu, selectedId);
}

//==============================================================================
void ZRTDropdownBase::updateFromParameter (float, float mappedValue)
{
    showBoundValue (juce::roundToInt (mappedValue));
}

void ZRTDropdownBase::updateFromValueTree (const juce::Identifier&)
{
    showBoundValue (static_cast<int> (getCurrentPropertyValue()));
}

void ZRTDropdownBase::showBoundValue (int value)
{
    // Quietly: a value that came back from a write must not write again. An index outside the
    // items gives id 0, and a value without an item clears the selection.
    setSelectedId (valuesAreItemIds ? value : getItemId (value), juce::dontSendNotification);
    repaintWithTextBox();
}

void ZRTDropdownBase::updateLockedParameterDisplay()
{
    repaintWithTextBox();
}

void ZRTDropdownBase::repaintWithTextBox()
{
    for (auto* child : getChildren())
        child->repaint();

    repaint();
}

void ZRTDropdownBase::comboBoxChanged (juce::ComboBox*)
{
    const auto value = valuesAreItemIds ? getSelectedId() : getSelectedItemIndex();
    auto* processor = getProcessorInterface();
    const auto fade = fadeAroundChange && processor != nullptr && (isConnected || isPropertyBound());

    if (fade)
        processor->waitForFadeout();

    if (isConnected && connectedParameter != nullptr)
    {
        const auto normalised = (float) connectedParameter->getActiveMapping().range.convertTo0to1 ((double) value);
        connectedParameter->beginChangeGesture();
        connectedParameter->setValue (normalised);
        connectedParameter->sendValueChangedMessageToListeners (normalised);
        connectedParameter->endChangeGesture();
    }

    // The hook may rebuild the view around the dropdown: only locals are used after it.
    if (isPropertyBound())
        writeProperty (value);

    if (fade)
        processor->fadeIn();
}

void ZRTDropdownBase::writeProperty (int value)
{
    if (onPropertyWritten == nullptr)
    {
        setCurrentPropertyValue (value);
        return;
    }

    // With a hook, the write lands between two blocks of the bound node. A block that finds the
    // node's lock taken is skipped rather than delayed, so it is held only for the write itself
    // (the tree tells the node's cached values inside setProperty): the fade waits happen
    // outside it, and the hook runs after it. Without a node there is nothing to lock.
    auto* processor = getProcessorInterface();
    const auto fade = fadeOnChange && processor != nullptr;

    if (fade)
        processor->waitForFadeout();

    {
        const juce::ScopedValueSetter<bool> fadedAlready (fadeOnChange, false);
        auto* graph = processor != nullptr ? processor->getAudioGraphManagerInterface() : nullptr;

        if (auto* node = graph != nullptr ? graph->getNodeProcessor (getFirstNodeID()) : nullptr)
        {
            const QuorvelAudio::ZRTNodeLock::ScopedLockType nodeLock (node->getProcessingLock());
            setCurrentPropertyValue (value);
        }
        else
        {
            setCurrentPropertyValue (value);
        }
    }

    if (fade)
        processor->fadeIn();

    auto hook = onPropertyWritten;
    hook();
}

//==============================================================================
bool ZRTDropdownBase::isBindingLocked() const
{
    auto* processor = getProcessorInterface();
    auto* session = processor != nullptr ? processor->getSessionInfo() : nullptr;

    if (session == nullptr)
        return false;

    if (isPropertyBound() && session->isPropertyLocked (getFirstNodeID(), propertyID))
        return true;

    return isConnected && session->isParameterLocked (ZRTParameters::StringID[parameterIndex]);
}

juce::String ZRTDropdownBase::decorateLabelText (const juce::String& text) const
{
    return showOptionsMenu && isBindingLocked() ? "[" + text + "]" : text;
}

juce::Array<int> ZRTDropdownBase::_disableExcludedIds()
{
    juce::Array<int> disabled;

    for (const auto id : excludedIds)
    {
        if (indexOfItemId (id) >= 0 && isItemEnabled (id))
        {
            setItemEnabled (id, false);
            disabled.add (id);
        }
    }

    return disabled;
}

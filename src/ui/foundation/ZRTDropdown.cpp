/*
 * Builds the dropdown from a combo box and two arrow buttons, all styled from one style object.
 * The constructor installs a default dark style; `updateFromDropdownStyle` rebuilds the
 * look-and-feel, restyles the arrows and the shadow, and lays the children out again. The arrows
 * step the selection through the enabled items, with the box's excluded ids disabled just for the
 * search. Presses on the box and its text box arrive through a nested mouse listener and go to
 * `onMouseDown`. `resized` also rebuilds the pill path that both `paint` and the shadow use.
 */
#include "ui/foundation/ZRTDropdown.h"

#include "ui/foundation/styles/ZRTDD_DarkPrimary.h"

namespace
{
// Sets one arrow from the style: its button style, its icon data, the four arrow colours, and its
// visibility from `showArrows`.
void applyArrowStyle (ZRTButton& button, const ZRTDropdownStyleBase& style, const ZRTDropdownStyleBase::IconData& icon)
{
    button.setButtonStyle (style.arrowButtonStyle);

    auto& look = *button.styleObject;
    look.icon.setData (icon.data, icon.size);
    look.colours = { style.arrowColourOff, style.arrowColourOffHover, style.arrowColourOn, style.arrowColourOnHover };
    button.setVisible (style.showArrows);
    button.repaint();
}
} // namespace

ZRTDropdown::ZRTDropdown (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    comboBox = std::make_unique<ZRTDropdownBase> (processorInterface);
    comboBox->setOpaque (false);
    // `isPropertyLockable` lets a right-click on a property-bound box open the Lock/Unlock menu in
    // `ZRTDropdownBase::mouseDown`.
    comboBox->isLockable = true;
    comboBox->isPropertyLockable = true;
    addAndMakeVisible (*comboBox);

    leftArrowButton = std::make_unique<ZRTButton> (processorInterface);
    rightArrowButton = std::make_unique<ZRTButton> (processorInterface);

    for (auto* button : { leftArrowButton.get(), rightArrowButton.get() })
    {
        // Clicking an arrow does not toggle it; it only fires `onClick`, which steps the
        // selection.
        button->setClickingTogglesState (false);
        addAndMakeVisible (*button);
    }

    leftArrowButton->onClick = [this] { stepSelection (-1); };
    rightArrowButton->onClick = [this] { stepSelection (+1); };

    dropdownStyle = std::make_unique<ZRTDD_DarkPrimary>();
    updateFromDropdownStyle();

    // Presses on the combo box and its text box reach mouseDown through this; presses on the
    // dropdown itself arrive directly. Listening to the dropdown itself as well would deliver
    // those twice.
    comboBox->addMouseListener (this, true);

    setBufferedToImage (true);
}

ZRTDropdown::~ZRTDropdown()
{
    // The mouse listener and the box's look-and-feel are cleared before the style and the
    // look-and-feel they point to are destroyed; the children then go in reverse order of
    // creation.
    comboBox->removeMouseListener (this);
    comboBox->setLookAndFeel (nullptr);
    dropdownStyle.reset();
    dropdownLookAndFeel.reset();
    containerPath.clear();
    rightArrowButton.reset();
    leftArrowButton.reset();
    comboBox.reset();
    onMouseDown = nullptr;
}

void ZRTDropdown::updateFromDropdownStyle()
{
    const auto& style = *dropdownStyle;

    // The box lets go of the old look-and-feel before it is destroyed; the new one gives it a
    // new text box.
    comboBox->setLookAndFeel (nullptr);
    dropdownLookAndFeel = std::make_unique<ZRTDD_LookAndFeel> (style, getProcessorInterface());
    comboBox->setLookAndFeel (dropdownLookAndFeel.get());

    applyArrowStyle (*leftArrowButton, style, style.leftArrowIcon);
    applyArrowStyle (*rightArrowButton, style, style.rightArrowIcon);

    auto& rightIcon = rightArrowButton->styleObject->icon;
    rightIcon.colourTarget = style.rightArrowColourTarget;
    // Only the right icon gets a colour target, and it is flagged as pending recolouring.
    rightIcon.recolourPending = true;

    // The shadow stays shown while disabled (false) and uses the style's preset; `resized` then
    // gives it the pill as its custom path.
    componentShadow->setShadowActive (style.shadowActive, false);
    componentShadow->setShadowMode (style.shadowMode);

    // The layout reads `arrowPadding`, `arrowWidth`, `textInset` and `showArrows` from the new
    // style.
    resized();
}

int ZRTDropdown::wrapIndex (int index, int direction, int count) noexcept
{
    // Example with count 5: backwards, index 0 or -1 gives 4; forwards, index 4 gives 0 and -1
    // gives 0.
    if (direction < 0)
        return (index <= 0 ? count : index) - 1;

    return index >= count - 1 ? 0 : index + 1;
}

void ZRTDropdown::stepSelection (int direction)
{
    // The ids disabled here are exactly the ones restored after the search, so items that were
    // disabled elsewhere stay disabled.
    const auto excluded = comboBox->_disableExcludedIds();
    const auto count = comboBox->getNumItems();
    auto index = comboBox->getSelectedItemIndex();

    // Enablement is asked by item id, so ids need not run from 1; when the selected item is the
    // only one enabled, the step comes back to it and changes nothing.
    for (int step = 0; step < count; ++step)
    {
        // The search takes at most `count` steps, so it ends even when no item qualifies.
        index = wrapIndex (index, direction, count);
        const auto id = comboBox->getItemId (index);

        if (id != 0 && comboBox->isItemEnabled (id))
        {
            comboBox->setSelectedId (id, juce::sendNotificationAsync);
            break;
        }
    }

    for (const auto id : excluded)
        comboBox->setItemEnabled (id, true);
}

void ZRTDropdown::mouseDown (const juce::MouseEvent& e)
{
    // A press that starts on an arrow, or inside one, belongs to that button, so `onMouseDown` is
    // not called for it.
    for (auto* arrow : { leftArrowButton.get(), rightArrowButton.get() })
        if (e.originalComponent == arrow || arrow->isParentOf (e.originalComponent))
            return;

    if (onMouseDown != nullptr)
        onMouseDown (e);
}

void ZRTDropdown::paint (juce::Graphics& g)
{
    // The style draws the whole container from the pill, the hover state (children included) and
    // the current text.
    dropdownStyle->paintContainer (g, getLocalBounds(), containerPath, isMouseOverOrDragging (true), comboBox->getText(),
                                   getProcessorInterface());
}

void ZRTDropdown::resized()
{
    const auto& style = *dropdownStyle;
    const auto width = getWidth();
    const auto height = getHeight();
    const auto padding = style.arrowPadding;
    const auto arrowWidth = style.arrowWidth;

    leftArrowButton->setBounds (padding, 0, arrowWidth, height);
    rightArrowButton->setBounds (width - padding - arrowWidth, 0, arrowWidth, height);

    // Example: with arrows shown, padding 4, arrowWidth 20 and textInset 6, the box starts at x =
    // 30 and is width - 60 wide, centred between the arrows.
    const auto textX = (style.showArrows ? padding + arrowWidth : 0) + style.textInset;
    comboBox->setBounds (textX, 0, juce::jmax (0, width - 2 * textX), height);

    containerPath.clear();
    // A dropdown of 120x24 gives a rectangle at (0.5, 0.5) sized 119x23 with radius 12, so its
    // ends are half circles.
    containerPath.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (width - 1, 0), (float) juce::jmax (height - 1, 0),
                                       (float) height * 0.5f, (float) height * 0.5f, true, true, true, true);
    // The shadow follows the same pill; an unchanged path keeps its cached image.
    componentShadow->setCustomPath (containerPath);
}

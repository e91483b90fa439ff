#pragma once

#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTDropdownBase.h"
#include "ui/foundation/styles/ZRTDD_LookAndFeel.h"
#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

#include <functional>
#include <memory>

/** The dropdown that views place: a `ZRTDropdownBase` combo box between a previous and a next
    arrow button, inside a pill outline, drawn by a replaceable style object.

    Owners add items to `comboBox` and bind it; to change the look they replace or edit
    `dropdownStyle` and call `updateFromDropdownStyle()`. The arrows step through the enabled
    items, wrapping at both ends and skipping the box's excluded ids.

    Message thread only. */
class ZRTDropdown : public ZRTComponent
{
public:
    explicit ZRTDropdown (ZRTProcessorInterface* processorInterface);
    ~ZRTDropdown() override;

    /** Applies `dropdownStyle` to the combo box (a new look-and-feel), the arrow buttons and the
        shadow, then lays the children out again. */
    void updateFromDropdownStyle();

    /** Steps to the previous (-1) or next (+1) enabled item that is not excluded, wrapping; the
        selection notifies asynchronously, as a choice from the popup does. Nothing happens when
        no item can be chosen. */
    void stepSelection (int direction);

    /** Mouse-downs on the dropdown, its combo box and its text box (each once), but not on the
        arrow buttons, go to `onMouseDown`. */
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    std::function<void (const juce::MouseEvent&)> onMouseDown;
    std::unique_ptr<ZRTDropdownBase> comboBox;
    std::unique_ptr<ZRTButton> leftArrowButton;
    std::unique_ptr<ZRTButton> rightArrowButton;
    juce::Path containerPath;
    std::unique_ptr<ZRTDD_LookAndFeel> dropdownLookAndFeel;
    std::unique_ptr<ZRTDropdownStyleBase> dropdownStyle;

private:
    /** The index after `index` in `direction` among `count` items, wrapping; -1 (nothing
        selected) steps to the last item backwards and the first forwards. */
    static int wrapIndex (int index, int direction, int count) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTDropdown)
};

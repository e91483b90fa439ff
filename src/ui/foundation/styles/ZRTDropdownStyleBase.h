#pragma once

#include "core/ZRTProcessorInterface.h"
#include "platform/compat/FontOptions.h"
#include "ui/foundation/ZRTButtonStyle.h"
#include "ui/foundation/ZRTNewShadowsMode.h"
#include "ui/foundation/ZRTSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstddef>

/** The look of a `ZRTDropdown`: a plain settings record (text, arrows, popup placement, shadow)
    with one drawing operation that paints the container under the combo box and the arrow
    buttons. Owners may edit any field and then call the dropdown's `updateFromDropdownStyle()`.

    Message thread only. */
class ZRTDropdownStyleBase
{
public:
    /** An embedded SVG document: its bytes and their count. */
    struct IconData
    {
        const void* data = nullptr;
        std::size_t size = 0;
    };

    ZRTDropdownStyleBase();
    virtual ~ZRTDropdownStyleBase();

    /** Paints the container for a dropdown of `bounds`' width and height. `outline` is the
        dropdown's pill; the hover flag, the displayed text and the processor are for looks that
        want them. */
    virtual void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOver,
                                 juce::String text, ZRTProcessorInterface* processorInterface) = 0;

    /** Where the overlay's separator lines run: x of the left and the right line. */
    juce::Point<int> getSeparatorXs (int width) const noexcept;
    /** The centre the down arrow is drawn on; it follows `arrowWidth` even with the arrows
        hidden. */
    juce::Point<int> getDownArrowCentre (int width, int height) const noexcept;

    ZRTSvg downArrowSvg;
    int arrowPadding = 5;
    int arrowWidth = 15;
    bool showArrows = true;
    int popupOffsetX = 0;
    int popupOffsetY = 0;
    juce::PopupMenu::Options::PopupDirection popupDirection = juce::PopupMenu::Options::PopupDirection::downwards;
    juce::Colour arrowColourOff;
    juce::Colour arrowColourOffHover;
    juce::Colour arrowColourOn;
    juce::Colour arrowColourOnHover;
    juce::Colour separatorColour;
    /** Extra room between the arrow area and the text box, on both sides. */
    int textInset = 0;
    juce::Font font;
    int justification = juce::Justification::centred;
    juce::Colour textColour;
    bool showSeparators = true;
    bool showDownArrow = true;
    int downArrowWidth = 9;
    ZRTButtonStyle arrowButtonStyle = ZRTButtonStyle::FlatSVG;
    IconData leftArrowIcon;
    IconData rightArrowIcon;
    /** The recolouring target (`ZRTSvg::ColourTarget`) of the next button's icon. */
    int rightArrowColourTarget = ZRTSvg::strokeOnly;
    IconData downArrowIcon;
    bool shadowActive = true;
    ZRTNewShadowsMode shadowMode = 10;

protected:
    /** The separators and the down arrow, drawn last by every look. */
    void paintOverlay (juce::Graphics& g, juce::Rectangle<int> bounds);

    JUCE_DECLARE_NON_COPYABLE (ZRTDropdownStyleBase)
};

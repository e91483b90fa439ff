/*
 * Flat centred-text dropdown that swaps in the medium chevrons, grey at rest and white on hover.
 * With separators and the down arrow off, its overlay draws nothing.
 */
#include "ui/foundation/styles/ZRTDD_FlatTextCentered.h"

#include "definitions/ZRTInterfaceDefines.h"

#include <BinaryData.h>

ZRTDD_FlatTextCentered::ZRTDD_FlatTextCentered()
{
    arrowColourOff = ZRTInterfaceDefines::Colors::MONO_400;
    arrowColourOffHover = ZRTInterfaceDefines::Colors::MONO_000;
    showSeparators = false;
    showDownArrow = false;
    shadowActive = false;
    // With zero padding the arrow area is exactly arrowWidth wide, so the chevrons sit at the
    // edges.
    arrowPadding = 0;
    leftArrowIcon = { BinaryData::Dropdown_Left_Medium_svg, (std::size_t) BinaryData::Dropdown_Left_Medium_svgSize };
    rightArrowIcon = { BinaryData::Dropdown_Right_Medium_svg, (std::size_t) BinaryData::Dropdown_Right_Medium_svgSize };
}

void ZRTDD_FlatTextCentered::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path, bool,
                                             juce::String, ZRTProcessorInterface*)
{
    paintOverlay (g, bounds);
}

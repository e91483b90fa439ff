/*
 * Flat text dropdown with no shadow, arrow buttons or separators; the container paints only the
 * overlay, which leaves the down arrow.
 */
#include "ui/foundation/styles/ZRTDD_FlatText.h"

ZRTDD_FlatText::ZRTDD_FlatText()
{
    shadowActive = false;
    showArrows = false;
    showSeparators = false;
}

void ZRTDD_FlatText::paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path, bool, juce::String,
                                     ZRTProcessorInterface*)
{
    paintOverlay (g, bounds);
}

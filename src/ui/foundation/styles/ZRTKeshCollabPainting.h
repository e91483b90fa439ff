#pragma once

#include "ui/foundation/styles/ZRTButtonStylePainting.h"

#include <juce_graphics/juce_graphics.h>

/** Drawing shared by the collaboration looks (tab, text link, primary button). Message thread
    only. */
namespace ZRTKeshCollabPainting
{
/** The corner size of a w x h card: `cornerRadius`, but never more than half its width or height. */
inline float cornerSizeFor (float cornerRadius, int w, int h)
{
    return juce::jmin (cornerRadius, (float) w * 0.5f, (float) h * 0.5f);
}

/** Fills the pill rectangle with rounded corners, then outlines it one pixel wide. */
inline void drawCard (juce::Graphics& g, int w, int h, float cornerSize, juce::Colour fill, juce::Colour border)
{
    const auto area = ZRTButtonStylePainting::pillRectangle (w, h);
    g.setColour (fill);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (border);
    g.drawRoundedRectangle (area, cornerSize, 1.0f);
}

/** The text in capitals, left-aligned 9 pixels in from either side, in the font and colour set
    on g. */
inline void drawUpperCaseLabel (juce::Graphics& g, const juce::String& text, int w, int h)
{
    g.drawText (text.toUpperCase(), juce::Rectangle<float> (9.0f, 0.0f, (float) juce::jmax (w - 18, 0), (float) h),
                juce::Justification::left, true);
}
} // namespace ZRTKeshCollabPainting

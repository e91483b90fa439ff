/*
 * Paints look 15 and serves looks 16 and 17. paint draws the optional background, sets the colour
 * from _getTextColor and the font, then takes one of three text branches: turned, two lines or one
 * inset line. Look 17 changes only the colours, and look 16 replaces paint but keeps
 * _getTextColor.
 */
#include "ui/foundation/styles/ZRTBS_TextOne.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_TextOne::ZRTBS_TextOne (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
}

// The press flag is ignored; the colour comes from getStateColour with the hover flag.
juce::Colour ZRTBS_TextOne::_getTextColor (bool highlighted, bool) const
{
    return getStateColour (highlighted);
}

void ZRTBS_TextOne::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    // Restores the graphics state on every return, which matters because the vertical branch adds
    // a rotation that would otherwise stay on g.
    const juce::Graphics::ScopedSaveState savedState (g);
    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto text = owner->getButtonText();

    if (drawBackground)
    {
        // isEnabled is false also when an ancestor is disabled.
        g.setColour (owner->isEnabled() ? backgroundColour : backgroundColour.withAlpha ((juce::uint8) 0xBF));
        g.fillRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f);
    }

    g.setColour (_getTextColor (highlighted, down));
    g.setFont (font);

    if (verticalText)
    {
        // A three-quarter turn maps (x, y) to (y, -x): the box (-h, 0, h, w) covers the button.
        g.addTransform (juce::AffineTransform::rotation (juce::MathConstants<float>::pi * 1.5f));
        g.drawText (text, -h, 0, h, w, justification, true);
        return;
    }

    if (text.containsChar ('\n') || text.containsChar ('\r'))
    {
        // Example: h 31 gives half 15, so the lines sit at y 0 and y 15, each 15 high, and the
        // last row stays empty; this branch and the turned one ignore textInset.
        const auto half = juce::jmax (h / 2, 0);
        const auto firstLine = text.upToFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false);
        // "A\r\nB" gives "A" and "B"; "A\rB" has no \n, so the first line is "A" and the second is
        // empty, since fromFirstOccurrenceOf returns an empty string when the text has no \n.
        const auto secondLine = text.fromFirstOccurrenceOf ("\n", false, false).upToFirstOccurrenceOf ("\r", false, false);

        g.drawText (firstLine, 0, 0, w, half, justification, true);
        g.drawText (secondLine, 0, half, w, half, justification, true);
        return;
    }

    // Example: w 80 with textInset.x 6 gives a box at x 6, 68 wide; an inset over half the size
    // gives a zero-sized box, not a negative one.
    g.drawText (text, textInset.x, textInset.y, juce::jmax (w - 2 * textInset.x, 0), juce::jmax (h - 2 * textInset.y, 0),
                justification, true);
}

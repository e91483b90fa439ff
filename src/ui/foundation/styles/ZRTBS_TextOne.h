#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 15: plain text in the state colours, on an optional rounded background; one line, two
    lines (split at the first line break, each cut at a carriage return) or turned to read
    upwards. The code that selects the look sets the public members directly. */
class ZRTBS_TextOne : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_TextOne (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** The text colour for the toggle state and hover; a press changes nothing. */
    juce::Colour _getTextColor (bool highlighted, bool down) const;

    bool drawBackground = false;
    juce::Colour backgroundColour { 0x00000000 };
    /** The text turned a quarter turn counter-clockwise: it reads from bottom to top. */
    bool verticalText = false;
    /** x: inset on the left and the right, y: on top and at the bottom (single-line text). */
    juce::Point<int> textInset;
};

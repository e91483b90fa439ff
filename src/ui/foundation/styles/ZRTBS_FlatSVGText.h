#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 11: an icon followed by a text, placed as one group (left, centred or right, then
    shifted by `contentOffsetX`); both take the state colour, a press shows `colours.onHover`. */
class ZRTBS_FlatSVGText : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVGText (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** Where the icon's centre and the text box start on a button `w` wide. */
    struct ContentPlacement
    {
        float iconCentreX;
        float textX;
    };
    ContentPlacement placeContent (int w, float measuredIconWidth, float textWidth) const;

    /** Only the horizontal flags count: centred (4), right (2), otherwise left. */
    int contentJustification = juce::Justification::centred;
    int iconTextGap = 6;
    int contentOffsetX = 0;
    /** The icon width used for the layout; -1 measures the icon's drawn outline. */
    int iconWidth = -1;
    juce::Font textFont;
};

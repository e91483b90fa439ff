#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 34: icon and text centred together as one group, side by side (icon first) or the icon
    stacked above the text, in the state colours. A press changes nothing.

    Without icon data the group is the text alone: no icon is drawn and no gap is left for it. */
class ZRTBSOrvane_TextAndSVGCentered : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_TextAndSVGCentered (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** Where the text and the icon go on a button of `w` by `h`, for a text `textWidth` wide and
        an icon `iconWidth` wide (0: no icon). */
    struct GroupLayout
    {
        juce::Rectangle<float> textArea;
        juce::Point<float> iconCentre;
    };

    GroupLayout layoutGroup (int w, int h, float textWidth, float iconWidth) const;

    /** Gap between icon and text. */
    float spacing = 7.0f;
    /** Horizontal shift of the icon (and, side by side, of the text with it). */
    float iconOffsetX = 0.0f;
    bool iconAboveText = false;
};

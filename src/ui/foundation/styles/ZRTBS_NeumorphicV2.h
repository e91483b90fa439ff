#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 4: a neumorphic rounded rectangle holding a text, an icon, or an icon and a text centred
    together as one group. Its gradients are kept between paints: `setDarkVariation` builds them
    (diagonal on-gradients), and every later layout turns them all vertical, keeping their
    colours. A press changes nothing. */
class ZRTBS_NeumorphicV2 : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicV2 (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the shape, hands it to the shadow and turns the gradients vertical. */
    void resized() override;

    /** Rebuilds the four gradients for the owner's present size; the dark variation has a
        darker face while off. Requests no repaint. */
    void setDarkVariation (bool dark);

    /** Where an icon of width `iconWidth` and a text of width `textWidth` go on a button `w`
        wide: the icon, an 8-pixel gap and the text are centred as one group. */
    struct GroupPlacement
    {
        float iconCentreX;
        int textX;
    };
    static GroupPlacement placeIconAndText (int w, float iconWidth, float textWidth);

    juce::Path outline;
    juce::ColourGradient offFillGradient, offOutlineGradient, onFillGradient, activeOutlineGradient;
};

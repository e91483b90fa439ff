#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 12: a one-pixel outlined rounded rectangle holding an icon, a text, or both (the icon
    then sits at the left end). While on or pressed, the content takes the outline's colour. */
class ZRTBS_FlatStroke : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatStroke (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** The icon and text colour while off. */
    juce::Colour contentColour;
    /** Moves the icon from its place. */
    juce::Point<float> iconOffset;
};

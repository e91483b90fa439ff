#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 7: the icon at its own size on a filled circle (ellipse) covering the button; the fill
    and the icon colour follow the toggle state and hover, a press changes nothing. */
class ZRTBS_FlatSVGFill : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVGFill (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    juce::Colour offFillColour;
    juce::Colour onFillColour;
};

#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 40: the primary button of the collaboration panels: a grey rounded card with a light
    border, monospaced capitals and an optional icon; hovering makes the card translucent. It
    looks the same on, off and pressed. */
class ZRTBS_KeshCollabPrimary : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_KeshCollabPrimary (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** With a text the icon sits at the left, 2 pixels right of a square's centre; alone it sits
        in the middle of the button. */
    static juce::Point<float> getIconCentre (int w, int h, bool hasText);
};

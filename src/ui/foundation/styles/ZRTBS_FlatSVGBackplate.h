#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 8: the icon, in its own colours, on a rounded backplate that shows while on or hovered
    (transparent at rest by default). A press changes nothing. */
class ZRTBS_FlatSVGBackplate : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVGBackplate (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

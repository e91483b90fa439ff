#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 5: the bare icon at its own size in the button's centre, recoloured for the toggle state
    and hover; a press changes nothing. Icon buttons, bypass buttons and dropdown arrows. */
class ZRTBS_FlatSVG : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVG (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 9: the bare icon in fixed palette colours (purple while off, grey while on, white while
    pressed or hovered on), on the button's integer centre. `colours` is not used. */
class ZRTBS_FlatSVGPrimaryColor : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVGPrimaryColor (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

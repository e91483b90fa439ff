#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 6: the bare icon like look 5, in yellow when on, and in the on-hover colour while
    pressed whatever the toggle state. */
class ZRTBS_FlatSVGAlt : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatSVGAlt (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

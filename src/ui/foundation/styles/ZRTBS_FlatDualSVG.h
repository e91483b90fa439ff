#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 10: a bare icon that changes with the toggle state: `icon` while off, `secondIcon`
    while on, recoloured for the state and hover; a press shows `colours.onHover`. */
class ZRTBS_FlatDualSVG : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_FlatDualSVG (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

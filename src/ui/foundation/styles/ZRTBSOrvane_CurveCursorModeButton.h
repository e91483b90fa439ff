#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 30: a dark rounded square with a border that lights while hovered, and an icon that is
    purple while on; casts a shadow while enabled. */
class ZRTBSOrvane_CurveCursorModeButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_CurveCursorModeButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

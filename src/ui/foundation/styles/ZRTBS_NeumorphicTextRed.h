#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 1: the pill-shaped neumorphic text button of look 0 in red and orange while on; a press
    changes nothing. */
class ZRTBS_NeumorphicTextRed : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicTextRed (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the pill and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;

    juce::Path outline;
};

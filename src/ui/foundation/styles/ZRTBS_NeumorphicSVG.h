#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 13: a round icon button with a gradient face, a one-pixel outline and a cast
    neumorphic shadow; the icon sits at its own size on the integer centre. */
class ZRTBS_NeumorphicSVG : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicSVG (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the circle and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;
    /** 24 x 24; the size is not enforced (`hasFixedSize` stays false). */
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 24, 24 }; }

    juce::Path outline;
};

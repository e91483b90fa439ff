#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 14: a neumorphic icon pill with a solid face; while on, a gradient disc lies inside it
    and the icon turns white (and stays white when switched off again, until a caller recolours
    it). A press changes nothing. */
class ZRTBS_NeumorphicSVGAlt1 : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicSVGAlt1 (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the pill and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;

    juce::Path outline;
};

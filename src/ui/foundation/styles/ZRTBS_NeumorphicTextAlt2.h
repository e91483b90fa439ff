#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 3: the pill-shaped neumorphic text button of look 0 with a solid face while off; a press
    changes nothing. */
class ZRTBS_NeumorphicTextAlt2 : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicTextAlt2 (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the pill and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;

    juce::Path outline;
};

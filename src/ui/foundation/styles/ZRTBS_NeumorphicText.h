#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 0: a pill-shaped text button with a gradient face, a one-pixel outline and a cast
    neumorphic shadow; pressing shows the purple-to-blue face whatever the toggle state. */
class ZRTBS_NeumorphicText : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicText (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the pill and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;

    juce::Path outline;
};

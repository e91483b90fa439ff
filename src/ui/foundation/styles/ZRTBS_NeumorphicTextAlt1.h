#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 2: a neumorphic text pill with a solid face; while on, a gradient disc lies inside it.
    The label may carry sharp and flat signs (`drawWithMusicalNotes`). A press changes nothing. */
class ZRTBS_NeumorphicTextAlt1 : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_NeumorphicTextAlt1 (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the pill and hands it to the shadow (which re-renders only when it changed). */
    void resized() override;

    juce::Path outline;
};

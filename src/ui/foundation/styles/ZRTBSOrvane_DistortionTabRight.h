#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 33: the mirror image of look 32 with a curved right flank: purple while on, near black
    while off; hover dims the icon. A press changes nothing. */
class ZRTBSOrvane_DistortionTabRight : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_DistortionTabRight (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

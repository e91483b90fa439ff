#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 32: a filled tab with a curved left flank and a light icon; purple unless it is off and
    hovered, which greys it. A press changes nothing. */
class ZRTBSOrvane_DistortionTabLeft : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_DistortionTabLeft (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

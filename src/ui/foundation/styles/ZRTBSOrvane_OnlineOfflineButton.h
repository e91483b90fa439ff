#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 35: a two-segment switch, "Local" on the left, "Cloud" on the right, each with its icon;
    the chosen side (off: local, on: cloud) is purple, the other grey, darker while hovered. A
    press changes nothing. The switch has a fixed drawing of 212 by 22 pixels. */
class ZRTBSOrvane_OnlineOfflineButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_OnlineOfflineButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    ZRTSvg localIcon;
    ZRTSvg cloudIcon;
    ZRTSvg localSegment;
    ZRTSvg cloudSegment;
};

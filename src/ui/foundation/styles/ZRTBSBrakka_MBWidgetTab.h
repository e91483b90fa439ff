#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 26: one of seven tab shapes of a module tab bar, chosen by `tabPosition`: the outer
    corner tabs show an icon only, the middle ones text, the lower row text with an icon before
    it. Filled purple while on, dark while hovered; a press changes nothing. */
class ZRTBSBrakka_MBWidgetTab : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSBrakka_MBWidgetTab (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** 0 to 6; the code choosing the look sets it. Any other value (also the initial one) draws
        no shape, only the text. */
    int tabPosition = -1;
    /** No text inset, and the icon sits closer to the text. */
    bool compactLayout = false;
    float tabCornerSize = 24.0f;
};

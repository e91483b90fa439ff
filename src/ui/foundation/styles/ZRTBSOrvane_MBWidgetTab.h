#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 31: the left, middle or right tab of a three-part tab bar: the left tab shows an icon,
    the others text; filled purple while on, with separator lines in between and below. Hover
    dims the content; a press changes nothing. */
class ZRTBSOrvane_MBWidgetTab : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_MBWidgetTab (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** 0 left, 1 middle, 2 right; the code choosing the look sets it. Any other value (also the
        initial one) draws no tab shape. */
    int tabPosition = -1;
};

#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 18: a 6-pixel radio dot at the left, filled while on, followed by the text from x = 12;
    dot and text take the state colour, a press changes nothing. */
class ZRTBS_MiniRadioWithText : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_MiniRadioWithText (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

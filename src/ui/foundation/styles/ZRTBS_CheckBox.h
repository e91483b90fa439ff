#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 20: a 16-pixel rounded box at (0, 4), filled in the state colour and showing the check
    mark while on, followed by white text from x = 24. Hover and press show the hover colours. */
class ZRTBS_CheckBox : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_CheckBox (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

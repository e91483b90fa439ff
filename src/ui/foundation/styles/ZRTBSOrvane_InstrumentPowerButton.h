#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 29: an icon and a small label at the top left of an instrument panel, on a diagonal
    gradient plate while hovered. */
class ZRTBSOrvane_InstrumentPowerButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_InstrumentPowerButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** Whether the hover plate's top-left corner is curved. */
    bool roundTopLeft = true;
};

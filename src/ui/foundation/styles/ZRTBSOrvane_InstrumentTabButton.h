#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 27: a bare icon above a line of text, both in the state colours; no background. */
class ZRTBSOrvane_InstrumentTabButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_InstrumentTabButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

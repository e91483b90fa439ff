#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 25: an outlined pill in the state colour with its text turned a quarter turn
    counter-clockwise, reading from bottom to top; for tall, narrow side tabs. */
class ZRTBS_VerticalPill : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_VerticalPill (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

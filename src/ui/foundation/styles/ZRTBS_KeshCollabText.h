#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 39: a text link of the collaboration panels: monospaced capitals without a background,
    bright while on or pressed, faint otherwise. */
class ZRTBS_KeshCollabText : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_KeshCollabText (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 38: a tab of the collaboration panels: monospaced capitals on a dark rounded card that
    shows while on or pressed and, faintly, while hovered. */
class ZRTBS_KeshCollabTab : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_KeshCollabTab (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

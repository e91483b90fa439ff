#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 19: a filled action bar of the issue panel with centred large text, lit while hovered
    or pressed; the row's outer buttons round their bottom corners. The button does not toggle. */
class ZRTBS_ActionableIssuePanelButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_ActionableIssuePanelButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    bool roundBottomLeft = false;
    bool roundBottomRight = false;
};

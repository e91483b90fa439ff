#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 22: a row of the preset browser: the text at a fixed inset, on a pill that shows only
    while the row is on (purple-to-blue) or hovered (dark with a grey outline). A press changes
    nothing. */
class ZRTBS_PresetBrowserRow : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_PresetBrowserRow (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

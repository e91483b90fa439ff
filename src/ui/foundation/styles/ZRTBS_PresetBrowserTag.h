#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 21: a filled pill with centred text, a tag of the preset browser. A press shows the
    colours of the state it leads to (pressed while on looks off, pressed while off looks on). */
class ZRTBS_PresetBrowserTag : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_PresetBrowserTag (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

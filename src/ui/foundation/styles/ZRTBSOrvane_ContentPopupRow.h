#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 36: a row of a content pop-up menu: filled while on, framed while hovered, with an
    optional leading icon before its left-aligned text. */
class ZRTBSOrvane_ContentPopupRow : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_ContentPopupRow (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
};

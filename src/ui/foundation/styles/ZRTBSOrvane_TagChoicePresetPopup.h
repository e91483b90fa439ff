#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 37: a dark pill of 124 by 30 pixels (whatever the button's size) with a text and a down
    chevron in the state colours; a press shows the hover colour. */
class ZRTBSOrvane_TagChoicePresetPopup : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_TagChoicePresetPopup (ZRTButton* ownerButton);

    /** Draws the background at `getButtonSize()`, so a subclass with another size moves it. */
    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    juce::Rectangle<int> getButtonSize() override { return { 0, 0, 124, 30 }; }

    ZRTSvg chevron;
};

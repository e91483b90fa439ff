#pragma once

#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

/** Flat text: no background, outline, shadow or arrows; the down arrow only. */
class ZRTDD_FlatText : public ZRTDropdownStyleBase
{
public:
    ZRTDD_FlatText();

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOver,
                         juce::String text, ZRTProcessorInterface* processorInterface) override;
};

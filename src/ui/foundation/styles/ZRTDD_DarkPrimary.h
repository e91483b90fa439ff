#pragma once

#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

/** The dropdown's default look: a dark gradient pill with a light-to-dark outline, separators
    beside the arrows and the down arrow; text left-aligned 15 pixels after the arrow area. */
class ZRTDD_DarkPrimary : public ZRTDropdownStyleBase
{
public:
    ZRTDD_DarkPrimary();

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOver,
                         juce::String text, ZRTProcessorInterface* processorInterface) override;
};

#pragma once

#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

/** Flat text centred between the two medium stroked chevrons, with no background, separators,
    down arrow or shadow; the arrows sit at the very edges and brighten on hover. */
class ZRTDD_FlatTextCentered : public ZRTDropdownStyleBase
{
public:
    ZRTDD_FlatTextCentered();

    void paintContainer (juce::Graphics& g, juce::Rectangle<int> bounds, juce::Path outline, bool isMouseOver,
                         juce::String text, ZRTProcessorInterface* processorInterface) override;
};

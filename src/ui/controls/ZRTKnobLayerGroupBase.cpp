/*
 * Default answers of a knob layer group: label colours and font come from the interface constants,
 * and label bounds are returned unchanged.
 */
#include "ui/controls/ZRTKnobLayerGroupBase.h"

#include "definitions/ZRTInterfaceDefines.h"

ZRTKnobLayerGroupBase::ZRTKnobLayerGroupBase()
{
    // Both flags false, so neither the group nor its children take clicks, and they reach the knob
    // below.
    setInterceptsMouseClicks (false, false);
}

ZRTKnobLayerGroupBase::~ZRTKnobLayerGroupBase() = default;

juce::Colour ZRTKnobLayerGroupBase::getLabelColorDark() const
{
    return ZRTInterfaceDefines::Colors::MONO_600;
}

juce::Colour ZRTKnobLayerGroupBase::getLabelColorLight() const
{
    return ZRTInterfaceDefines::Colors::MONO_100;
}

juce::Font ZRTKnobLayerGroupBase::getLabelFont()
{
    return ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
}

juce::Rectangle<int> ZRTKnobLayerGroupBase::getLabelBounds (juce::Rectangle<int> standardBounds, juce::Rectangle<int>)
{
    return standardBounds;
}

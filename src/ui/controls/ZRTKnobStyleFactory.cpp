/*
 * Routes a knob style to its layer-group builder: slider styles go to the slider builder, every
 * other value to the rotary one.
 */
#include "ui/controls/ZRTKnobStyleFactory.h"

bool ZRTKnobStyleFactory::isSliderStyle (ZRTParameterKnobStyle style) noexcept
{
    // Compares as integers, so the slider styles must stay contiguous in the enum between these
    // two.
    const auto value = static_cast<int> (style);
    return value >= static_cast<int> (ZRTParameterKnobStyle::SliderHorizontalSmall)
        && value <= static_cast<int> (ZRTParameterKnobStyle::SliderHorizontalDryWet);
}

std::unique_ptr<ZRTKnobLayerGroupBase> ZRTKnobStyleFactory::createLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style)
{
    if (isSliderStyle (style))
        return createSliderLayerGroup (knob, style);

    return createRotaryLayerGroup (knob, style);
}

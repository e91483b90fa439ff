#pragma once

#include "ui/controls/ZRTKnobLayerGroupBase.h"
#include "ui/controls/ZRTParameterKnobStyle.h"

#include <memory>

class ZRTParameterKnob;

/** Builds the layer group of a knob style with all its layers and their constants, stacked in
    order, bottom layer first. `ZRTParameterKnob::setKnobStyle` installs the result. */
namespace ZRTKnobStyleFactory
{
/** The group of any style, or null for a value that has no group (the caller keeps what it
    has). */
std::unique_ptr<ZRTKnobLayerGroupBase> createLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style);

/** Styles 0 to 5; null for any other value. */
std::unique_ptr<ZRTKnobLayerGroupBase> createRotaryLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style);

/** Styles 6 to 13; null for any other value (and for any style the slider groups do not build
    yet). */
std::unique_ptr<ZRTKnobLayerGroupBase> createSliderLayerGroup (ZRTParameterKnob& knob, ZRTParameterKnobStyle style);

/** Whether the value is one of the slider styles 6 to 13. */
bool isSliderStyle (ZRTParameterKnobStyle style) noexcept;
} // namespace ZRTKnobStyleFactory

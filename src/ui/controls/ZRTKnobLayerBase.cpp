/*
 * Base of knob drawing layers: borrows the knob's processor interface, null without a knob, and
 * ignores clicks.
 */
#include "ui/controls/ZRTKnobLayerBase.h"

#include "ui/controls/ZRTParameterKnob.h"

ZRTKnobLayerBase::ZRTKnobLayerBase (ZRTParameterKnob* knob)
    : ZRTComponent (knob != nullptr ? knob->processorInterface : nullptr),
      mKnob (knob)
{
    setInterceptsMouseClicks (false, false);
}

ZRTKnobLayerBase::~ZRTKnobLayerBase() = default;

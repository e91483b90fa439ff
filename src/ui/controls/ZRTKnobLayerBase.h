#pragma once

#include "ui/foundation/ZRTComponent.h"

class ZRTParameterKnob;

/** The base of every drawing layer of a knob style: a widget that draws from the knob it
    belongs to and never takes mouse clicks, so that the knob underneath gets them all. Concrete
    layers override `paint`, `resized` and, where they animate, `onVBlankCallback`. */
class ZRTKnobLayerBase : public ZRTComponent
{
public:
    /** Takes the knob's processor interface; the knob must outlive the layer (its group owns
        the layer). */
    explicit ZRTKnobLayerBase (ZRTParameterKnob* knob);
    ~ZRTKnobLayerBase() override;

    /** The knob the layer draws (its meter reaches the knob's parameter through it). */
    ZRTParameterKnob* getKnob() const noexcept { return mKnob; }

protected:
    ZRTParameterKnob* mKnob = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTKnobLayerBase)
};

#pragma once

#include "ui/controls/ZRTKnobLayerBase.h"

/** The top layer of every rotary knob: the value track around the face (the travel used up to
    the live, modulated value and the travel left) and a tick at the knob's own value. It is the
    layer repainted on display refresh; the face below changes only with the knob's value. */
class ZRTRotaryModulationRings : public ZRTKnobLayerBase
{
public:
    explicit ZRTRotaryModulationRings (ZRTParameterKnob* knob);
    ~ZRTRotaryModulationRings() override;

    void paint (juce::Graphics& g) override;

    /** The angle of a proportion of the travel, limited to the knob's rotary range. */
    float angleForProportion (float proportion) const;

    // Geometry, given by the knob style factory right after construction.
    juce::Point<float> mCentre;
    float mRingRadius = 0.0f;
    float mRingThickness = 0.0f;
    float mRingGap = 0.0f;
    float mTrackRadius = 0.0f;
    float mTrackThickness = 0.0f;
    float mValueProportion = 0.0f;
    float mValueAngle = 0.0f;
    float mLiveAngle = 0.0f;
    float mFaceDiameter = 0.0f;
    float mTrackRadiusSetting = 0.0f;
    juce::Path mTrackPath;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTRotaryModulationRings)
};

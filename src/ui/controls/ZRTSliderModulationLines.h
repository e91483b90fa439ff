#pragma once

#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/controls/ZRTSliderBandGeometry.h"

/** The layer of every slider style that draws the value bar: the part of the track from the
    start of the range to the parameter's value. Configured once by the knob style factory. */
class ZRTSliderModulationLines : public ZRTKnobLayerBase
{
public:
    explicit ZRTSliderModulationLines (ZRTParameterKnob* knob);
    ~ZRTSliderModulationLines() override;

    void paint (juce::Graphics& g) override;

    /** The value bar for normalised value v: from the track's start (left, or bottom when
        vertical) to v. */
    juce::Rectangle<float> valueBarFor (float v) const noexcept;

    /** The band geometry of these settings. */
    ZRTSliderBandGeometry getBandGeometry() const noexcept;

    juce::Rectangle<float> mTrackBounds;
    float mBandThickness = 0.0f;
    float mBandCornerSize = 1.0f;
    float mTrackCornerSize = 0.0f;
    float mValueProportion = 0.0f;
    bool mClipToLayerSpan = false;
    bool mIsVertical = false;
    bool mBandCentredOnTrack = true;
    bool mRoundedValueBar = true;
    juce::Colour mValueBarColour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTSliderModulationLines)
};

#pragma once

#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/controls/ZRTSliderBandGeometry.h"

/** The layer of every slider style that draws the value bar (the part of the track from the
    start of the range to the parameter's value) and, when the modulator that the knob
    container's modulation slider shows is connected to the parameter, that connection's amount
    band beside or on the track, with the depth range and its tick marks where the connection's
    depth is modulated. Configured once by the knob style factory; its group repaints it.

    Message thread only. */
class ZRTSliderModulationLines : public ZRTKnobLayerBase
{
public:
    explicit ZRTSliderModulationLines (ZRTParameterKnob* knob);
    ~ZRTSliderModulationLines() override;

    /** The colour of the depth range's tick marks. */
    static constexpr juce::uint32 tickMarkColour = 0x801E1E1E;

    void paint (juce::Graphics& g) override;

    /** Fills the amount band of `modulator`'s connection to the knob's parameter, clipped to the
        slider area and to `outline`; an empty outline first receives the band's own rounded
        rectangle. */
    void paintModulationAmount (juce::Graphics& g, int modulator, juce::Colour colour, juce::Path& outline);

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
    /** Reduces the clip to the slider area (the caller saves and restores the state). */
    void _clipToSliderBounds (juce::Graphics& g) const;
    void paintModulation (juce::Graphics& g);
    juce::Path bandOutline (juce::Range<float> span) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTSliderModulationLines)
};

#pragma once

#include "ui/controls/ZRTKnobLayerBase.h"
#include "ui/controls/ZRTSliderMeter.h"
#include "ui/foundation/ZRTNewShadows.h"

/** A track or thumb of a slider style: it draws inside `mBounds` (group coordinates), which
    the knob style factory gives it. */
class ZRTSliderLayerBase : public ZRTKnobLayerBase
{
public:
    using ZRTKnobLayerBase::ZRTKnobLayerBase;

    /** The knob's value as a proportion along its range (skew included); 0 without a knob. */
    float getValueProportion() const;
    /** Where the value lies: x along a horizontal track, y along a vertical one (start of the
        range at the bottom). */
    float valueX() const { return mBounds.getX() + getValueProportion() * mBounds.getWidth(); }
    float valueY() const { return mBounds.getBottom() - getValueProportion() * mBounds.getHeight(); }

    juce::Rectangle<float> mBounds;

protected:
    /** Renders preset `mode` of `shadows` for `path` over the knob's whole area. */
    void renderShadow (juce::Graphics& g, ZRTNewShadows& shadows, int mode, const juce::Path& path) const;
};

#define PELLIX_SLIDER_LAYER(Name)                             \
    class Name : public ZRTSliderLayerBase                    \
    {                                                         \
    public:                                                   \
        using ZRTSliderLayerBase::ZRTSliderLayerBase;         \
        void paint (juce::Graphics& g) override;              \
        ZRTNewShadows mShadows;                               \
    };

PELLIX_SLIDER_LAYER (ZRTSliderHorizontalSmallTrack)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalSmallThumb)
PELLIX_SLIDER_LAYER (ZRTSliderVerticalSmallTrack)
PELLIX_SLIDER_LAYER (ZRTSliderVerticalSmallThumb)
PELLIX_SLIDER_LAYER (ZRTSliderVerticalMiniTrack)
PELLIX_SLIDER_LAYER (ZRTSliderVerticalMiniThumb)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalLargeTrack)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalLargeThumb)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalMeterLargeThumb)
PELLIX_SLIDER_LAYER (ZRTSliderVerticalMeterLargeThumb)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalTinyTrack)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalTinyThumb)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalDryWetTrack)
PELLIX_SLIDER_LAYER (ZRTSliderHorizontalDryWetThumb)

#undef PELLIX_SLIDER_LAYER

/** The track of the two meter styles: the two bar backgrounds and, above them, the meter. */
class ZRTSliderMeterTrack : public ZRTSliderLayerBase
{
public:
    explicit ZRTSliderMeterTrack (ZRTParameterKnob* knob);
    void resized() override;
    void paint (juce::Graphics& g) override;
    /** Stores both bars here and in the meter. */
    void setBars (juce::Rectangle<float> upperOrLeft, juce::Rectangle<float> lowerOrRight);

    ZRTSliderMeter mMeter { this };
    juce::Rectangle<float> mFirstBar, mSecondBar;
};

class ZRTSliderHorizontalMeterLargeTrack : public ZRTSliderMeterTrack
{
public:
    using ZRTSliderMeterTrack::ZRTSliderMeterTrack;
    void paint (juce::Graphics& g) override;
    juce::Colour mBarColour;
};

class ZRTSliderVerticalMeterLargeTrack : public ZRTSliderMeterTrack
{
public:
    using ZRTSliderMeterTrack::ZRTSliderMeterTrack;
};

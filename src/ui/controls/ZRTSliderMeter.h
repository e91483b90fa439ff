#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTMeterBallistics.h"

class ZRTKnobLayerBase;
class ZRTParameter;

/** The stereo level meter inside the track of the two meter sliders: two bars, one per
    channel, each with a fast and a slow level and a fading clip mark, read once per display
    frame from the output peaks of the node that owns the slider's parameter.

    Message thread only; it reads only the node's published peak slots. */
class ZRTSliderMeter : public ZRTComponent
{
public:
    /** `layer` is the track that owns the meter; through its knob the meter finds its
        parameter. */
    explicit ZRTSliderMeter (ZRTKnobLayerBase* layer);
    ~ZRTSliderMeter() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    /** One display frame: reset while hidden, bind to the node once, step the ballistics,
        repaint on a change. */
    void onVBlankCallback() override;

    /** The meter's floor for a mapping from `start` to `end`: start minus end (a gain slider
        over -24..+24 dB meters -48..0 dB). A mapping that gives no span below 0 dB (equal or
        reversed ends, or non-finite ones) keeps `fallbackFloor`, so the meter never has an
        empty range. */
    static float floorForMapping (float start, float end, float fallbackFloor) noexcept;

    /** A level as a proportion of the range lower..upper, 0 for an empty range. */
    static float proportionOfRange (float level, float lower, float upper) noexcept;

    /** The parameter the meter shows, through its layer's knob; null while unbound. */
    ZRTParameter* getParameter() const;

    bool mIsHorizontal = true;
    ZRTMeterBallistics mBallistics;
    juce::Rectangle<float> mLeftBar, mRightBar;
    ZRTKnobLayerBase* mLayer = nullptr;

private:
    void bindToNode (ZRTParameter& parameter);
    juce::Rectangle<float> barFor (juce::Rectangle<float> bar, float level) const;
    void fillClipMark (juce::Graphics& g, juce::Rectangle<float> bar, float opacity) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTSliderMeter)
};

#pragma once

#include "parameters/ZRTModulationHighlightState.h"
#include "parameters/ZRTModulationManager.h"
#include "ui/controls/ZRTKnobLayerBase.h"

/** The top layer of every rotary knob: the value track around the face (the travel used up to
    the live, modulated value and the travel left), a tick at the knob's own value and, when the
    modulator that the knob container's modulation slider shows is connected to the parameter,
    that connection's amount arc with its depth range and tick marks. It is the layer repainted
    on display refresh; the face below changes only with the knob's value.

    Message thread only. */
class ZRTRotaryModulationRings : public ZRTKnobLayerBase,
                                 public ZRTModulationManager::Listener,
                                 public ZRTModulationHighlightState::Listener
{
public:
    /** The colour of the depth range's tick marks. */
    static constexpr juce::uint32 tickMarkColour = 0x801E1E1E;

    explicit ZRTRotaryModulationRings (ZRTParameterKnob* knob);
    ~ZRTRotaryModulationRings() override;

    void paint (juce::Graphics& g) override;

    /** The angle of a proportion of the travel, limited to the knob's rotary range. */
    float angleForProportion (float proportion) const;

    /** Strokes the amount arc: from the value (bipolar: centred on the value) over `amount` of the
        travel, at `radius`. */
    void paintModulationAmount (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour);
    /** Strokes tick marks `distance` from the value (bipolar: on both sides, half as far). */
    void paintRangeIndicatorLine (juce::Graphics& g, bool bipolar, float radius, float distance, juce::Colour colour);

    /** Strokes the arc between two angles around `mCentre` with the ring's thickness and flat
        ends. An angle that is not a number draws nothing. */
    void strokeRingArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, juce::Colour colour) const;

    // ZRTModulationHighlightState::Listener
    void modulatorsHighlightStateChanged() override { repaint(); }
    // ZRTModulationManager::Listener: only the connection this knob shows.
    void connectionBypassStateChanged (int parameter, int modulator) override;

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
    /** The modulator the owner container's modulation slider shows, -1 without an owner. */
    int getShownModulator() const;
    void paintModulation (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTRotaryModulationRings)
};

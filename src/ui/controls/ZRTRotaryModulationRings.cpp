/*
 * Draws the rotary knob's top layer. paint reads the knob's value and, when the knob is connected,
 * the parameter manager's live value. It stores the proportion, the angles and the ring radius in
 * the public fields, then calls paintModulation, which reads those fields, and finally draws the
 * track and the value tick over it. The modulation arcs pass through angleForProportion, which
 * clamps to the rotary range, and through strokeRingArc, which skips non-finite angles. Both
 * listener callbacks only repaint.
 */
#include "ui/controls/ZRTRotaryModulationRings.h"

#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTModulationConnectionInfo.h"
#include "ui/controls/ZRTParameterKnob.h"

// A null knob is accepted here: both listener bases then get a null processor, and no modulation
// manager listener is added.
ZRTRotaryModulationRings::ZRTRotaryModulationRings (ZRTParameterKnob* knob)
    : ZRTKnobLayerBase (knob),
      ZRTModulationManager::Listener (knob != nullptr ? knob->processorInterface : nullptr),
      ZRTModulationHighlightState::Listener (knob != nullptr ? knob->processorInterface : nullptr)
{
    auto* processor = knob != nullptr ? knob->processorInterface : nullptr;

    if (auto* manager = processor != nullptr ? processor->getModulationManager() : nullptr)
        manager->addListener (this);
}

ZRTRotaryModulationRings::~ZRTRotaryModulationRings() = default;

int ZRTRotaryModulationRings::getShownModulator() const
{
    auto* owner = mKnob != nullptr ? mKnob->getOwner() : nullptr;
    return owner != nullptr ? owner->getModulationSlider().getModulatorIndex() : -1;
}

void ZRTRotaryModulationRings::connectionBypassStateChanged (int parameter, int modulator)
{
    // A bypass change repaints only while the knob is connected, and only for its own parameter
    // paired with the modulator its container currently shows.
    if (mKnob != nullptr && mKnob->isConnected && parameter == mKnob->parameterIndex && modulator == getShownModulator())
        repaint();
}

void ZRTRotaryModulationRings::strokeRingArc (juce::Graphics& g, float radius, float fromAngle, float toAngle, juce::Colour colour) const
{
    if (! std::isfinite (fromAngle) || ! std::isfinite (toAngle) || ! std::isfinite (radius))
        return;

    juce::Path arc;
    arc.addCentredArc (mCentre.x, mCentre.y, radius, radius, 0.0f, fromAngle, toAngle, true);
    g.setColour (colour);
    g.strokePath (arc, juce::PathStrokeType (mRingThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

void ZRTRotaryModulationRings::paintModulationAmount (juce::Graphics& g, bool bipolar, float radius, float amount, juce::Colour colour)
{
    // Worked: with a value of 0.5 and an amount of 0.4, the bipolar arc runs from 0.3 to 0.7 and
    // the other runs from 0.5 to 0.9; an end past the travel, such as 1.1, is clamped to the end
    // angle.
    const auto start = bipolar ? mValueProportion - amount / 2.0f : mValueProportion;
    strokeRingArc (g, radius, angleForProportion (start), angleForProportion (start + amount), colour);
}

void ZRTRotaryModulationRings::paintRangeIndicatorLine (juce::Graphics& g, bool bipolar, float radius, float distance, juce::Colour colour)
{
    // A tick mark is one hundredth of the travel.
    const auto tickAt = [&] (float q) { strokeRingArc (g, radius, angleForProportion (q), angleForProportion (q + 0.01f), colour); };

    // Bipolar ticks sit distance/2 on each side because the callers pass the already doubled
    // bipolar amount. A tick that starts at the end of the travel clamps to zero length.
    if (bipolar)
    {
        tickAt (mValueProportion + distance / 2.0f);
        tickAt (mValueProportion - distance / 2.0f);
    }
    else
    {
        tickAt (mValueProportion + distance);
    }
}

void ZRTRotaryModulationRings::paintModulation (juce::Graphics& g)
{
    // paint has already checked mKnob and set mValueProportion and mRingRadius, which everything
    // below reads. Without an owner there is no shown modulator.
    if (! mKnob->isConnected || mKnob->getOwner() == nullptr)
        return;

    const auto connection = ZRTModulationConnectionInfo::read (mKnob->processorInterface, mKnob->parameterIndex, getShownModulator());

    if (! connection.exists)
        return;

    const auto bipolar = connection.bipolar;
    // Bipolar draws twice the stored amount, split around the value: a stored 0.1 gives an arc
    // from p - 0.1 to p + 0.1.
    const auto amount = bipolar ? 2.0f * connection.amount : connection.amount;

    if (! connection.depthModulated)
    {
        paintModulationAmount (g, bipolar, mRingRadius, amount, connection.plainPair().arc);
        return;
    }

    // Worked, unipolar: p 0.3, amount 0.2 and depthRange 0.1 give the amount arc 0.3–0.5, the
    // line-coloured depth arc 0.5–0.6, and ticks at 0.5 and 0.6 drawn last over both.
    const auto depth = bipolar ? 2.0f * connection.depthRange : connection.depthRange;
    const auto pair = connection.depthPair();
    const auto p = mValueProportion;
    paintModulationAmount (g, bipolar, mRingRadius, amount, pair.arc);

    if (bipolar)
    {
        strokeRingArc (g, mRingRadius, angleForProportion (p + amount / 2.0f), angleForProportion (p + amount / 2.0f + depth / 2.0f), pair.line);
        strokeRingArc (g, mRingRadius, angleForProportion (p - amount / 2.0f), angleForProportion (p - amount / 2.0f - depth / 2.0f), pair.line);
    }
    else
    {
        strokeRingArc (g, mRingRadius, angleForProportion (p + amount), angleForProportion (p + amount + depth), pair.line);
    }

    paintRangeIndicatorLine (g, bipolar, mRingRadius, amount, juce::Colour (tickMarkColour));
    paintRangeIndicatorLine (g, bipolar, mRingRadius, amount + depth, juce::Colour (tickMarkColour));
}

float ZRTRotaryModulationRings::angleForProportion (float proportion) const
{
    const auto& rotary = mKnob->getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    // The value is interpolated linearly, then clamped: with start -2.4 and end 2.4 radians, 0.5
    // gives 0 and 1.2 gives 3.36, which is clamped to 2.4.
    return juce::jlimit (start, end, start + proportion * (end - start));
}

void ZRTRotaryModulationRings::paint (juce::Graphics& g)
{
    if (mKnob == nullptr)
        return;

    // These fields are recomputed on every paint and must be set before paintModulation runs.
    mValueProportion = static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue()));
    mValueAngle = angleForProportion (mValueProportion);
    // The live angle falls back to the knob's own value when the knob is unconnected or has no
    // parameter manager. The live parameter value is used directly as a proportion of the travel.
    mLiveAngle = mValueAngle;

    if (mKnob->isConnected && mKnob->processorInterface != nullptr)
        if (auto* manager = mKnob->processorInterface->getParameterManagerInterface())
            mLiveAngle = angleForProportion (manager->getLiveParameterValue (mKnob->parameterIndex));

    // This places the ring's inner edge mRingGap outside the face: thickness 4, face 40 and gap 2
    // give a radius of 24 and an inner edge at 22.
    mRingRadius = mRingThickness / 2.0f + mFaceDiameter / 2.0f + mRingGap;
    mTrackRadius = mTrackRadiusSetting;

    paintModulation (g);

    const auto endAngle = mKnob->getRotaryParameters().endAngleRadians;
    const auto startAngle = mKnob->getRotaryParameters().startAngleRadians;
    const juce::PathStrokeType trackStroke (mTrackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    // The track splits at the live value: the rest of the travel is drawn in MONO_400 and the used
    // part in MONO_200, both over the modulation arcs.
    mTrackPath.clear();
    mTrackPath.addCentredArc (mCentre.x, mCentre.y, mTrackRadius, mTrackRadius, 0.0f, mLiveAngle, endAngle, true);
    g.setColour (ZRTInterfaceDefines::Colors::MONO_400);
    g.strokePath (mTrackPath, trackStroke);

    juce::Path used;
    used.addCentredArc (mCentre.x, mCentre.y, mTrackRadius, mTrackRadius, 0.0f, startAngle, mLiveAngle, true);
    g.setColour (ZRTInterfaceDefines::Colors::MONO_200);
    g.strokePath (used, trackStroke);

    // The tick follows the knob's own value, not the live one. It runs from the face's edge to the
    // track's outer edge in the MONO_200 colour still set.
    const auto inner = mCentre.getPointOnCircumference (mFaceDiameter / 2.0f, mValueAngle);
    const auto outer = mCentre.getPointOnCircumference (mTrackRadius + mTrackThickness / 2.0f, mValueAngle);
    juce::Path tick;
    tick.startNewSubPath (inner);
    tick.lineTo (outer);
    g.strokePath (tick, juce::PathStrokeType (mTrackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

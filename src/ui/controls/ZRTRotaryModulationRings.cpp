#include "ui/controls/ZRTRotaryModulationRings.h"

#include "core/ZRTProcessorInterface.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "ui/controls/ZRTParameterKnob.h"

ZRTRotaryModulationRings::ZRTRotaryModulationRings (ZRTParameterKnob* knob)
    : ZRTKnobLayerBase (knob)
{
}

ZRTRotaryModulationRings::~ZRTRotaryModulationRings() = default;

float ZRTRotaryModulationRings::angleForProportion (float proportion) const
{
    const auto& rotary = mKnob->getRotaryParameters();
    const auto start = rotary.startAngleRadians;
    const auto end = rotary.endAngleRadians;
    return juce::jlimit (start, end, start + proportion * (end - start));
}

void ZRTRotaryModulationRings::paint (juce::Graphics& g)
{
    if (mKnob == nullptr)
        return;

    mValueProportion = static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue()));
    mValueAngle = angleForProportion (mValueProportion);
    mLiveAngle = mValueAngle;

    if (mKnob->isConnected && mKnob->processorInterface != nullptr)
        if (auto* manager = mKnob->processorInterface->getParameterManagerInterface())
            mLiveAngle = angleForProportion (manager->getLiveParameterValue (mKnob->parameterIndex));

    mRingRadius = mRingThickness / 2.0f + mFaceDiameter / 2.0f + mRingGap;
    mTrackRadius = mTrackRadiusSetting;

    const auto endAngle = mKnob->getRotaryParameters().endAngleRadians;
    const auto startAngle = mKnob->getRotaryParameters().startAngleRadians;
    const juce::PathStrokeType trackStroke (mTrackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);

    mTrackPath.clear();
    mTrackPath.addCentredArc (mCentre.x, mCentre.y, mTrackRadius, mTrackRadius, 0.0f, mLiveAngle, endAngle, true);
    g.setColour (ZRTInterfaceDefines::Colors::MONO_400);
    g.strokePath (mTrackPath, trackStroke);

    juce::Path used;
    used.addCentredArc (mCentre.x, mCentre.y, mTrackRadius, mTrackRadius, 0.0f, startAngle, mLiveAngle, true);
    g.setColour (ZRTInterfaceDefines::Colors::MONO_200);
    g.strokePath (used, trackStroke);

    const auto inner = mCentre.getPointOnCircumference (mFaceDiameter / 2.0f, mValueAngle);
    const auto outer = mCentre.getPointOnCircumference (mTrackRadius + mTrackThickness / 2.0f, mValueAngle);
    juce::Path tick;
    tick.startNewSubPath (inner);
    tick.lineTo (outer);
    g.strokePath (tick, juce::PathStrokeType (mTrackThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

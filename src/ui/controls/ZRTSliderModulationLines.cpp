#include "ui/controls/ZRTSliderModulationLines.h"

#include "definitions/ZRTInterfaceColors.h"
#include "ui/controls/ZRTParameterKnob.h"

ZRTSliderModulationLines::ZRTSliderModulationLines (ZRTParameterKnob* knob)
    : ZRTKnobLayerBase (knob), mValueBarColour (ZRTInterfaceDefines::Colors::MONO_800)
{
}

ZRTSliderModulationLines::~ZRTSliderModulationLines() = default;

ZRTSliderBandGeometry ZRTSliderModulationLines::getBandGeometry() const noexcept
{
    return { mTrackBounds, mBandThickness, mIsVertical, mBandCentredOnTrack };
}

juce::Rectangle<float> ZRTSliderModulationLines::valueBarFor (float v) const noexcept
{
    const auto& t = mTrackBounds;

    if (mIsVertical)
        return { t.getX(), t.getBottom() - v * t.getHeight(), t.getWidth(), v * t.getHeight() };

    return { t.getX(), t.getY(), v * t.getWidth(), t.getHeight() };
}

void ZRTSliderModulationLines::paint (juce::Graphics& g)
{
    if (mKnob == nullptr)
        return;

    mValueProportion = static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue()));

    if (! mKnob->isConnected || mKnob->connectedParameter == nullptr)
        return;

    const auto v = juce::jlimit (0.0f, 1.0f, mKnob->connectedParameter->getValue());
    const auto bar = valueBarFor (v);

    // Clipped so that the bar's rounded end never pokes out of the track's rounded corners.
    const juce::Graphics::ScopedSaveState state (g);
    const auto& t = mTrackBounds;
    juce::Path clip;
    clip.addRoundedRectangle (t.getX() - 0.5f, t.getY() - 0.5f, juce::jmax (t.getWidth() + 1.0f, 0.0f),
                              juce::jmax (t.getHeight() + 1.0f, 0.0f), mTrackCornerSize);
    g.reduceClipRegion (clip);
    g.setColour (mValueBarColour);

    if (mRoundedValueBar)
        g.fillRoundedRectangle (bar, mTrackCornerSize);
    else
        g.fillRect (bar);
}

/*
 * Paints a slider's value bar and the band of the current modulator's connection to its parameter.
 * paint records the knob's value proportion, draws the bar up to the parameter's value inside the
 * rounded track, then hands over to paintModulation, which reads the connection for the modulator
 * that the owner's modulation slider selects. A plain connection fills its amount band and may
 * outline it; a depth-modulated one fills the covering range, lays the amount band over it and
 * strokes tick marks clipped to the covering. All band rectangles come from a
 * ZRTSliderBandGeometry built from the layer's current settings.
 */
#include "ui/controls/ZRTSliderModulationLines.h"

#include "definitions/ZRTInterfaceColors.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTModulationConnectionInfo.h"
#include "ui/controls/ZRTParameterKnob.h"

namespace
{
// One rounded rectangle as a path, used both for fills and as a clip region.
juce::Path roundedRectangle (juce::Rectangle<float> area, float cornerSize)
{
    juce::Path path;
    path.addRoundedRectangle (area, cornerSize);
    return path;
}
} // namespace

ZRTSliderModulationLines::ZRTSliderModulationLines (ZRTParameterKnob* knob)
    : ZRTKnobLayerBase (knob), mValueBarColour (ZRTInterfaceDefines::Colors::MONO_800)
{
}

ZRTSliderModulationLines::~ZRTSliderModulationLines() = default;

ZRTSliderBandGeometry ZRTSliderModulationLines::getBandGeometry() const noexcept
{
    // Built afresh on each call, so changed settings take effect on the next paint.
    return { mTrackBounds, mBandThickness, mIsVertical, mBandCentredOnTrack };
}

juce::Rectangle<float> ZRTSliderModulationLines::valueBarFor (float v) const noexcept
{
    const auto& t = mTrackBounds;

    // Vertical bars grow up from the bottom: track y 0 and height 100 with v 0.3 give y 70 and
    // height 30.
    if (mIsVertical)
        return { t.getX(), t.getBottom() - v * t.getHeight(), t.getWidth(), v * t.getHeight() };

    return { t.getX(), t.getY(), v * t.getWidth(), t.getHeight() };
}

void ZRTSliderModulationLines::paint (juce::Graphics& g)
{
    if (mKnob == nullptr)
        return;

    // Stored before the connection check so that paintModulation can place the bands at the knob's
    // position.
    mValueProportion = static_cast<float> (mKnob->valueToProportionOfLength (mKnob->getValue()));

    if (! mKnob->isConnected || mKnob->connectedParameter == nullptr)
        return;

    // The bar follows the parameter's value, clamped to 0..1, not the knob's proportion.
    const auto v = juce::jlimit (0.0f, 1.0f, mKnob->connectedParameter->getValue());
    const auto bar = valueBarFor (v);

    {
        // Clipped so that the bar's rounded end never pokes out of the track's rounded corners.
        const juce::Graphics::ScopedSaveState state (g);
        const auto& t = mTrackBounds;
        // The clip is the track grown by half a pixel on each side, with its sizes kept
        // non-negative.
        g.reduceClipRegion (roundedRectangle ({ t.getX() - 0.5f, t.getY() - 0.5f, juce::jmax (t.getWidth() + 1.0f, 0.0f),
                                                juce::jmax (t.getHeight() + 1.0f, 0.0f) },
                                              mTrackCornerSize));
        g.setColour (mValueBarColour);

        if (mRoundedValueBar)
            g.fillRoundedRectangle (bar, mTrackCornerSize);
        else
            g.fillRect (bar);
    }

    // Reached only with a non-null, connected knob, which paintModulation relies on.
    paintModulation (g);
}

void ZRTSliderModulationLines::_clipToSliderBounds (juce::Graphics& g) const
{
    // The layer-span clip has square corners; the other follows the track's rounded outline.
    if (mClipToLayerSpan)
        g.reduceClipRegion (roundedRectangle (getBandGeometry().layerSpanClip (getLocalBounds().toFloat()), 0.0f));
    else
        g.reduceClipRegion (roundedRectangle (mTrackBounds, mTrackCornerSize));
}

juce::Path ZRTSliderModulationLines::bandOutline (juce::Range<float> span) const
{
    return roundedRectangle (getBandGeometry().bandBetween (span.getStart(), span.getEnd()), mBandCornerSize);
}

void ZRTSliderModulationLines::paintModulationAmount (juce::Graphics& g, int modulator, juce::Colour colour, juce::Path& outline)
{
    // The connection is read again here, so the method works for any modulator index it is given.
    const auto connection = ZRTModulationConnectionInfo::read (mKnob->processorInterface, mKnob->parameterIndex, modulator);
    // With a depth modulation, too, the band shows the stored amount, as the rotary rings do.
    const auto layout = ZRTModulationBandLayout::make (mValueProportion, connection.amount, connection.bipolar, connection.bypassed,
                                                       false, 0.0f);

    const juce::Graphics::ScopedSaveState state (g);
    _clipToSliderBounds (g);

    // When the caller passes the covering path it is kept and the amount band is clipped to it; an
    // outline built here goes back through the reference so the caller can stroke it.
    if (outline.isEmpty())
        outline = bandOutline (layout.amount);

    g.reduceClipRegion (outline);
    g.setColour (colour);
    // The band's plain rectangle is filled; its rounded shape comes from the outline clip.
    g.fillRect (getBandGeometry().bandBetween (layout.amount.getStart(), layout.amount.getEnd()));
}

void ZRTSliderModulationLines::paintModulation (juce::Graphics& g)
{
    // Without an owner container there is no modulation slider to pick a modulator, so only the
    // value bar is drawn.
    auto* owner = mKnob->getOwner();

    if (owner == nullptr)
        return;

    const auto modulator = owner->getModulationSlider().getModulatorIndex();
    const auto connection = ZRTModulationConnectionInfo::read (mKnob->processorInterface, mKnob->parameterIndex, modulator);

    if (! connection.exists)
        return;

    if (! connection.depthModulated)
    {
        juce::Path outline;
        paintModulationAmount (g, modulator, connection.plainPair().arc, outline);

        // The outline is stroked in its own saved state, clipped only to the track, since the
        // fill's clips were dropped when paintModulationAmount returned.
        if (! mClipToLayerSpan)
        {
            const juce::Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (roundedRectangle (mTrackBounds, mTrackCornerSize));
            g.setColour (ZRTInterfaceDefines::Colors::MONO_800);
            g.strokePath (outline, juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::butt));
        }

        return;
    }

    const auto pair = connection.depthPair();
    const auto layout = ZRTModulationBandLayout::make (mValueProportion, connection.amount, connection.bipolar, connection.bypassed,
                                                       true, connection.depthRange);
    const auto geometry = getBandGeometry();

    const juce::Graphics::ScopedSaveState state (g);
    _clipToSliderBounds (g);

    // Order matters: the covering fill first, then the amount band over it, then the ticks on top.
    auto covering = bandOutline (layout.covering);
    g.setColour (pair.line);
    g.fillPath (covering);

    paintModulationAmount (g, modulator, pair.arc, covering);

    juce::Path ticks;
    for (const auto q : layout.ticks)
    {
        const auto tick = geometry.tickAt (q);
        ticks.startNewSubPath (tick.getStart());
        ticks.lineTo (tick.getEnd());
    }

    // This clip adds to the slider clip still held by state, so ticks show only inside the
    // covering range.
    g.reduceClipRegion (covering);
    g.setColour (juce::Colour (tickMarkColour));
    g.strokePath (ticks, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

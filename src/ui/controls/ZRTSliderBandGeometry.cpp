/*
 * Position-to-pixel arithmetic for slider modulation bands: positionToCoordinate maps a 0..1
 * position onto the track, bandBetween and tickAt build on it, and make produces the position
 * spans that they turn into shapes.
 */
#include "ui/controls/ZRTSliderBandGeometry.h"

namespace
{
juce::Range<float> spanOf (float a, float b) noexcept
{
    return { juce::jmin (a, b), juce::jmax (a, b) };
}
} // namespace

float ZRTSliderBandGeometry::positionToCoordinate (float q) const noexcept
{
    // Vertical positions grow upwards from the bottom: with track y 10 and height 100, q 0.25
    // gives y 85.
    if (isVertical)
        return trackBounds.getBottom() - q * trackBounds.getHeight();

    return trackBounds.getX() + q * trackBounds.getWidth();
}

juce::Rectangle<float> ZRTSliderBandGeometry::bandBetween (float q0, float q1) const noexcept
{
    const auto along = spanOf (positionToCoordinate (q0), positionToCoordinate (q1));

    if (isVertical)
        return { trackBounds.getRight() + 2.0f, along.getStart(), bandThickness, along.getLength() };

    // Above the track, a 2-pixel gap is left: with track top 5 and thickness 3, the band top is 0.
    const auto top = bandCentredOnTrack ? trackBounds.getCentreY() - bandThickness * 0.5f
                                        : trackBounds.getY() - bandThickness - 2.0f;
    return { along.getStart(), top, along.getLength(), bandThickness };
}

juce::Line<float> ZRTSliderBandGeometry::tickAt (float q) const noexcept
{
    // This is a zero-length band at q, so only its edges across the track are used.
    const auto band = bandBetween (q, q);

    if (isVertical)
        return { band.getX(), band.getY(), band.getRight(), band.getY() };

    return { band.getX(), band.getY(), band.getX(), band.getBottom() };
}

juce::Rectangle<float> ZRTSliderBandGeometry::layerSpanClip (juce::Rectangle<float> layerBounds) const noexcept
{
    if (isVertical)
        return { trackBounds.getX(), trackBounds.getY(), layerBounds.getWidth(), trackBounds.getHeight() };

    return { trackBounds.getX(), 0.0f, trackBounds.getWidth(), layerBounds.getHeight() };
}

ZRTModulationBandLayout ZRTModulationBandLayout::make (float p, float amount, bool bipolar, bool bypassed,
                                                       bool hasDepthModulation, float depthRange)
{
    ZRTModulationBandLayout layout;

    // Bypass collapses the amount band to p. Bipolar uses the magnitude, so p 0.5 with amount -0.1
    // still spans 0.4 to 0.6.
    const auto drawnAmount = bypassed ? 0.0f : (bipolar ? 2.0f * amount : amount);

    if (bipolar)
        layout.amount = { p - std::abs (drawnAmount) * 0.5f, p + std::abs (drawnAmount) * 0.5f };
    else
        layout.amount = spanOf (p, p + drawnAmount);

    if (! hasDepthModulation)
        return layout;

    layout.depthBands.add (spanOf (p + amount, p + amount + depthRange));

    if (bipolar)
        layout.depthBands.add (spanOf (p - amount, p - amount - depthRange));

    // Starting from {p, p} makes covering include the value: bipolar p 0.5, amount 0.1 and depth
    // 0.05 give bands 0.6–0.65 and 0.35–0.4, ticks at all four ends, and covering 0.35–0.65.
    layout.covering = { p, p };

    for (const auto& band : layout.depthBands)
    {
        layout.ticks.add (band.getStart());
        layout.ticks.add (band.getEnd());
        layout.covering = layout.covering.getUnionWith (band);
    }

    return layout;
}

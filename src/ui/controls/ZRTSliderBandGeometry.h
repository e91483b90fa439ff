#pragma once

#include <juce_graphics/juce_graphics.h>

/** Where a slider's modulation bands lie: positions along the track (0 at the start of the
    range, 1 at its end) turned into pixels of the layer, and the spans, in positions, of the
    amount band, the depth bands, their tick marks and the band that covers them. Plain
    arithmetic, so that the drawing layer only fills and clips. Any thread. */
struct ZRTSliderBandGeometry
{
    juce::Rectangle<float> trackBounds;
    float bandThickness = 0.0f;
    bool isVertical = false;
    /** Horizontal sliders: the band on the track's centre line instead of above the track. */
    bool bandCentredOnTrack = true;

    /** x of position q (horizontal), or y (vertical, where values grow upwards). */
    float positionToCoordinate (float q) const noexcept;

    /** The band's rectangle between two positions (in either order), in the band's row or
        column: beside the track on the right when vertical, on or above it when horizontal. */
    juce::Rectangle<float> bandBetween (float q0, float q1) const noexcept;

    /** A tick: a straight line across the band's thickness at position q. */
    juce::Line<float> tickAt (float q) const noexcept;

    /** What the layer clips to with its span flag: the track's extent along the slider and the
        whole layer across it. */
    juce::Rectangle<float> layerSpanClip (juce::Rectangle<float> layerBounds) const noexcept;
};

/** The spans, in positions, that one modulation connection draws at value position p. */
struct ZRTModulationBandLayout
{
    juce::Range<float> amount;
    /** None without a depth modulation; one, or two when bipolar, with it. */
    juce::Array<juce::Range<float>> depthBands;
    /** Both ends of each depth band. */
    juce::Array<float> ticks;
    /** The depth bands and p together; empty without a depth modulation. */
    juce::Range<float> covering;

    /** The amount band: bypassed, empty at p; bipolar, |amount| to either side of p (the drawn
        amount being twice the stored one); otherwise from p towards higher values by the
        amount, or towards lower ones for a negative amount. With a depth modulation the depth
        bands start at p + amount, extending by `depthRange` (downwards when it is negative),
        and, when bipolar, at p - amount extending the other way. */
    static ZRTModulationBandLayout make (float p, float amount, bool bipolar, bool bypassed,
                                         bool hasDepthModulation, float depthRange);
};

#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing shared by the button styles. Message thread only. */
namespace ZRTButtonStylePainting
{
/** A shape's face fill and outline fill (solid colours or gradients). */
struct FaceAndOutline
{
    juce::FillType face;
    juce::FillType outline;
};

/** Strokes `shape` `thickness` pixels wide with mitered joints and butt ends, in the fill set on g. */
inline void strokeOutline (juce::Graphics& g, const juce::Path& shape, float thickness = 1.0f)
{
    g.strokePath (shape, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** Fills `shape` with the face, then strokes it one pixel wide (mitered joints, butt ends) with
    the outline. */
inline void fillAndOutline (juce::Graphics& g, const juce::Path& shape, const FaceAndOutline& look)
{
    g.setFillType (look.face);
    g.fillPath (shape);
    g.setFillType (look.outline);
    strokeOutline (g, shape);
}

/** A gradient down the button at `x`, from `top` at y = 0 to `bottom` at y = h, both made opaque. */
inline juce::FillType opaqueVerticalGradient (juce::Colour top, juce::Colour bottom, float x, int h)
{
    return juce::ColourGradient (top.withAlpha (1.0f), x, 0.0f, bottom.withAlpha (1.0f), x, (float) h, false);
}

/** The rectangle a one-pixel outline of a w x h button runs on: inset half a pixel so the stroke
    covers whole pixels, never of negative size. */
inline juce::Rectangle<float> pillRectangle (int w, int h)
{
    return { 0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0) };
}

/** The pill rectangle as a rounded rectangle with all four corners curved by `cornerSize`. */
inline juce::Path makeRoundedPill (int w, int h, float cornerSize)
{
    juce::Path shape;
    const auto area = pillRectangle (w, h);
    const auto corner = juce::jmax (cornerSize, 0.0f);
    shape.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), corner, corner, true, true, true, true);
    return shape;
}

/** The pill rectangle with fully rounded ends (corner size of half its height). */
inline juce::Path makePill (int w, int h)
{
    return makeRoundedPill (w, h, (float) h * 0.5f - 0.5f);
}
} // namespace ZRTButtonStylePainting

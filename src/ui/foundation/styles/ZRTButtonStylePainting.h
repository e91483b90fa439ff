#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing shared by the neumorphic button styles. Message thread only. */
namespace ZRTButtonStylePainting
{
/** A shape's face fill and outline fill (solid colours or gradients). */
struct FaceAndOutline
{
    juce::FillType face;
    juce::FillType outline;
};

/** Fills `shape` with the face, then strokes it one pixel wide (mitered joints, butt ends) with
    the outline. */
inline void fillAndOutline (juce::Graphics& g, const juce::Path& shape, const FaceAndOutline& look)
{
    g.setFillType (look.face);
    g.fillPath (shape);
    g.setFillType (look.outline);
    g.strokePath (shape, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
} // namespace ZRTButtonStylePainting

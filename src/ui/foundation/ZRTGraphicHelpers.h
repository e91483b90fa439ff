#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ZRTButton;

/** Drawing helpers shared by the widgets: knob-face shading, card backplates, dividers, note
    text and scrollbar styling. Message thread only (except the plain-text conversion); the
    drawing functions allocate. */
namespace ZRTGraphicHelpers
{
/** Darkens the inside of `path` along its edges, as if the shape were pressed into the surface:
    the shadow of a ring around the shape, clipped to the shape. Callers pass radius 3 and
    offset (0, 1); an empty path or a radius below 1 draws nothing. */
void drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset);

/** The backplate of cards and pop-up panels: a rounded rectangle shaded from MONO_500 at the
    top to MONO_700 at the bottom, with a one-pixel rim from MONO_400 to MONO_600. The flag is
    kept for callers and does not change the drawing. */
void paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool);

/** Fills `area` with the gradient's colours laid around the area's centre: position 0 to the
    left, running clockwise (left, top, right, bottom). `angle` (in turns) turns the colours,
    0.8 of a turn per unit. Only the distance between the gradient's points matters (it sets
    the resolution of the colour table); an empty area or a gradient without colours draws
    nothing. */
void fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float angle);

/** A one-pixel horizontal divider that runs from `edgeColour` at both ends to MONO_400 over its
    middle fifth. The second colour is unused and callers pass thickness 1, which is what is
    drawn. */
void drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                const juce::Colour&, float thickness);

/** `text` as one attribute run per character, all in `colour`: the sharp and flat signs in
    the note typeface at two thirds of `font`'s point height (the interface face has no glyph
    for them), everything else in `font`. */
juce::AttributedString escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour);

/** `text` with the sharp, flat, double-sharp and double-flat symbols replaced by "#", "b",
    "##" and "bb". Any thread; cannot fail. */
juce::String getEscapedMusicNoteString (const juce::String& text);

/** A crescent around the origin: half an ellipse of horizontal radius `width` and vertical
    radius `radius` on the positive x side, closed by the half circle of `radius` on the same
    side; rotated by `angle` radians about the origin, then moved to (x, y). */
juce::Path createCrescent (float x, float y, float width, float radius, float angle);

/** The thin light scrollbar of the preset and changelog lists: 4 pixels wide, MONO_400 thumb
    on a MONO_100 track. */
void setPresetScrollBarStyle (juce::Viewport& viewport);

/** Turns `button` into a bypass (power) button: the flat icon look with the power icon, purple
    while off, `colour` while on and its next lighter palette shade on hover while on. With
    `turnIconWhenOn` the icon is turned a quarter turn while on, otherwise it stays upright.
    Keeps the style object when the button already has the flat icon look; the icon is not
    loaded again. A null button is ignored. */
void setBypassButtonStyle (ZRTButton* button, bool turnIconWhenOn, const juce::Colour& colour);
} // namespace ZRTGraphicHelpers

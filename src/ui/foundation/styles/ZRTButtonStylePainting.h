#pragma once

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTSvg.h"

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

/** The two-stop gradients of the neumorphic looks, named by their end points on a `w` x `h`
    button. */
struct Gradients
{
    int w = 0, h = 0;

    /** From (2, 2) to (w - 4, h - 4). */
    juce::FillType diagonal (juce::Colour first, juce::Colour second) const
    {
        return between (first, { 2.0f, 2.0f }, second, { (float) (w - 4), (float) (h - 4) });
    }

    /** Down the integer middle column, from (w / 2, 0) to (w / 2, h). */
    juce::FillType vertical (juce::Colour first, juce::Colour second) const
    {
        return between (first, { (float) (w / 2), 0.0f }, second, { (float) (w / 2), (float) h });
    }

    /** From the top-left corner (0, 0) to the bottom-right one (w, h). */
    juce::FillType corners (juce::Colour first, juce::Colour second) const
    {
        return between (first, { 0.0f, 0.0f }, second, { (float) w, (float) h });
    }

    static juce::FillType between (juce::Colour first, juce::Point<float> from, juce::Colour second, juce::Point<float> to)
    {
        return juce::FillType (juce::ColourGradient (first, from, second, to, false));
    }
};

/** The pill of the neumorphic text looks: a rounded rectangle on the pixel centres at (0.5, 0.5),
    one pixel narrower and lower than the button, with fully rounded ends. */
inline juce::Path pillOutline (int w, int h)
{
    const auto outlineWidth = (float) juce::jmax (w - 1, 0);
    const auto outlineHeight = (float) juce::jmax (h - 1, 0);

    juce::Path pill;
    pill.addRoundedRectangle (0.5f, 0.5f, outlineWidth, outlineHeight, outlineHeight * 0.5f, outlineHeight * 0.5f,
                              true, true, true, true);
    return pill;
}

/** The pill of the solid-face neumorphic looks: one pixel in from every edge, with fully
    rounded ends. */
inline juce::Path insetPillOutline (int w, int h)
{
    juce::Path pill;
    pill.addRoundedRectangle (1.0f, 1.0f, (float) juce::jmax (w - 2, 0), (float) juce::jmax (h - 2, 0), (float) h * 0.5f,
                              (float) h * 0.5f, true, true, true, true);
    return pill;
}

/** Fills the inner disc of the solid-face looks: the ellipse two pixels in from every edge. */
inline void fillInnerDisc (juce::Graphics& g, int w, int h, const juce::FillType& fill)
{
    g.setFillType (fill);
    g.fillEllipse (2.0f, 2.0f, (float) juce::jmax (w - 4, 0), (float) juce::jmax (h - 4, 0));
}

/** The width of what an icon draws (the bounds of its drawable's outline), without the margin
    its view box may hold around it; 0 for an icon without a drawable. The icon-and-text groups
    are spaced by it, so the gap reads the same whatever the icon's view box. */
inline float iconOutlineWidth (const ZRTSvg& svg)
{
    return svg.drawable != nullptr ? svg.drawable->getOutlineAsPath().getBounds().getWidth() : 0.0f;
}

/** No outline: a stroke that leaves the face as it is. */
inline juce::FillType noOutline()
{
    return juce::FillType (juce::Colours::transparentBlack);
}

/** What tells the pill-shaped text looks apart: the face while off, the outline while hovered
    off, and the two diagonal gradients (face, outline) while on. */
struct PillColours
{
    juce::FillType offFace;
    juce::Colour offHoverOutline;
    juce::Colour onFaceFrom, onFaceTo;
    juce::Colour onOutlineFrom, onOutlineTo;
};

/** The pill looks' face and outline for a toggle state: off, the given face with the grey
    vertical outline (`offHoverOutline` when hovered); on, the diagonal face with the diagonal
    outline (white when hovered). */
inline FaceAndOutline pillLook (const Gradients& gradient, const PillColours& colours, bool isOn, bool highlighted)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (! isOn)
        return { colours.offFace, highlighted ? juce::FillType (colours.offHoverOutline) : gradient.vertical (MONO_400, MONO_600) };

    return { gradient.diagonal (colours.onFaceFrom, colours.onFaceTo),
             highlighted ? juce::FillType (MONO_000) : gradient.diagonal (colours.onOutlineFrom, colours.onOutlineTo) };
}

/** The solid-face pill of the inner-disc looks, with no outline but a purple one while hovered
    off. Off: a solid grey face. On: the face and, inside it, the disc; a white face and a purple
    disc while hovered, `onFace` and `onDisc` at rest. */
inline void paintDiscPill (juce::Graphics& g, const juce::Path& shape, const Gradients& gradient, bool isOn, bool highlighted,
                           const juce::FillType& onFace, const juce::FillType& onDisc)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (! isOn)
    {
        fillAndOutline (g, shape, { juce::FillType (MONO_600), highlighted ? juce::FillType (PURPS_200) : noOutline() });
        return;
    }

    fillAndOutline (g, shape, { highlighted ? juce::FillType (MONO_000) : onFace, noOutline() });
    fillInnerDisc (g, gradient.w, gradient.h, highlighted ? gradient.corners (PURPS_200, PURPS_400) : onDisc);
}

/** The label of the neumorphic text looks: white, small text, centred over the whole button,
    cut with an ellipsis when it does not fit. */
inline void drawCentredLabel (juce::Graphics& g, const juce::String& text, int w, int h)
{
    g.setColour (ZRTInterfaceDefines::Colors::MONO_000);
    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
    g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);
}
} // namespace ZRTButtonStylePainting

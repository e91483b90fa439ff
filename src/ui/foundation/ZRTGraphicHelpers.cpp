/*
 * Shared drawing helpers for the widgets, each a free function that sets its own fill, draws and
 * keeps no state between calls. The shading helpers build a path, gradient or image on each call
 * and draw it straight into the given context. The text helpers turn note accidentals either into
 * separate runs in a second typeface or into plain characters.
 */
#include "ui/foundation/ZRTGraphicHelpers.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSpecialCharacters.h"

#include <cmath>
#include <map>

namespace ZRTGraphicHelpers
{
namespace Colors = ZRTInterfaceDefines::Colors;

// The path is taken by value because the ring below is built by adding a rectangle to a copy of
// it.
void drawInnerShadow (juce::Graphics& g, juce::Path path, juce::Colour colour, int radius, juce::Point<int> offset)
{
    if (path.isEmpty() || radius <= 0)
        return;

    // Restores the clip region that the reduction below narrows, so later drawing is not confined
    // to the shape.
    const juce::Graphics::ScopedSaveState savedState (g);

    // A ring from a margin around the shape down to the shape's edge: its shadow, clipped to
    // the shape, is what falls inward over the edges.
    auto ring = path;
    // The 10-unit margin gives the shadow room to spread before it reaches the shape's edge.
    const auto outer = path.getBounds().expanded (10.0f);
    ring.addRectangle (outer.getX(), outer.getY(), juce::jmax (0.0f, outer.getWidth()), juce::jmax (0.0f, outer.getHeight()));
    // With even-odd filling, the shape inside the rectangle becomes a hole, so only the band
    // between the margin and the edge casts the shadow.
    ring.setUsingNonZeroWinding (false);

    // Clipping to the shape means only the part of the band's shadow that spills inward over the
    // edge is drawn.
    g.reduceClipRegion (path);
    juce::DropShadow (colour, radius, offset).drawForPath (g, ring);
}

void paintPopupPanelBackplate (juce::Graphics& g, juce::Rectangle<int> area, float cornerSize, bool)
{
    const auto top = area.getPosition().toFloat();
    const auto bottom = top.translated (0.0f, (float) area.getHeight());

    // Both stops are forced opaque, so the plate fully hides whatever lies beneath it.
    g.setGradientFill ({ Colors::MONO_500.withAlpha (1.0f), top, Colors::MONO_700.withAlpha (1.0f), bottom, false });
    g.fillRoundedRectangle (area.toFloat(), cornerSize);

    // Inset by half a pixel and shrunk by one so that the one-pixel stroke lands on whole pixels
    // inside the area instead of straddling its border.
    const juce::Rectangle<float> rim ((float) area.getX() + 0.5f, (float) area.getY() + 0.5f,
                                      juce::jmax (0.0f, (float) area.getWidth() - 1.0f),
                                      juce::jmax (0.0f, (float) area.getHeight() - 1.0f));
    g.setGradientFill ({ Colors::MONO_400.withAlpha (1.0f), top, Colors::MONO_600.withAlpha (1.0f), bottom, false });
    g.drawRoundedRectangle (rim, cornerSize, 1.0f);
}

void fillAngleGradient (juce::Graphics& g, const juce::ColourGradient& gradient, juce::Rectangle<int> area, float angle)
{
    // A gradient without colours has no table to read from.
    if (area.isEmpty() || gradient.getNumColours() == 0)
        return;

    // The lookup table covers position 0 to 1; the number of entries it returns is used to scale
    // turns to indices.
    juce::HeapBlock<juce::PixelARGB> table;
    const auto numEntries = gradient.createLookupTable ({}, table);

    const auto centreX = area.getX() + area.getWidth() / 2;
    const auto centreY = area.getY() + area.getHeight() / 2;
    // For example, angle 0.5 shifts every pixel by 0.4 of a turn.
    const auto offset = 0.8 * (double) angle;

    juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);

    {
        // The inner block ends the pixel access before the image is drawn.
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        for (int row = 0; row < area.getHeight(); ++row)
        {
            const auto dy = (double) (area.getY() + row - centreY);

            for (int column = 0; column < area.getWidth(); ++column)
            {
                const auto dx = (double) (area.getX() + column - centreX);
                // atan2 gives -pi to pi; adding pi and multiplying by one over two pi maps this to
                // 0 to 1 turns. A pixel straight right of centre gives 0.5, or 0.9 with angle 0.5.
                auto turn = (std::atan2 (dy, dx) + juce::MathConstants<double>::pi) * 0.15915494 + offset;
                // Only the fractional part is kept, so shifted turns wrap around. The upper limit
                // keeps a rounding result of exactly 1 from indexing one past the table's last
                // entry.
                turn = juce::jlimit (0.0, 0.9999999, turn - std::floor (turn));
                const auto index = juce::roundToInt (turn * (numEntries - 1));

                // The table already holds premultiplied pixels: stored as they are, so a
                // half-transparent stop keeps its colour instead of being darkened twice.
                reinterpret_cast<juce::PixelARGB*> (pixels.getPixelPointer (column, row))->set (table[index]);
            }
        }
    }

    g.drawImageAt (image, area.getX(), area.getY());
}

void drawHorizontalDividerLine (juce::Graphics& g, float y, float startX, float endX, const juce::Colour& edgeColour,
                                const juce::Colour&, float)
{
    // Both ends start in the edge colour; the two MONO_400 stops at 0.4 and 0.6 hold the middle
    // flat. For a line from x 0 to 100, x 40 to 60 is pure MONO_400.
    juce::ColourGradient fade (edgeColour, startX, y, edgeColour, endX, y, false);
    fade.addColour (0.4, Colors::MONO_400);
    fade.addColour (0.6, Colors::MONO_400);

    g.setGradientFill (fade);
    g.drawLine (startX, y, endX, y, 1.0f);
}

juce::AttributedString escapeMusicalNotes (const juce::String& text, const juce::Font& font, const juce::Colour& colour)
{
    juce::AttributedString result;

    const juce::Font noteFont (juce::FontOptions (ZRTInterfaceDefines::Fonts::MPLUS_ROUNDED.get())
                                   .withPointHeight (font.getHeightInPoints() / 3.0f * 2.0f));

    // getAndAdvance reads one whole code point, so multi-byte signs are compared as single
    // characters.
    for (auto remaining = text.getCharPointer(); ! remaining.isEmpty();)
    {
        const auto character = juce::String::charToString (remaining.getAndAdvance());
        const auto isNoteSign = character == ZRTSpecialCharacters::SharpSymbol
                                || character == ZRTSpecialCharacters::FlatSymbol;
        // The note face is two thirds of the given height, for example 10 points beside a 15-point
        // font.
        result.append (character, isNoteSign ? noteFont : font, colour);
    }

    return result;
}

juce::String getEscapedMusicNoteString (const juce::String& text)
{
    // Built on first use rather than at load, so it never depends on the order of static
    // initialisation across files.
    static const std::map<juce::String, juce::String> replacements {
        { ZRTSpecialCharacters::SharpSymbol, "#" },
        { ZRTSpecialCharacters::FlatSymbol, "b" },
        { ZRTSpecialCharacters::DoubleSharpSymbol, "##" },
        { ZRTSpecialCharacters::DoubleFlatSymbol, "bb" },
    };

    auto result = text;

    // The pairs are replaced in the map's key order, not in the order they are listed.
    for (const auto& [symbol, plain] : replacements)
        result = result.replace (symbol, plain);

    return result;
}

juce::Path createCrescent (float x, float y, float width, float radius, float angle)
{
    constexpr int halfSteps = 50;
    // step is a hundredth of a turn, so the 50 steps of each loop span half a turn.
    constexpr float step = 0.06283186f; // a hundredth of a turn
    constexpr float pi = juce::MathConstants<float>::pi;

    juce::Path crescent;
    crescent.startNewSubPath (0.0f, radius);

    // The outer edge: from (0, radius) around the positive x side, stopping one step short of the
    // half turn, where the second loop begins.
    for (int k = 1; k < halfSteps; ++k)
        crescent.lineTo (width * std::sin ((float) k * step), radius * std::cos ((float) k * step));

    // The inner edge: starts exactly at the half turn, (0, -radius), and comes back along the
    // circle, stopping one step before the start. closeSubPath then joins it to the start.
    for (int k = 0; k < halfSteps; ++k)
        crescent.lineTo (radius * std::sin (pi - (float) k * step), radius * std::cos (pi - (float) k * step));

    crescent.closeSubPath();
    // Rotation is applied about the origin before the translation, so the crescent turns in place
    // before it moves to (x, y).
    crescent.applyTransform (juce::AffineTransform::rotation (angle).translated (x, y));
    return crescent;
}

void setPresetScrollBarStyle (juce::Viewport& viewport)
{
    // Only the vertical scrollbar is styled.
    auto& scrollBar = viewport.getVerticalScrollBar();
    scrollBar.setColour (juce::ScrollBar::backgroundColourId, Colors::MONO_100);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, Colors::MONO_400);
    viewport.setScrollBarThickness (4);
}
} // namespace ZRTGraphicHelpers

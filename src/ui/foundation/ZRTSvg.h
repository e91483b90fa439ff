#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** An SVG icon: the document text, the drawable built from it, an optional recolouring of its
    shapes and a rotation applied when painting. Held by value by the styles and views that show
    icons; they set `colourTarget`, `rotation` and `recolourPending` directly.

    Recolouring rewrites the fill and/or stroke attributes that the root's children and
    grandchildren already carry; the root itself is left alone, so an icon whose root says
    fill="none" keeps its transparent background. Message thread only; loading and recolouring
    allocate. */
class ZRTSvg
{
public:
    enum ColourTarget
    {
        fillOnly = 0,
        strokeOnly = 1,
        fillAndStroke = 2
    };

    /** Loads the document from `size` bytes of UTF-8 text (an embedded icon). The same pointer
        again does nothing, so owners may call it on every paint. Data that is not an SVG
        document leaves the icon empty (nothing is painted) and is logged. The bytes are copied.
        Re-applies the last colour when one was set. */
    void setData (const void* data, size_t size);

    /** Recolours the document. Cheap when `colour` is the one already applied, unless `force`
        or `recolourPending` asks for the rewrite; the first colour is always applied. Without a
        document the colour is only recorded for the next `setData`. */
    void setColour (juce::Colour newColour, bool force);

    /** Draws the icon scaled to fit `area`, centred, turned by `rotation` about the area's
        centre. An empty icon draws nothing, nor does an area of zero width or height. */
    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area) const;

    /** Draws the icon at its natural size, placed in `area` by `justification` and turned by
        `rotation` about its own centre. To centre an icon on a point p, pass the area
        (p.x - 10000, p.y - 10000, 20000, 20000) with centred justification. The last argument
        is kept for callers and changes nothing. */
    void paintSVG (juce::Graphics& g, juce::Rectangle<float> area, juce::Justification justification, float) const;

    const void* sourceData = nullptr;
    size_t sourceSize = 0;
    juce::String svgText;
    std::unique_ptr<juce::Drawable> drawable;
    bool hasColour = false;
    bool recolourPending = false;
    int colourTarget = fillAndStroke;
    juce::Colour colour = juce::Colours::pink;
    float rotation = 0.0f;

private:
    /** Rebuilds `drawable` from `svgText`; text that is not an SVG document clears both. */
    void _rebuildDrawable();
    void _draw (juce::Graphics& g, const juce::AffineTransform& placement, juce::Point<float> pivot) const;
    juce::Rectangle<float> _getContentArea() const;
};

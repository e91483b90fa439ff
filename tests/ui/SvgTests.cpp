// SVG icons: recolouring of the shapes below the root, reloading, and placement when painted
// (fit, centring, justification, rotation), checked on the document text and by pixel probes.
#include "support/GuiTestSupport.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTSvg.h"

namespace pellix::test
{
namespace
{
const auto green = juce::Colour (0xff00ff00);
const auto red = juce::Colour (0xffff0000);

/** An SVG document whose bytes outlive the icon that points at them (the icon keys reloads
    by the data's address, as it does for embedded resources). */
struct SvgSource
{
    explicit SvgSource (const juce::String& text) : bytes (text.toRawUTF8(), text.getNumBytesAsUTF8()) {}

    void loadInto (ZRTSvg& svg) const { svg.setData (bytes.getData(), bytes.getSize()); }

    juce::MemoryBlock bytes;
};

/** A 10 x 10 icon with one square, `depth` levels below the root, painted with the given
    attribute (empty: none; the root's fill="none" then leaves it invisible). A fill square
    covers the icon; a stroke square is an outline 2 wide along the icon's border. */
juce::String squareIcon (int depth, const juce::String& paintAttribute)
{
    juce::String shape = paintAttribute == "stroke"
                             ? R"(<rect id="shape" x="1" y="1" width="8" height="8" stroke-width="2" stroke="#00FF00"/>)"
                             : paintAttribute == "fill" ? R"(<rect id="shape" x="0" y="0" width="10" height="10" fill="#00FF00"/>)"
                                                        : R"(<rect id="shape" x="0" y="0" width="10" height="10"/>)";

    for (int level = 1; level < depth; ++level)
        shape = "<g>" + shape + "</g>";

    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10" fill="none">)" + shape + "</svg>";
}

/** A 20 x 10 icon with a red left half and a blue right half, its view box starting at (5, 5). */
const SvgSource& twoToneIcon()
{
    static const SvgSource source (R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="5 5 20 10" fill="none">)"
                                   R"(<rect x="5" y="5" width="10" height="10" fill="#FF0000"/>)"
                                   R"(<rect x="15" y="5" width="10" height="10" fill="#0000FF"/>)"
                                   "</svg>");
    return source;
}

juce::String shapeAttribute (const ZRTSvg& svg, const char* attribute)
{
    const auto document = juce::parseXML (svg.svgText);

    if (document == nullptr)
        return "<no document>";

    auto* shape = document->getChildByAttribute ("id", "shape");

    for (auto* element = document.get(); shape == nullptr && element != nullptr; element = element->getFirstChildElement())
        shape = element->getChildByAttribute ("id", "shape");

    return shape == nullptr ? "<no shape>" : shape->getStringAttribute (attribute, "<absent>");
}

juce::Image renderIcon (const ZRTSvg& svg, int size = 20)
{
    return renderDrawing (size, size, [&] (juce::Graphics& g) { svg.paintSVG (g, { 0.0f, 0.0f, (float) size, (float) size }); });
}
} // namespace

TEST (Svg, RecoloursOnlyTheTargetedAttributesOneAndTwoLevelsBelowTheRoot)
{
    struct Case
    {
        int target;
        const char* attribute; // the paint attribute the shape carries ("" for none)
    };

    const Case kinds[] {
        { ZRTSvg::fillOnly, "fill" },   { ZRTSvg::fillOnly, "stroke" },   { ZRTSvg::fillOnly, "" },
        { ZRTSvg::strokeOnly, "fill" }, { ZRTSvg::strokeOnly, "stroke" }, { ZRTSvg::strokeOnly, "" },
        { ZRTSvg::fillAndStroke, "fill" }, { ZRTSvg::fillAndStroke, "stroke" }, { ZRTSvg::fillAndStroke, "" },
    };

    for (const auto& kind : kinds)
    {
        for (int depth = 1; depth <= 3; ++depth)
        {
            const juce::String attribute (kind.attribute);
            const auto targeted = (attribute == "fill" && kind.target != ZRTSvg::strokeOnly)
                                  || (attribute == "stroke" && kind.target != ZRTSvg::fillOnly);
            const auto recoloured = targeted && depth <= 2;
            const auto context = "target " + juce::String (kind.target) + ", depth " + juce::String (depth) + ", attribute '"
                                 + attribute + "'";

            const SvgSource source (squareIcon (depth, attribute));
            ZRTSvg svg;
            svg.colourTarget = kind.target;
            source.loadInto (svg);
            svg.setColour (red, false);

            // The text: the present attribute rewritten or kept; an absent one never added.
            for (const auto* name : { "fill", "stroke" })
            {
                const auto expected = attribute != name ? juce::String ("<absent>") : recoloured ? juce::String ("#FF0000") : juce::String ("#00FF00");
                EXPECT_EQ (shapeAttribute (svg, name), expected) << context << ", " << name;
            }

            // The drawing: probe a pixel the shape covers (the stroke band for an outline).
            const auto image = renderIcon (svg);
            const auto expectedPixel = attribute.isEmpty() ? juce::Colours::transparentBlack : recoloured ? red : green;
            EXPECT_TRUE (pixelNear (image, 1, 10, expectedPixel, 2)) << context;
        }
    }
}

TEST (Svg, ColourTextIsUpperCaseHexAndOpacityIsRewrittenOnlyWhereItExists)
{
    const SvgSource source (R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" fill="none">)"
                            R"(<rect id="shape" width="10" height="10" fill="#000000" fill-opacity="0.2"/>)"
                            R"(<rect id="other" width="5" height="5" stroke="#000000"/></svg>)");
    ZRTSvg svg;
    source.loadInto (svg);

    svg.setColour (ZRTInterfaceDefines::Colors::MONO_400, false);
    EXPECT_EQ (shapeAttribute (svg, "fill"), "#6F788A");
    EXPECT_EQ (shapeAttribute (svg, "fill-opacity"), "1.0");

    svg.setColour (juce::Colour (0x80ff0000), false);
    EXPECT_EQ (shapeAttribute (svg, "fill"), "#FF0000");
    EXPECT_NEAR (shapeAttribute (svg, "fill-opacity").getDoubleValue(), (double) (128.0f / 255.0f), 1.0e-12);
    EXPECT_FALSE (svg.svgText.contains ("stroke-opacity"));
    EXPECT_TRUE (pixelNear (renderIcon (svg, 10), 8, 8, juce::Colour (0x80ff0000), 2));

    // The root keeps its fill="none": the area no shape covers stays clear.
    EXPECT_TRUE (juce::parseXML (svg.svgText)->getStringAttribute ("fill") == "none");
}

TEST (Svg, AnUnchangedColourIsSkippedUnlessForcedOrPending)
{
    // Recolour fills, then aim at strokes: only a rewrite that really runs touches the stroke.
    const SvgSource source (R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" fill="none">)"
                            R"(<rect id="shape" width="10" height="10" fill="#00FF00" stroke="#00FF00"/></svg>)");

    const auto strokeAfter = [&] (bool force, bool pending)
    {
        ZRTSvg svg;
        source.loadInto (svg);
        svg.colourTarget = ZRTSvg::fillOnly;
        svg.setColour (red, false);
        svg.colourTarget = ZRTSvg::strokeOnly;
        svg.recolourPending = pending;
        svg.setColour (red, force);
        EXPECT_FALSE (svg.recolourPending);
        return shapeAttribute (svg, "stroke");
    };

    EXPECT_EQ (strokeAfter (false, false), "#00FF00");
    EXPECT_EQ (strokeAfter (true, false), "#FF0000");
    EXPECT_EQ (strokeAfter (false, true), "#FF0000");
}

TEST (Svg, TheSameDataTwiceIsANoOpAndNewDataTakesTheColourAtOnce)
{
    const SvgSource first (squareIcon (1, "fill"));
    const SvgSource second (squareIcon (2, "fill"));

    ZRTSvg svg;
    first.loadInto (svg);
    svg.setColour (red, false);

    const auto text = svg.svgText;
    const auto* drawableBefore = svg.drawable.get();
    first.loadInto (svg);
    EXPECT_EQ (svg.svgText, text);
    EXPECT_EQ (svg.drawable.get(), drawableBefore);

    second.loadInto (svg);
    EXPECT_EQ (svg.sourceData, second.bytes.getData());
    EXPECT_EQ (svg.sourceSize, second.bytes.getSize());
    EXPECT_TRUE (svg.svgText.contains ("<g>"));
    EXPECT_EQ (shapeAttribute (svg, "fill"), "#FF0000");
    EXPECT_TRUE (pixelNear (renderIcon (svg), 10, 10, red, 2));

    // A colour set before any data is applied when the data arrives.
    ZRTSvg early;
    early.setColour (red, false);
    EXPECT_TRUE (early.hasColour);
    EXPECT_TRUE (early.svgText.isEmpty());
    first.loadInto (early);
    EXPECT_TRUE (pixelNear (renderIcon (early), 10, 10, red, 2));
}

TEST (Svg, DataThatIsNotAnSvgDocumentDrawsNothing)
{
    const SvgSource notXml ("this is not a document <");
    const SvgSource notSvg ("<html><body/></html>");
    const SvgSource empty ("");

    for (const auto* source : { &notXml, &notSvg, &empty })
    {
        ZRTSvg svg;
        source->loadInto (svg);
        EXPECT_EQ (svg.drawable, nullptr);
        EXPECT_TRUE (svg.svgText.isEmpty());

        svg.setColour (red, true);
        EXPECT_EQ (svg.colour, red);
        EXPECT_TRUE (isFullyTransparent (renderIcon (svg)));
        EXPECT_TRUE (isFullyTransparent (renderDrawing (20, 20, [&] (juce::Graphics& g)
                                                        { svg.paintSVG (g, { 0, 0, 20, 20 }, juce::Justification::centred, 0.0f); })));
    }

    // A valid icon replaced by broken data is gone, not drawn from stale state.
    ZRTSvg svg;
    twoToneIcon().loadInto (svg);
    notXml.loadInto (svg);
    EXPECT_TRUE (isFullyTransparent (renderIcon (svg)));
}

TEST (Svg, FitsCentresAndRotatesIntoTheArea)
{
    ZRTSvg svg;
    twoToneIcon().loadInto (svg);

    struct Case
    {
        float rotation;
        juce::Point<int> probe;
        juce::Colour expected;
    };

    // 20 x 10 fitted into 40 x 40: scale 2, 40 x 20 centred, rows 10 to 30.
    const Case cases[] {
        { 0.0f, { 5, 20 }, juce::Colours::red },
        { 0.0f, { 35, 20 }, juce::Colours::blue },
        { 0.0f, { 20, 5 }, juce::Colours::transparentBlack },
        { 0.0f, { 20, 35 }, juce::Colours::transparentBlack },
        { 0.0f, { 5, 11 }, juce::Colours::red },
        // A quarter turn clockwise about the area's centre: left half on top.
        { juce::MathConstants<float>::halfPi, { 20, 5 }, juce::Colours::red },
        { juce::MathConstants<float>::halfPi, { 20, 35 }, juce::Colours::blue },
        { juce::MathConstants<float>::halfPi, { 5, 20 }, juce::Colours::transparentBlack },
    };

    for (const auto& c : cases)
    {
        svg.rotation = c.rotation;
        const auto image = renderIcon (svg, 40);
        EXPECT_TRUE (pixelNear (image, c.probe.x, c.probe.y, c.expected, 2)) << "rotation " << c.rotation;
    }

    // An area of zero width draws nothing.
    svg.rotation = 0.0f;
    EXPECT_TRUE (isFullyTransparent (renderDrawing (40, 40, [&] (juce::Graphics& g) { svg.paintSVG (g, { 20, 0, 0, 40 }); })));
}

TEST (Svg, JustifiedIconKeepsItsNaturalSize)
{
    ZRTSvg svg;
    twoToneIcon().loadInto (svg);

    struct Case
    {
        juce::Rectangle<float> area;
        juce::Justification justification;
        float rotation;
        juce::Point<int> redProbe, blueProbe, clearProbe;
    };

    const auto pi = juce::MathConstants<float>::pi;
    const Case cases[] {
        { { 0, 0, 60, 40 }, juce::Justification::bottomRight, 0.0f, { 45, 35 }, { 55, 35 }, { 35, 35 } },
        { { 0, 0, 60, 40 }, juce::Justification::topLeft, 0.0f, { 5, 5 }, { 15, 5 }, { 25, 5 } },
        // Centred on the point (30, 20), the way callers centre an icon on a point.
        { { 30 - 10000.0f, 20 - 10000.0f, 20000, 20000 }, juce::Justification::centred, 0.0f, { 25, 20 }, { 35, 20 }, { 30, 27 } },
        // Half a turn about the icon's own centre swaps its halves in place.
        { { 0, 0, 60, 40 }, juce::Justification::topLeft, pi, { 15, 5 }, { 5, 5 }, { 25, 5 } },
    };

    for (const auto& c : cases)
    {
        svg.rotation = c.rotation;
        const auto image = renderDrawing (60, 40, [&] (juce::Graphics& g) { svg.paintSVG (g, c.area, c.justification, 0.0f); });
        EXPECT_TRUE (pixelNear (image, c.redProbe.x, c.redProbe.y, juce::Colours::red, 2)) << c.justification.getFlags();
        EXPECT_TRUE (pixelNear (image, c.blueProbe.x, c.blueProbe.y, juce::Colours::blue, 2)) << c.justification.getFlags();
        EXPECT_TRUE (pixelNear (image, c.clearProbe.x, c.clearProbe.y, juce::Colours::transparentBlack, 0)) << c.justification.getFlags();
    }
}
} // namespace pellix::test

// The shared drawing helpers, checked by what they draw: backplate, inner shadow, angular
// gradient, divider and crescent by pixel probes; note text by its attribute runs.
#include "support/GuiTestSupport.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "definitions/ZRTSpecialCharacters.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

// Reduces a pixel to one perceived-brightness number, so the shadow checks below can compare the
// top and bottom rims directly.
float brightnessAt (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPerceivedBrightness();
}

/** Red on the left of the centre, blue on the right, purple at top and bottom. */
juce::ColourGradient redBlueRedGradient (juce::Colour red = juce::Colours::red, juce::Colour blue = juce::Colours::blue)
{
    // The points run from x 0 to 100 with red at both ends, so position 1 joins position 0 without
    // a seam when the angular fill wraps the colours round a full circle.
    juce::ColourGradient gradient (red, 0.0f, 0.0f, red, 100.0f, 0.0f, false);
    // With red at 0 and 1 and blue at 0.5, positions 0.25 and 0.75 are the same even red-blue mix,
    // which the top and bottom probes expect.
    gradient.addColour (0.5, blue);
    return gradient;
}

// Fills the whole of a 40 x 40 image, so the centre is (20, 20) and the edge midpoints at 0 and 39
// are the probe points used below.
juce::Image renderAngleGradient (const juce::ColourGradient& gradient, float angle)
{
    return renderDrawing (40, 40, [&] (juce::Graphics& g)
                          { ZRTGraphicHelpers::fillAngleGradient (g, gradient, { 0, 0, 40, 40 }, angle); });
}
} // namespace

TEST (GraphicHelpers, PopupBackplateRunsFromTopToBottomColourWithItsRim)
{
    // A 40 x 100 panel with corner size 4, so the gradient runs over 100 rows and the rounded
    // corners are small next to the probes.
    const auto image = renderDrawing (40, 100, [] (juce::Graphics& g)
                                      { ZRTGraphicHelpers::paintPopupPanelBackplate (g, { 0, 0, 40, 100 }, 4.0f, false); });
    saveSnapshotIfRequested (image, "popup-backplate");

    // Rows 3 and 96 are inside the body, clear of the rim that the probes at rows 0 and 99 read.
    EXPECT_TRUE (pixelNear (image, 20, 3, Colors::MONO_500, 3));   // body, top
    EXPECT_TRUE (pixelNear (image, 20, 96, Colors::MONO_700, 3));  // body, bottom
    EXPECT_TRUE (pixelNear (image, 20, 0, Colors::MONO_400, 3));   // rim, top
    EXPECT_TRUE (pixelNear (image, 20, 99, Colors::MONO_600, 3));  // rim, bottom
    // The corner pixel lies outside the rounded edge, so at most a little antialiasing reaches it.
    EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 0x80);          // rounded corner
}

TEST (GraphicHelpers, InnerShadowDarkensTheEdgesInsideTheShapeFromAbove)
{
    juce::Path disc;
    // The disc spans 10 to 50 on both axes: centre (30, 30), radius 20.
    disc.addEllipse (10.0f, 10.0f, 40.0f, 40.0f);

    const auto image = renderDrawing (60, 60, [&] (juce::Graphics& g)
                                      {
                                          g.setColour (juce::Colours::white);
                                          g.fillPath (disc);
                                          // The offset { 0, 1 } moves the shadow down by one
                                          // pixel, so more of it falls against the top rim than
                                          // the bottom one.
                                          ZRTGraphicHelpers::drawInnerShadow (g, disc, juce::Colours::black, 3, { 0, 1 });
                                      });
    saveSnapshotIfRequested (image, "inner-shadow");

    // The centre is 20 pixels from the rim, far past a shadow of size 3.
    EXPECT_TRUE (pixelNear (image, 30, 30, juce::Colours::white, 1)); // out of the shadow's reach
    // A corner of the image lies outside the disc, so the shadow must be clipped to the shape.
    EXPECT_TRUE (pixelNear (image, 2, 2, juce::Colours::transparentBlack, 0)); // nothing outside the shape
    // Row 11 is one pixel inside the top of the disc at y 10.
    EXPECT_LT (brightnessAt (image, 30, 11), 0.8f);                    // top edge in shadow
    EXPECT_LT (brightnessAt (image, 30, 11), brightnessAt (image, 30, 48)); // offset down: top darker
    // Row 48 is two pixels inside the bottom at y 50; it is still darker than white, though
    // lighter than the top.
    EXPECT_LT (brightnessAt (image, 30, 48), 1.0f);                    // bottom edge still shaded
}

TEST (GraphicHelpers, AngleGradientStartsLeftAndRunsClockwise)
{
    // One row of the table: the turn passed to the fill, the pixel probed, and the colour expected
    // there.
    struct Case
    {
        float angle;
        juce::Point<int> probe;
        juce::Colour expected;
    };

    // Position p of the gradient: red at 0 and 1, blue at 0.5, linear between.
    const auto at = [] (double p) { return redBlueRedGradient().getColourAtPosition (p); };

    // The probes go left, top, right, bottom and expect positions 0, 0.25, 0.5 and 0.75, so
    // positions grow clockwise from the left. In both turned groups the shift is 0.8 of the angle:
    // 0.25 gives 0.2 (left 0.2, right 0.7) and 1.25 gives 1.0, which wraps round to no shift at
    // all.
    const Case cases[] {
        { 0.0f, { 0, 20 }, at (0.0) },    // left
        { 0.0f, { 20, 0 }, at (0.25) },   // top
        { 0.0f, { 39, 20 }, at (0.5) },   // right
        { 0.0f, { 20, 39 }, at (0.75) },  // bottom
        { 0.25f, { 0, 20 }, at (0.2) },   // 0.25 turns the colours by 0.2
        { 0.25f, { 39, 20 }, at (0.7) },
        { 1.25f, { 0, 20 }, at (0.0) },   // 1.25 is one whole turn: as 0
        { 1.25f, { 39, 20 }, at (0.5) },
    };

    for (const auto& c : cases)
    {
        // Each case renders a fresh image, so no state carries from one angle to the next.
        const auto image = renderAngleGradient (redBlueRedGradient(), c.angle);
        EXPECT_TRUE (pixelNear (image, c.probe.x, c.probe.y, c.expected, 4)) << "angle " << c.angle;
    }
}

TEST (GraphicHelpers, AngleGradientWithAFullTurnMatchesNoTurnEverywhere)
{
    const auto still = renderAngleGradient (redBlueRedGradient(), 0.0f);
    saveSnapshotIfRequested (still, "angle-gradient");
    // 1.25 renders the same as 0, as the table above expects at its probes; this test compares the
    // whole image.
    const auto turned = renderAngleGradient (redBlueRedGradient(), 1.25f);

    // Samples every third pixel, 14 x 14 points. ASSERT stops the test at the first mismatch
    // instead of reporting every sample.
    for (int y = 0; y < 40; y += 3)
        for (int x = 0; x < 40; x += 3)
            ASSERT_TRUE (pixelNear (turned, x, y, still.getPixelAt (x, y), 2));
}

TEST (GraphicHelpers, AngleGradientKeepsTheColourOfAHalfTransparentStop)
{
    // Alpha 0x80 makes each stop half transparent while its red or blue channel stays at full
    // strength.
    const auto halfRed = juce::Colour (0x80ff0000);
    const auto halfBlue = juce::Colour (0x800000ff);
    const auto image = renderAngleGradient (redBlueRedGradient (halfRed, halfBlue), 0.0f);

    // Premultiplied twice, these would come out at half their brightness.
    EXPECT_TRUE (pixelNear (image, 0, 20, halfRed, 4));
    // Comparing against the unpremultiplied stop colours catches alpha being applied once too
    // often, which would halve the channels.
    EXPECT_TRUE (pixelNear (image, 39, 20, halfBlue, 4));
    // The same pixel composited over black must read 0x80 red, the colour it would show on a dark
    // panel.
    EXPECT_TRUE (pixelNearOver (image, 0, 20, juce::Colour (0xff800000), juce::Colours::black, 2));

    // A fully transparent stop stays fully transparent.
    const auto clear = renderAngleGradient (redBlueRedGradient (juce::Colours::transparentBlack, juce::Colours::transparentBlack), 0.0f);
    // Zero alpha in every stop must stay zero, with no colour bleeding in from the interpolation.
    EXPECT_TRUE (isFullyTransparent (clear));
}

TEST (GraphicHelpers, AngleGradientIntoAnEmptyAreaOrWithoutColoursDrawsNothing)
{
    // The area has zero width, so nothing may be drawn even though its height is 4.
    const auto emptyArea = renderDrawing (10, 10, [] (juce::Graphics& g)
                                          { ZRTGraphicHelpers::fillAngleGradient (g, redBlueRedGradient(), { 5, 5, 0, 4 }, 0.0f); });
    EXPECT_TRUE (isFullyTransparent (emptyArea));

    juce::ColourGradient noColours;
    // Moving point2 off the origin gives the gradient a length, so the missing colour stops are
    // the only reason left for drawing nothing.
    noColours.point2 = { 10.0f, 0.0f };
    const auto colourless = renderDrawing (10, 10, [&] (juce::Graphics& g)
                                           { ZRTGraphicHelpers::fillAngleGradient (g, noColours, { 0, 0, 10, 10 }, 0.0f); });
    EXPECT_TRUE (isFullyTransparent (colourless));
}

TEST (GraphicHelpers, AngleGradientHonoursTheAreaOffset)
{
    // The area starts at (10, 10), so its centre is (30, 30) and its left and right edges are
    // columns 10 and 49.
    const auto image = renderDrawing (50, 50, [] (juce::Graphics& g)
                                      { ZRTGraphicHelpers::fillAngleGradient (g, redBlueRedGradient(), { 10, 10, 40, 40 }, 0.0f); });

    // (5, 5) lies above and left of the area and must stay untouched.
    EXPECT_TRUE (pixelNear (image, 5, 5, juce::Colours::transparentBlack, 0));
    EXPECT_TRUE (pixelNear (image, 10, 30, juce::Colours::red, 4));
    EXPECT_TRUE (pixelNear (image, 49, 30, juce::Colours::blue, 4));
}

TEST (GraphicHelpers, DividerFadesInFromItsEdgeColourToMono400)
{
    // The edge colour is MONO_400 at zero alpha, so the fade changes only the alpha and keeps the
    // hue.
    const auto clearEdge = Colors::MONO_400.withAlpha (0.0f);
    // At y 5.5 a line of thickness 1 covers exactly row 5 across x 0 to 100, which is why rows 3
    // and 7 must be empty.
    const auto image = renderDrawing (100, 10, [&] (juce::Graphics& g)
                                      { ZRTGraphicHelpers::drawHorizontalDividerLine (g, 5.5f, 0.0f, 100.0f, clearEdge, {}, 1.0f); });

    // Full MONO_400 from at least x 42 to the middle: the fade ends well before the centre.
    EXPECT_TRUE (pixelNear (image, 50, 5, Colors::MONO_400, 2));
    EXPECT_TRUE (pixelNear (image, 42, 5, Colors::MONO_400, 2));
    EXPECT_LT (image.getPixelAt (1, 5).getAlpha(), 0x10);
    // Columns 20 and 80 sit 20 pixels in from each end and both read about half alpha, so the fade
    // runs the same way from both ends.
    EXPECT_NEAR (image.getPixelAt (20, 5).getAlpha(), 0x80, 8);
    EXPECT_NEAR (image.getPixelAt (80, 5).getAlpha(), 0x80, 8);
    EXPECT_TRUE (pixelNear (image, 50, 3, juce::Colours::transparentBlack, 0)); // one pixel thick
    EXPECT_TRUE (pixelNear (image, 50, 7, juce::Colours::transparentBlack, 0));
}

TEST (GraphicHelpers, MusicalNoteTextSetsSharpAndFlatInTheNoteFace)
{
    const juce::Font font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;
    const juce::Typeface::Ptr noteFace = ZRTInterfaceDefines::Fonts::MPLUS_ROUNDED;
    const auto colour = Colors::PURPS_200;

    using namespace ZRTSpecialCharacters;
    // Mixes single and double accidentals with plain letters and a space, so both branches of the
    // check below are met.
    const auto text = "C" + SharpSymbol + "m " + FlatSymbol + DoubleSharpSymbol + DoubleFlatSymbol;
    const auto result = ZRTGraphicHelpers::escapeMusicalNotes (text, font, colour);

    // Only the attributes change; the characters come back as given.
    EXPECT_EQ (result.getText(), text);

    // The framework joins neighbouring runs of equal font and colour; what counts is the font
    // each character ends up in.
    const auto runAt = [&result] (int index) -> const juce::AttributedString::Attribute*
    {
        // A linear search for the run that holds the index; a character outside every run gives
        // null.
        for (int i = 0; i < result.getNumAttributes(); ++i)
            if (result.getAttribute (i).range.contains (index))
                return &result.getAttribute (i);
        return nullptr;
    };

    for (int i = 0; i < text.length(); ++i)
    {
        const auto* found = runAt (i);
        // ASSERT stops before the null pointer would be dereferenced below.
        ASSERT_NE (found, nullptr) << i;
        const auto& run = *found;
        const auto character = text.substring (i, i + 1);
        EXPECT_EQ (run.colour, colour) << i;

        // Only the single sharp and flat switch to the note face, at two thirds of the base
        // height: a 15-point base font would give 10 points.
        if (character == SharpSymbol || character == FlatSymbol)
        {
            EXPECT_EQ (run.font.getTypefacePtr(), noteFace) << i;
            EXPECT_NEAR (run.font.getHeightInPoints(), font.getHeightInPoints() * 2.0f / 3.0f, 0.01f) << i;
        }
        else
        {
            // Every other character keeps the given font exactly, double signs included.
            EXPECT_EQ (run.font, font) << i; // double signs keep the given font
        }
    }

    // Empty text yields no characters and no attribute runs at all.
    const auto empty = ZRTGraphicHelpers::escapeMusicalNotes ({}, font, colour);
    EXPECT_TRUE (empty.getText().isEmpty());
    EXPECT_EQ (empty.getNumAttributes(), 0);
}

TEST (GraphicHelpers, CrescentLiesBetweenTheEllipseAndTheCircle)
{
    // Centre (50, 50) with 10 and 20: the bounds run from x 50 to 70 and y 30 to 70, so only the
    // half of the radius-20 circle on the positive x side is kept.
    const auto crescent = ZRTGraphicHelpers::createCrescent (50.0f, 50.0f, 10.0f, 20.0f, 0.0f);
    // The inner arc crosses the axis somewhere between x 55 and 65: 55 falls inside the ellipse,
    // 65 between the arcs.
    EXPECT_TRUE (crescent.contains (65.0f, 50.0f));  // between the two arcs
    EXPECT_FALSE (crescent.contains (55.0f, 50.0f)); // inside the ellipse
    EXPECT_FALSE (crescent.contains (45.0f, 50.0f)); // the negative x side
    EXPECT_NEAR (crescent.getBounds().getRight(), 70.0f, 0.01f);
    EXPECT_NEAR (crescent.getBounds().getX(), 50.0f, 0.01f);
    EXPECT_NEAR (crescent.getBounds().getHeight(), 40.0f, 0.01f);

    // A quarter turn about the origin (clockwise on screen) points it downwards.
    const auto turned = ZRTGraphicHelpers::createCrescent (50.0f, 50.0f, 10.0f, 20.0f, juce::MathConstants<float>::halfPi);
    EXPECT_TRUE (turned.contains (50.0f, 65.0f));
    EXPECT_FALSE (turned.contains (65.0f, 50.0f));

    // Width equal to the radius: the two arcs coincide and nothing is enclosed.
    const auto degenerate = ZRTGraphicHelpers::createCrescent (50.0f, 50.0f, 20.0f, 20.0f, 0.0f);
    EXPECT_FALSE (degenerate.contains (65.0f, 50.0f));
    EXPECT_FALSE (degenerate.contains (69.0f, 50.0f));
}

TEST (GraphicHelpers, PresetScrollBarStyleIsThinAndLight)
{
    juce::Viewport viewport;
    ZRTGraphicHelpers::setPresetScrollBarStyle (viewport);

    // The thickness is set on the viewport, while the colours are read back from its vertical bar.
    EXPECT_EQ (viewport.getScrollBarThickness(), 4);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::backgroundColourId), Colors::MONO_100);
    EXPECT_EQ (viewport.getVerticalScrollBar().findColour (juce::ScrollBar::thumbColourId), Colors::MONO_400);
}
} // namespace pellix::test

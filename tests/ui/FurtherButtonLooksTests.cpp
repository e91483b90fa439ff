// The further neumorphic, flat-icon and text looks, as drawn: a characteristic colour of each
// look at its own coordinates in a given state, the group layouts of the icon-and-text looks,
// and the edge cases each look is known for.
#include "ui/ButtonLookRig.h"

#include "ui/foundation/styles/ZRTBS_FlatSVGText.h"
#include "ui/foundation/styles/ZRTBS_FlatStroke.h"
#include "ui/foundation/styles/ZRTBS_NeumorphicV2.h"
#include "ui/foundation/styles/ZRTBS_TextOne.h"

#include <BinaryData.h>

#include <cmath>

namespace pellix::test
{
namespace
{
using namespace ZRTInterfaceDefines::Colors;

const juce::String& smallSquare()
{
    static const juce::String svg = squareIcon (4);
    return svg;
}

const juce::String& mediumSquare()
{
    static const juce::String svg = squareIcon (10);
    return svg;
}

const juce::String& largeSquare()
{
    static const juce::String svg = squareIcon (20);
    return svg;
}

void load (ZRTSvg& svg, const juce::String& text)
{
    svg.setData (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

/** The icons a look is shown with: none, or the style's first and/or second icon. */
struct Icons
{
    const juce::String* iconSvg = nullptr;
    const juce::String* secondIconSvg = nullptr;

    void applyTo (LookRig& rig) const
    {
        if (iconSvg != nullptr)
            load (rig.button.styleObject->icon, *iconSvg);
        if (secondIconSvg != nullptr)
            load (rig.button.styleObject->secondIcon, *secondIconSvg);
    }
};

/** The gradient from (0, 0) to (w, h), from (2, 2) to (w - 4, h - 4), and down the left column
    inside the one-pixel frame, as the looks name them. */
juce::Colour corners (juce::Colour a, juce::Colour b, int w, int h, juce::Point<int> p)
{
    return gradientAt (a, { 0.0f, 0.0f }, b, { (float) w, (float) h }, p.x, p.y);
}

juce::Colour diagonal (juce::Colour a, juce::Colour b, int w, int h, juce::Point<int> p)
{
    return gradientAt (a, { 2.0f, 2.0f }, b, { (float) (w - 4), (float) (h - 4) }, p.x, p.y);
}

juce::Colour innerVertical (juce::Colour a, juce::Colour b, int h, juce::Point<int> p)
{
    return gradientAt (a, { 1.0f, 1.0f }, b, { 1.0f, (float) (h - 1) }, p.x, p.y);
}

juce::Colour vertical (juce::Colour a, juce::Colour b, int w, int h, juce::Point<int> p)
{
    return gradientAt (a, { (float) (w / 2), 0.0f }, b, { (float) (w / 2), (float) h }, p.x, p.y);
}

/** The bounds of the pixels within `tolerance` of `colour`: where a text of that colour lies on
    a face of another. */
juce::Rectangle<int> boundsOfColour (const juce::Image& image, juce::Colour colour, int tolerance = 16)
{
    juce::Rectangle<int> bounds;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (pixelNear (image, x, y, colour, tolerance))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

/** The empty columns between the first mark drawn in light ink (an icon) and the next one (the
    text after it); -1 when there is no second mark. Light ink is what both icon-and-text looks
    draw their icon and text in, on a dark face or on nothing. */
int gapAfterFirstMark (const juce::Image& image)
{
    const auto columnHasInk = [&image] (int x) {
        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getAlpha() > 0x80 && pixel.getBrightness() > 0.75f)
                return true;
        }
        return false;
    };

    int x = 0;
    const auto width = image.getWidth();
    while (x < width && ! columnHasInk (x))
        ++x;
    while (x < width && columnHasInk (x))
        ++x;
    const auto markEnd = x;
    while (x < width && ! columnHasInk (x))
        ++x;
    return x < width ? x - markEnd : -1;
}

std::string describe (ZRTButtonStyle style, State state, const char* what)
{
    return "look " + std::to_string (static_cast<int> (style)) + ", " + nameOf (state) + ", " + what;
}
} // namespace

TEST (FurtherButtonLooks, EachLookShowsItsCharacteristicColourAtItsOwnCoordinates)
{
    struct Row
    {
        ZRTButtonStyle style;
        int w, h;
        Icons icons;
        State state;
        juce::Point<int> at;
        juce::Colour expected;
        int tolerance;
        const char* what;
    };

    using S = ZRTButtonStyle;
    const juce::Point<int> face (12, 15), topEdge (50, 0), centre (12, 12);
    const Icons plain {};
    const Icons medium { &mediumSquare(), nullptr };

    const std::vector<Row> rows {
        // Red text pill: red outline while hovered off, red-to-orange face while on.
        { S::NeumorphicTextRed, 100, 30, plain, State::offHover, topEdge, RED_100, 4, "outline" },
        { S::NeumorphicTextRed, 100, 30, plain, State::on, face, diagonal (RED_100, ORANGE_100, 100, 30, face), 4, "face" },
        { S::NeumorphicTextRed, 100, 30, plain, State::off, face, vertical (MONO_600, MONO_700, 100, 30, face), 4, "face" },
        // Solid-face pill with an inner disc while on.
        { S::NeumorphicTextAlt1, 100, 30, plain, State::off, { 50, 15 }, MONO_600, 2, "face" },
        { S::NeumorphicTextAlt1, 100, 30, plain, State::on, { 50, 15 }, corners (PURPS_200, PURPS_400, 100, 30, { 50, 15 }), 3, "disc" },
        { S::NeumorphicTextAlt1, 100, 30, plain, State::onHover, { 1, 15 }, MONO_000, 8, "face outside the disc" },
        // Solid face while off, purple outline when hovered.
        { S::NeumorphicTextAlt2, 100, 30, plain, State::off, face, MONO_600, 2, "face" },
        { S::NeumorphicTextAlt2, 100, 30, plain, State::offHover, topEdge, PURPS_200, 4, "outline" },
        { S::NeumorphicTextAlt2, 100, 30, plain, State::disabledOn, face, diagonal (BLUE_300, PURPS_200, 100, 30, face), 4, "face" },
        // Stored gradients, vertical after the layout.
        { S::NeumorphicV2, 100, 30, plain, State::off, face, innerVertical (MONO_600, MONO_700, 30, face), 3, "face" },
        { S::NeumorphicV2, 100, 30, plain, State::on, { 90, 10 }, innerVertical (PURPS_200, PURPS_400, 30, { 90, 10 }), 3, "face" },
        // Icon on a filled circle.
        { S::FlatSVGFill, 24, 24, medium, State::off, { 12, 3 }, MONO_800, 2, "circle" },
        { S::FlatSVGFill, 24, 24, medium, State::on, { 12, 3 }, MONO_900, 2, "circle" },
        { S::FlatSVGFill, 24, 24, medium, State::onHover, centre, PURPS_100, 2, "icon" },
        { S::FlatSVGFill, 24, 24, medium, State::off, { 0, 0 }, juce::Colours::transparentBlack, 0, "outside the circle" },
        // Icon in its own colours on a backplate that is clear at rest.
        { S::FlatSVGBackplate, 24, 24, medium, State::off, { 3, 3 }, juce::Colours::transparentBlack, 0, "plate" },
        { S::FlatSVGBackplate, 24, 24, medium, State::offHover, { 3, 3 }, MONO_800, 2, "plate" },
        { S::FlatSVGBackplate, 24, 24, medium, State::on, { 3, 3 }, MONO_500, 2, "plate" },
        { S::FlatSVGBackplate, 24, 24, medium, State::on, centre, juce::Colours::white, 2, "icon keeps its colour" },
        // Fixed palette colours.
        { S::FlatSVGPrimaryColor, 24, 24, medium, State::off, centre, PURPS_100, 2, "icon" },
        { S::FlatSVGPrimaryColor, 24, 24, medium, State::offHover, centre, PURPS_200, 2, "icon" },
        { S::FlatSVGPrimaryColor, 24, 24, medium, State::pressedOff, centre, MONO_000, 2, "icon" },
        { S::FlatSVGPrimaryColor, 24, 24, medium, State::on, centre, MONO_400, 2, "icon" },
        // One icon off, the other on (the second one is larger and reaches x = 3).
        { S::FlatDualSVG, 24, 24, Icons { &mediumSquare(), &largeSquare() }, State::off, { 3, 12 }, juce::Colours::transparentBlack, 0, "second icon hidden" },
        { S::FlatDualSVG, 24, 24, Icons { &mediumSquare(), &largeSquare() }, State::on, { 3, 12 }, MONO_400, 2, "second icon" },
        { S::FlatDualSVG, 24, 24, Icons { &mediumSquare(), &largeSquare() }, State::pressedOff, centre, PURPS_200, 2, "icon" },
        // Icon and text as a group; without text the icon sits at x0 + 5 with x0 = (24 - 16) / 2.
        { S::FlatSVGText, 24, 24, medium, State::off, { 9, 12 }, MONO_000, 2, "icon" },
        { S::FlatSVGText, 24, 24, medium, State::pressedOff, { 9, 12 }, PURPS_200, 2, "icon" },
        { S::FlatSVGText, 24, 24, medium, State::off, { 17, 12 }, juce::Colours::transparentBlack, 0, "right of the icon" },
        // Outlined rounded rectangle; off content in its own colour.
        { S::FlatStroke, 100, 30, medium, State::off, topEdge, MONO_700, 3, "stroke" },
        { S::FlatStroke, 100, 30, medium, State::offHover, topEdge, PURPS_200, 3, "stroke" },
        { S::FlatStroke, 100, 30, medium, State::onHover, topEdge, PURPS_100, 3, "stroke" },
        { S::FlatStroke, 100, 30, medium, State::off, { 50, 15 }, MONO_100, 2, "icon" },
        { S::FlatStroke, 100, 30, medium, State::pressedOff, { 50, 15 }, PURPS_100, 2, "icon" },
        // Solid-face icon pill: the disc while on, the icon turned white on the inset centre.
        { S::NeumorphicSVGAlt1, 24, 24, Icons { &smallSquare(), nullptr }, State::off, { 12, 5 }, MONO_600, 2, "face" },
        { S::NeumorphicSVGAlt1, 24, 24, Icons { &smallSquare(), nullptr }, State::on, { 12, 5 }, corners (BLUE_300, PURPS_200, 24, 24, { 12, 5 }), 3, "disc" },
        { S::NeumorphicSVGAlt1, 24, 24, Icons { &smallSquare(), nullptr }, State::onHover, { 12, 5 }, corners (PURPS_200, PURPS_400, 24, 24, { 12, 5 }), 3, "disc" },
        { S::NeumorphicSVGAlt1, 24, 24, Icons { &smallSquare(), nullptr }, State::on, centre, MONO_000, 2, "icon" },
        // Radio dot, filled while on, ring only while off.
        { S::MiniRadioWithText, 80, 20, plain, State::on, { 4, 10 }, PURPS_200, 2, "dot" },
        { S::MiniRadioWithText, 80, 20, plain, State::onHover, { 4, 10 }, PURPS_100, 2, "dot" },
        { S::MiniRadioWithText, 80, 20, plain, State::off, { 4, 10 }, juce::Colours::transparentBlack, 0, "empty ring" },
        // Check box: the 16-pixel box at (0, 4), the check mark while on.
        { S::CheckBox, 80, 24, plain, State::off, { 2, 12 }, MONO_100, 2, "box" },
        { S::CheckBox, 80, 24, plain, State::offHover, { 2, 12 }, MONO_300, 2, "box" },
        { S::CheckBox, 80, 24, plain, State::pressedOff, { 2, 12 }, MONO_300, 2, "box" },
        { S::CheckBox, 80, 24, plain, State::on, { 2, 12 }, PURPS_200, 2, "box" },
        { S::CheckBox, 80, 24, plain, State::on, { 0, 3 }, juce::Colours::transparentBlack, 0, "above the box" },
        { S::CheckBox, 80, 24, plain, State::disabledOn, { 2, 12 }, PURPS_200, 2, "box" },
    };

    for (const auto& row : rows)
    {
        LookRig rig (row.w, row.h, row.style);
        row.icons.applyTo (rig);
        const auto image = rig.render (row.state, "Look " + juce::String (static_cast<int> (row.style)));
        EXPECT_TRUE (pixelNear (image, row.at.x, row.at.y, seen (row.state, row.expected), row.tolerance))
            << describe (row.style, row.state, row.what);
    }
}

TEST (FurtherButtonLooks, TextLooksDrawTheirTextInTheStateColours)
{
    struct Row
    {
        ZRTButtonStyle style;
        State state;
        juce::Rectangle<int> area;
        juce::Colour ink;
    };

    using S = ZRTButtonStyle;
    const juce::Rectangle<int> whole (0, 0, 160, 60);

    const std::vector<Row> rows {
        { S::NeumorphicTextRed, State::on, whole, MONO_000 },
        { S::NeumorphicTextAlt1, State::off, whole, MONO_000 },
        { S::NeumorphicTextAlt2, State::off, whole, MONO_000 },
        { S::NeumorphicV2, State::off, whole, MONO_100 },
        { S::FlatStroke, State::off, whole, MONO_100 },
        { S::FlatStroke, State::on, whole, PURPS_200 },
        { S::FlatSVGText, State::onHover, whole, PURPS_200 },
        { S::TextTwo, State::off, whole, MONO_300 },
        { S::TextTwo, State::offHover, whole, MONO_500 },
        { S::TextTwo, State::on, whole, MONO_100 },
        { S::TextOneLabelled, State::on, { 80, 0, 80, 60 }, PURPS_200 },
        { S::MiniRadioWithText, State::off, { 12, 0, 148, 60 }, MONO_000 },
        { S::MiniRadioWithText, State::on, { 12, 0, 148, 60 }, PURPS_200 },
        { S::CheckBox, State::off, { 24, 0, 136, 60 }, MONO_000 },
        { S::CheckBox, State::on, { 24, 0, 136, 60 }, MONO_000 },
    };

    for (const auto& row : rows)
    {
        LookRig rig (160, 60, row.style);
        rig.button.setButtonText ("HHH");
        // Looks that draw in `font` take a large one so that whole pixels of ink are there to
        // probe; the others draw in their own faces.
        rig.button.styleObject->font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;

        const auto image = rig.render (row.state, "Text look " + juce::String (static_cast<int> (row.style)));
        EXPECT_TRUE (containsColour (image, row.area, seen (row.state, row.ink), 16)) << describe (row.style, row.state, "text");
    }
}

TEST (FurtherButtonLooks, TheLabelledTextPutsItsLabelBeforeTheTextEvenWhenTheLabelIsEmpty)
{
    LookRig rig (200, 60, ZRTButtonStyle::TextOneLabelled);
    auto& style = *rig.button.styleObject;
    style.font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;
    rig.button.setButtonText ("H");

    // The label in its own colour on the left, the text in the state colour on the right.
    style.setLabel ("A", TEAL_300);
    const auto labelled = rig.render (State::off, "TextOneLabelled");
    EXPECT_TRUE (containsColour (labelled, { 0, 0, 100, 60 }, TEAL_300, 16));
    EXPECT_FALSE (containsColour (labelled, { 100, 0, 100, 60 }, TEAL_300, 16));
    EXPECT_TRUE (containsColour (labelled, { 100, 0, 100, 60 }, MONO_100, 16));

    // Without a label, the two spaces still precede the text: it sits right of where the plain
    // text look centres it.
    style.setLabel ({}, TEAL_300);
    const auto labelledInk = inkBounds (rig.render (State::off));
    LookRig plain (200, 60, ZRTButtonStyle::TextOne);
    plain.button.styleObject->font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO;
    plain.button.setButtonText ("H");
    const auto plainInk = inkBounds (plain.render (State::off));
    ASSERT_FALSE (labelledInk.isEmpty());
    EXPECT_GE (labelledInk.getX(), plainInk.getX() + 2);
    EXPECT_EQ (labelledInk.getWidth(), plainInk.getWidth());
}

TEST (FurtherButtonLooks, TheDiscPillSetsSharpAndFlatSignsInTheNoteFaceWhenAsked)
{
    // The interface face has no glyph for the sharp sign: only the note face draws it.
    LookRig rig (100, 30, ZRTButtonStyle::NeumorphicTextAlt1);
    rig.button.setButtonText (juce::String::fromUTF8 ("F\xe2\x99\xaf"));
    const auto plain = rig.render (State::off);
    rig.button.styleObject->drawWithMusicalNotes = true;
    const auto withNotes = rig.render (State::off, "NeumorphicTextAlt1 notes");

    EXPECT_FALSE (sameImage (plain, withNotes));
    EXPECT_TRUE (containsColour (withNotes, { 0, 0, 100, 30 }, MONO_000, 16));
    EXPECT_NEAR (boundsOfColour (withNotes, MONO_000, 60).getCentreX(), 50, 3) << "centred";
}

TEST (FurtherButtonLooks, NeumorphicV2GradientsRunDiagonallyUntilTheNextLayout)
{
    constexpr int w = 100, h = 30;
    LookRig rig (w, h, ZRTButtonStyle::NeumorphicV2);
    auto& style = dynamic_cast<ZRTBS_NeumorphicV2&> (*rig.button.styleObject);

    // After a layout the on face runs down the button: the same colour at both ends of a row.
    auto image = rig.render (State::on);
    EXPECT_TRUE (pixelNear (image, 10, 10, image.getPixelAt (90, 10), 1));

    // Rebuilt without a layout it runs from (1, 1) to (w - 1, h - 1).
    style.setDarkVariation (false);
    image = rig.render (State::on);
    const juce::Point<float> from (1, 1), to (w - 1, h - 1);
    EXPECT_TRUE (pixelNear (image, 10, 10, gradientAt (PURPS_200, from, PURPS_400, to, 10, 10), 3));
    EXPECT_TRUE (pixelNear (image, 90, 10, gradientAt (PURPS_200, from, PURPS_400, to, 90, 10), 3));

    // The dark variation darkens the off face; a layout turns it vertical again.
    style.setDarkVariation (true);
    rig.button.setBounds (0, 0, w, h + 2);
    rig.button.setBounds (0, 0, w, h);
    image = rig.render (State::off);
    EXPECT_TRUE (pixelNear (image, 12, 15, innerVertical (MONO_800, MONO_900, h, { 12, 15 }), 3));
}

TEST (FurtherButtonLooks, NeumorphicV2CentresIconGapAndTextAsOneGroup)
{
    // left = w / 2 - (icon + text) / 2 - 4; the icon is centred on left + icon / 2 and the text
    // starts at left + icon + 8, rounded: the icon, the 8-pixel gap and the text share one centre.
    struct Row
    {
        int w;
        float icon, text;
        float iconCentre;
        int textX;
    };

    const std::vector<Row> rows {
        { 100, 10.0f, 40.0f, 26.0f, 39 },   // left 21
        { 100, 0.0f, 40.0f, 26.0f, 34 },    // an icon of no width still leaves the gap
        { 100, 20.0f, 0.0f, 46.0f, 64 },    // left 36
        { 31, 10.0f, 11.4f, 5.8f, 19 },     // left 0.8, text at 18.8
        { 20, 30.0f, 30.0f, -9.0f, 14 },    // wider than the button: left -24
        { 0, 0.0f, 0.0f, -4.0f, 4 },
    };

    for (const auto& row : rows)
    {
        const auto placement = ZRTBS_NeumorphicV2::placeIconAndText (row.w, row.icon, row.text);
        EXPECT_NEAR (placement.iconCentreX, row.iconCentre, 1.0e-4f) << row.w << " " << row.icon << " " << row.text;
        EXPECT_EQ (placement.textX, row.textX) << row.w << " " << row.icon << " " << row.text;
    }

    // As drawn: the icon (white, not recoloured) where the layout puts it, left of the text.
    LookRig rig (100, 30, ZRTButtonStyle::NeumorphicV2);
    load (rig.button.styleObject->icon, mediumSquare());
    rig.button.setButtonText ("HHH");
    const auto textWidth = ZRTCompat::getStringBounds (ZRTInterfaceDefines::Fonts::INTERTEXT_BASE, "HHH").getWidth();
    const auto placement = ZRTBS_NeumorphicV2::placeIconAndText (100, 10.0f, textWidth);
    const auto image = rig.render (State::off, "NeumorphicV2 icon and text");
    const auto iconX = (int) std::floor (placement.iconCentreX);
    EXPECT_TRUE (pixelNear (image, iconX, 15, juce::Colours::white, 3));
    EXPECT_FALSE (pixelNear (image, iconX - 7, 15, juce::Colours::white, 40)) << "icon is 10 wide";
    EXPECT_TRUE (containsColour (image, { placement.textX, 5, 30, 20 }, MONO_100, 16));
    EXPECT_FALSE (containsColour (image, { 0, 5, iconX - 6, 20 }, MONO_100, 16)) << "nothing left of the group";

    // An empty text centres the icon alone; no icon data centres the text.
    rig.button.setButtonText ({});
    EXPECT_TRUE (pixelNear (rig.render (State::off), 50, 15, juce::Colours::white, 3));
    LookRig textOnly (100, 30, ZRTButtonStyle::NeumorphicV2);
    textOnly.button.setButtonText ("HHH");
    const auto text = boundsOfColour (textOnly.render (State::off), MONO_100);
    EXPECT_NEAR (text.getCentreX(), 50, 2);
}

TEST (FurtherButtonLooks, FlatSVGTextPlacesIconAndTextByItsContentJustification)
{
    // total = text + icon + gap, slack = w - total; x0 = slack / 2 (centred), slack (right) or 0,
    // plus the offset; the icon is centred on x0 + icon / 2 and the text starts at x0 + gap + icon.
    struct Row
    {
        int w;
        float measuredIcon, text;
        int justification, gap, offset, iconWidth;
        float iconCentre, textX;
    };

    using J = juce::Justification;
    const std::vector<Row> rows {
        { 100, 10.0f, 40.0f, J::centred, 6, 0, -1, 27.0f, 38.0f },      // slack 44
        { 100, 10.0f, 40.0f, J::centredRight, 6, 0, -1, 49.0f, 60.0f },
        { 100, 10.0f, 40.0f, J::centredLeft, 6, 0, -1, 5.0f, 16.0f },
        { 100, 10.0f, 40.0f, J::centred, 6, 3, -1, 30.0f, 41.0f },
        { 100, 10.0f, 40.0f, J::centred, 6, 0, 20, 27.0f, 43.0f },      // the set width wins: slack 34
        { 100, 30.0f, 40.0f, J::centred, 6, 0, 4, 27.0f, 35.0f },       // even when the icon is wider
        { 10, 0.0f, 0.0f, J::centred, 0, 0, -1, 5.0f, 5.0f },
        { 0, 10.0f, 40.0f, J::centred, 6, 0, -1, -23.0f, -12.0f },      // slack -56
    };

    for (const auto& row : rows)
    {
        ZRTBS_FlatSVGText style (nullptr);
        style.contentJustification = row.justification;
        style.iconTextGap = row.gap;
        style.contentOffsetX = row.offset;
        style.iconWidth = row.iconWidth;

        const auto placement = style.placeContent (row.w, row.measuredIcon, row.text);
        EXPECT_FLOAT_EQ (placement.iconCentreX, row.iconCentre) << row.w << " " << row.justification << " " << row.iconWidth;
        EXPECT_FLOAT_EQ (placement.textX, row.textX) << row.w << " " << row.justification << " " << row.iconWidth;
    }
}

TEST (FurtherButtonLooks, IconAndTextLooksMeasureTheIconByItsOutlineNotItsViewBox)
{
    // A 10-pixel square centred in a 20-pixel-wide view box draws where the plain 10-pixel
    // square draws: both looks space the group by what the icon shows, so the margin of the view
    // box moves neither the icon nor the text.
    const juce::String marginedSquare (R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="10" viewBox="0 0 20 10" fill="none">)"
                                       R"(<rect x="5" width="10" height="10" fill="#FFFFFF"/></svg>)");
    const juce::String text ("HHH");

    for (auto style : { ZRTButtonStyle::NeumorphicV2, ZRTButtonStyle::FlatSVGText })
    {
        LookRig plain (100, 30, style), margined (100, 30, style);
        plain.setIcon (mediumSquare());
        margined.setIcon (marginedSquare);
        plain.button.setButtonText (text);
        margined.button.setButtonText (text);

        for (auto state : { State::off, State::onHover })
            EXPECT_TRUE (sameImage (plain.render (state), margined.render (state, "margined icon and text")))
                << describe (style, state, "icon in a wider view box");
    }

    // As the looks give it: the gap between the square and the text is the look's own (8 and 6
    // pixels), give or take the first glyph's side bearing and edge smoothing.
    struct Row
    {
        ZRTButtonStyle style;
        int gap;
    };

    for (const auto& row : { Row { ZRTButtonStyle::NeumorphicV2, 8 }, Row { ZRTButtonStyle::FlatSVGText, 6 } })
    {
        LookRig rig (100, 30, row.style);
        rig.setIcon (marginedSquare);
        rig.button.setButtonText (text);
        EXPECT_NEAR (gapAfterFirstMark (rig.render (State::off)), row.gap, 2) << describe (row.style, State::off, "icon to text");
    }
}

TEST (FurtherButtonLooks, AnIconThatIsSetButUnreadableIsMeasuredAsNothingAndNotDrawn)
{
    // Icon data that is not an SVG document leaves no drawable: the looks that measure their
    // icon lay out as if it had no width, draw the text, and draw no icon.
    const juce::String notAnIcon ("this is not an svg document");

    for (auto style : { ZRTButtonStyle::NeumorphicV2, ZRTButtonStyle::FlatSVGText, ZRTButtonStyle::FlatStroke })
    {
        LookRig rig (100, 30, style);
        load (rig.button.styleObject->icon, notAnIcon);
        ASSERT_NE (rig.button.styleObject->icon.sourceData, nullptr);
        ASSERT_EQ (rig.button.styleObject->icon.drawable, nullptr);
        rig.button.setButtonText ("HHH");

        for (auto state : { State::off, State::on, State::offHover })
        {
            const auto image = rig.render (state);
            EXPECT_FALSE (containsColour (image, { 0, 0, 100, 30 }, juce::Colours::white, 3)) << static_cast<int> (style);
            EXPECT_FALSE (isFullyTransparent (image)) << static_cast<int> (style);
        }
    }

    LookRig rig (100, 30, ZRTButtonStyle::NeumorphicV2);
    load (rig.button.styleObject->icon, notAnIcon);
    rig.button.setButtonText ("HHH");
    const auto textWidth = ZRTCompat::getStringBounds (ZRTInterfaceDefines::Fonts::INTERTEXT_BASE, "HHH").getWidth();
    const auto text = boundsOfColour (rig.render (State::off), MONO_100);
    EXPECT_NEAR (text.getX(), ZRTBS_NeumorphicV2::placeIconAndText (100, 0.0f, textWidth).textX, 2);
}

TEST (FurtherButtonLooks, StateMemoryAndIgnoredStates)
{
    // The icon pill's icon stays white after it was once on.
    {
        LookRig rig (24, 24, ZRTButtonStyle::NeumorphicSVGAlt1);
        load (rig.button.styleObject->icon, smallSquare());
        rig.button.styleObject->icon.setColour (TEAL_300, false);
        EXPECT_TRUE (pixelNear (rig.render (State::off), 12, 12, TEAL_300, 2)) << "off does not recolour";
        rig.render (State::on);
        EXPECT_TRUE (pixelNear (rig.render (State::off), 12, 12, MONO_000, 2)) << "still white";
    }

    // The backplate look shows the same when on and when on and hovered.
    {
        LookRig rig (24, 24, ZRTButtonStyle::FlatSVGBackplate);
        load (rig.button.styleObject->icon, mediumSquare());
        EXPECT_TRUE (sameImage (rig.render (State::on), rig.render (State::onHover)));
    }

    // The neumorphic looks ignore a press.
    for (auto style : { ZRTButtonStyle::NeumorphicTextRed, ZRTButtonStyle::NeumorphicTextAlt1, ZRTButtonStyle::NeumorphicTextAlt2,
                        ZRTButtonStyle::NeumorphicV2, ZRTButtonStyle::NeumorphicSVGAlt1 })
    {
        LookRig rig (60, 24, style);
        EXPECT_TRUE (sameImage (rig.render (State::offHover), rig.render (State::pressedOff))) << static_cast<int> (style);
    }
}

TEST (FurtherButtonLooks, FlatStrokeTreatsATextOfSpacesAsNoText)
{
    LookRig rig (100, 30, ZRTButtonStyle::FlatStroke);
    load (rig.button.styleObject->icon, mediumSquare());
    auto& style = dynamic_cast<ZRTBS_FlatStroke&> (*rig.button.styleObject);

    // With a text the icon sits at the left end, on (h / 2 + 2, h / 2).
    rig.button.setButtonText ("HHH");
    auto image = rig.render (State::off);
    EXPECT_TRUE (pixelNear (image, 17, 15, MONO_100, 2));
    EXPECT_TRUE (pixelNear (image, 21, 10, MONO_100, 2));

    // Only spaces: centred icon, no text.
    rig.button.setButtonText ("   ");
    image = rig.render (State::off);
    EXPECT_TRUE (pixelNear (image, 50, 15, MONO_100, 2));
    EXPECT_EQ (inkBounds (image.getClippedImage ({ 10, 5, 80, 20 })), juce::Rectangle<int> (35, 5, 10, 10));

    // The offset moves the icon.
    style.iconOffset = { 10.0f, 0.0f };
    EXPECT_TRUE (pixelNear (rig.render (State::off), 60, 15, MONO_100, 2));
}

TEST (FurtherButtonLooks, MarkerLooksKeepTheirBoxAndDotWhereverTheButtonIsTall)
{
    // The check box stays 16 pixels at (0, 4), the text starts at x = 24, whatever the height.
    for (int h : { 10, 24, 60 })
    {
        LookRig rig (80, h, ZRTButtonStyle::CheckBox);
        const auto image = rig.render (State::on, "CheckBox " + juce::String (h));
        const auto box = inkBounds (image);
        EXPECT_EQ (box, juce::Rectangle<int> (0, 4, 16, 16).getIntersection ({ 0, 0, 80, h })) << h;
        // The check mark is our own icon, drawn in its own colour over the box.
        if (h >= 20)
        {
            EXPECT_TRUE (containsColour (image, { 3, 9, 10, 8 }, MONO_000, 24)) << h;
        }
        rig.button.setButtonText ("HHH");
        const auto withText = rig.render (State::on);
        EXPECT_GE (inkBounds (withText.getClippedImage ({ 16, 0, 64, h })).getX() + 16, 24) << h;
    }

    // A radio button 4 pixels high puts its dot at y = -1 (half of it above the button).
    LookRig radio (40, 4, ZRTButtonStyle::MiniRadioWithText);
    const auto image = radio.render (State::on);
    EXPECT_TRUE (pixelNear (image, 4, 0, PURPS_200, 2));
    EXPECT_EQ (image.getPixelAt (4, 3).getAlpha(), 255);
}

TEST (FurtherButtonLooks, TheCheckMarkIsOurOwnIconAtItsSize)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Checkbox_Check_svg", size);
    ASSERT_NE (data, nullptr);
    const auto document = juce::parseXML (juce::String::fromUTF8 (data, size));
    ASSERT_NE (document, nullptr);
    // It fits the 16-pixel box with a margin, centred a pixel below the box's centre.
    EXPECT_EQ (document->getIntAttribute ("width"), 10);
    EXPECT_EQ (document->getIntAttribute ("height"), 8);

    LookRig rig (80, 24, ZRTButtonStyle::CheckBox);
    EXPECT_EQ (rig.button.styleObject->icon.sourceData, data);
}
} // namespace pellix::test

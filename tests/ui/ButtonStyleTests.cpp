// The six looks in use and the bypass look, as drawn: colours of face, outline and icon at the
// looks' own coordinates for each state, the text look's line rules, the issue button's corners
// and the neumorphic shadows.
#include "ui/ButtonLookRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"
#include "ui/foundation/styles/ZRTBS_TextOne.h"

#include <BinaryData.h>

namespace pellix::test
{
using namespace ZRTInterfaceDefines::Colors;

TEST (NeumorphicTextLook, FaceOutlineAndLabelFollowTheStateTable)
{
    // The size feeds the gradient endpoints below as well as the rig, so changing one means
    // changing the other.
    constexpr int w = 100, h = 30;
    LookRig rig (w, h, ZRTButtonStyle::NeumorphicText);
    rig.button.setButtonText ("Sync");

    // The diagonal runs from (2, 2) to (96, 26), the vertical from (50, 0) to (50, 30). Traced for
    // the face probe (12, 15): its centre (12.5, 15.5) projects onto the vertical axis at 15.5 ×
    // 30 / 900 ≈ 0.52, and onto the diagonal at (10.5 × 94 + 13.5 × 24) / 9412 ≈ 0.14. The edge
    // probe (50, 0) sits at 15 / 900 ≈ 0.02 on the vertical, so it is almost the first stop.
    const juce::Point<float> d1 (2, 2), d2 (w - 4, h - 4), v1 (w / 2, 0), v2 (w / 2, h);
    // The face is probed beside the centred label, the outline at the middle of the top edge.
    const juce::Point<int> face (12, 15), edge (w / 2, 0);
    // Both lambdas capture the endpoints above, so each row only names its two stops and the probe
    // point.
    const auto diagonal = [&] (juce::Colour a, juce::Colour b, juce::Point<int> p) { return gradientAt (a, d1, b, d2, p.x, p.y); };
    const auto vertical = [&] (juce::Colour a, juce::Colour b, juce::Point<int> p) { return gradientAt (a, v1, b, v2, p.x, p.y); };

    // One row gives the expected face and outline colours before the disabled dimming that `seen`
    // applies.
    struct Row
    {
        State state;
        juce::Colour face, outline;
    };

    // Pressed-on has no row here; the next test shows it draws exactly like pressed-off. The
    // pressed face runs the on gradient backwards, PURPS_200 to BLUE_300.
    const std::vector<Row> rows {
        { State::off, vertical (MONO_600, MONO_700, face), vertical (MONO_400, MONO_600, edge) },
        { State::offHover, vertical (MONO_600, MONO_700, face), PURPS_200 },
        { State::on, diagonal (BLUE_300, PURPS_200, face), diagonal (PURPS_200, PURPS_400, edge) },
        { State::onHover, diagonal (BLUE_300, PURPS_200, face), MONO_000 },
        { State::pressedOff, diagonal (PURPS_200, BLUE_300, face), PURPS_100 },
        { State::disabledOff, vertical (MONO_600, MONO_700, face), vertical (MONO_400, MONO_600, edge) },
        { State::disabledOn, diagonal (BLUE_300, PURPS_200, face), diagonal (PURPS_200, PURPS_400, edge) },
    };

    for (const auto& row : rows)
    {
        // The snapshot name only matters when snapshots are requested; the probes read the image
        // at scale 1.
        const auto image = rig.render (row.state, "NeumorphicText");
        EXPECT_TRUE (pixelNear (image, face.x, face.y, seen (row.state, row.face), 4)) << "face, " << nameOf (row.state);
        EXPECT_TRUE (pixelNear (image, edge.x, edge.y, seen (row.state, row.outline), 4)) << "outline, " << nameOf (row.state);
        // The label is antialiased, so it is enough for one pixel in x 30–70, y 5–25 to come
        // within 12 of white.
        EXPECT_TRUE (containsColour (image, { 30, 5, 40, 20 }, seen (row.state, MONO_000), 12)) << "label, " << nameOf (row.state);
    }
}

// Pixel-for-pixel equality shows the toggle state has no effect while the button is down.
TEST (NeumorphicTextLook, APressShowsThePressedFaceWhetherOnOrOff)
{
    LookRig rig (100, 30, ZRTButtonStyle::NeumorphicText);
    // rig.render sets toggle off and buttonDown; the three calls below set the same state with the
    // toggle on, without going through setState.
    auto pressedOff = rig.render (State::pressedOff);
    rig.button.setToggleState (true, juce::dontSendNotification);
    rig.button.setState (juce::Button::buttonDown);
    rig.button.repaint();
    EXPECT_TRUE (sameImage (pressedOff, renderComponent (rig.parent)));
}

// The button sits at (60, 40) inside a 200 × 120 parent, leaving margin on every side for the
// shadow to land outside it.
TEST (NeumorphicLooks, ShadowsHideWhileTheButtonOrAnAncestorIsDisabled)
{
    for (auto style : { ZRTButtonStyle::NeumorphicText, ZRTButtonStyle::NeumorphicSVG })
    {
        // Two levels of ancestry let the test disable a grandparent rather than only the direct
        // parent.
        juce::Component outer, parent;
        outer.setBounds (0, 0, 200, 120);
        outer.addAndMakeVisible (parent);
        parent.setBounds (0, 0, 200, 120);
        ZRTButton button (nullptr);
        parent.addAndMakeVisible (button);
        button.setBounds (60, 40, 60, 30);
        button.setButtonStyle (style);

        // Parent sits at outer's origin, so the button's bounds in its parent match its bounds in
        // outer's image. Clearing them leaves only what was drawn outside the button.
        const auto inkOutsideButton = [&]
        {
            auto image = renderComponent (outer);
            image.clear (button.getBounds());
            return ! isFullyTransparent (image);
        };

        EXPECT_TRUE (inkOutsideButton()) << static_cast<int> (style);
        saveSnapshotIfRequested (renderComponent (outer, 2.0f), "Neumorphic shadow " + juce::String (static_cast<int> (style)));
        // Each disable is undone before the next case, so every expectation sees exactly one
        // disabled component.
        button.setEnabled (false);
        EXPECT_FALSE (inkOutsideButton()) << static_cast<int> (style);
        button.setEnabled (true);
        EXPECT_TRUE (inkOutsideButton());
        outer.setEnabled (false);
        EXPECT_FALSE (inkOutsideButton());
        outer.setEnabled (true);
        EXPECT_TRUE (inkOutsideButton());
    }
}

// The first column is for FlatSVG, the second for FlatSVGAlt. Pressed-off and disabled-off show
// that the plain look treats a press like hover and disabled like its enabled counterpart before
// dimming.
TEST (FlatIconLooks, IconColourFollowsTheStateTable)
{
    struct Row
    {
        State state;
        juce::Colour flat, flatAlt;
    };

    // The plain look ignores a press; the alternative one shows the on-hover colour.
    const std::vector<Row> rows {
        { State::off, MONO_000, MONO_100 },           { State::offHover, MONO_300, MONO_300 },
        { State::on, MONO_400, YELLOW_100 },          { State::onHover, PURPS_200, YELLOW_200 },
        { State::pressedOff, MONO_300, YELLOW_200 },  { State::disabledOff, MONO_000, MONO_100 },
        { State::disabledOn, MONO_400, YELLOW_100 },
    };

    for (auto style : { ZRTButtonStyle::FlatSVG, ZRTButtonStyle::FlatSVGAlt })
    {
        // In a 24-pixel button, a 10-pixel square centred on 12 spans 7 to 17. Both probes, at 12
        // and 16, fall inside it, and (2, 2) falls outside.
        LookRig rig (24, 24, style);
        rig.setIcon (squareIcon (10));

        for (const auto& row : rows)
        {
            const auto expected = style == ZRTButtonStyle::FlatSVG ? row.flat : row.flatAlt;
            const auto image = rig.render (row.state, style == ZRTButtonStyle::FlatSVG ? "FlatSVG" : "FlatSVGAlt");
            EXPECT_TRUE (pixelNear (image, 12, 12, seen (row.state, expected), 3)) << nameOf (row.state);
            EXPECT_TRUE (pixelNear (image, 16, 16, seen (row.state, expected), 3)) << nameOf (row.state);
            // Zero alpha at (2, 2) shows these looks draw no face or outline around the icon.
            EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "no face: " << nameOf (row.state);
        }
    }
}

TEST (IconLooks, AnOddWidthCentresTheFlatIconOnTheHalfAndTheRoundOneOnTheInteger)
{
    // A 2 x 2 icon in a 7-pixel button: centred on 3.5 it covers 2.5 to 4.5, on 3 it covers 2 to 4.
    LookRig flat (7, 7, ZRTButtonStyle::FlatSVG);
    // The square is white, so its recoloured fill is fully opaque wherever it covers a pixel.
    flat.setIcon (squareIcon (2));
    const auto flatImage = flat.render (State::off);
    // Pixel 2 spans 2 to 3 and the icon starts at 2.5, so it is half covered, giving alpha about
    // 128. Pixel 3 is fully covered, and pixel 4 is half covered again.
    EXPECT_NEAR (flatImage.getPixelAt (2, 3).getAlpha(), 128, 8);
    EXPECT_EQ (flatImage.getPixelAt (3, 3).getAlpha(), 255);
    EXPECT_NEAR (flatImage.getPixelAt (4, 3).getAlpha(), 128, 8);

    LookRig round (7, 7, ZRTButtonStyle::NeumorphicSVG);
    round.setIcon (squareIcon (2));
    const auto roundImage = round.render (State::off);
    // Centred on 3, the icon fully covers pixel 2. Pixel 4 lies outside it and shows face or
    // outline, hence the loose tolerance of 40 in the negative check.
    EXPECT_TRUE (pixelNear (roundImage, 2, 3, MONO_000, 3));
    EXPECT_FALSE (pixelNear (roundImage, 4, 3, MONO_000, 40));
}

TEST (NeumorphicSVGLook, FaceOutlineAndIconFollowTheStateTable)
{
    constexpr int w = 24, h = 24;
    LookRig rig (w, h, ZRTButtonStyle::NeumorphicSVG);
    rig.setIcon (squareIcon (4));
    auto& colours = rig.button.styleObject->colours;
    // Four distinct colours make any state's icon colour identifiable, so picking another state's
    // colour would fail the probe.
    colours = { juce::Colour (0xff102030), juce::Colour (0xff405060), juce::Colour (0xff708090), juce::Colour (0xffa0b0c0) };

    // Traced for the face probe (7, 16): the centre (7.5, 16.5) projects at (6.5 + 15.5) × 21 /
    // 882 ≈ 0.52 along (1, 1)→(22, 22). The outline probe (12, 0) projects at (11.5 − 0.5) × 21 /
    // 882 ≈ 0.26.
    const juce::Point<float> p1 (1, 1), p2 (w - 2, h - 2);
    const auto offFace = gradientAt (MONO_700, p1, MONO_800, p2, 7, 16);
    const auto onFace = gradientAt (BLUE_300, p1, PURPS_200, p2, 7, 16);

    struct Row
    {
        State state;
        juce::Colour face, outline, icon;
    };

    const std::vector<Row> rows {
        { State::off, offFace, MONO_900, colours.off },
        { State::offHover, offFace, PURPS_200, colours.offHover },
        { State::on, onFace, gradientAt (PURPS_200, p1, PURPS_400, p2, 12, 0), colours.on },
        { State::onHover, onFace, MONO_100, colours.onHover },
        { State::pressedOff, offFace, PURPS_200, colours.offHover }, // a press changes nothing
        { State::disabledOn, onFace, gradientAt (PURPS_200, p1, PURPS_400, p2, 12, 0), colours.on },
    };

    // The look asks for the square it was laid out in, but reports that this size is not fixed.
    EXPECT_EQ (rig.button.styleObject->getButtonSize(), juce::Rectangle<int> (0, 0, 24, 24));
    EXPECT_FALSE (rig.button.styleObject->hasFixedSize());

    for (const auto& row : rows)
    {
        const auto image = rig.render (row.state, "NeumorphicSVG");
        EXPECT_TRUE (pixelNear (image, 7, 16, seen (row.state, row.face), 4)) << "face, " << nameOf (row.state);
        // The circle's top only nearly fills its pixel.
        EXPECT_TRUE (pixelNear (image, 12, 0, seen (row.state, row.outline), 12)) << "outline, " << nameOf (row.state);
        // A 4-pixel icon centred on 12 covers the probe. Pressed-off expects the off-hover icon
        // colour, like its outline.
        EXPECT_TRUE (pixelNear (image, 12, 12, seen (row.state, row.icon), 3)) << "icon, " << nameOf (row.state);
    }
}

TEST (TextOneLook, TextColourAndBackgroundFollowTheStateAndEnablement)
{
    LookRig rig (120, 60, ZRTButtonStyle::TextOne);
    // This dynamic_cast on a reference throws if setButtonStyle built any other class.
    auto& style = dynamic_cast<ZRTBS_TextOne&> (*rig.button.styleObject);
    style.font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO; // thick strokes to probe
    rig.button.setButtonText ("H");

    const std::vector<std::pair<State, juce::Colour>> rows {
        { State::off, MONO_100 }, { State::offHover, MONO_300 }, { State::on, PURPS_200 },
        { State::onHover, PURPS_100 }, { State::pressedOff, MONO_300 }, { State::disabledOn, PURPS_200 },
    };

    for (const auto& [state, colour] : rows)
    {
        const auto image = rig.render (state, "TextOne");
        // The rectangle covers x 40–80, y 10–50, around the centred glyph.
        EXPECT_TRUE (containsColour (image, { 40, 10, 40, 40 }, seen (state, colour), 4)) << nameOf (state);
        EXPECT_EQ (image.getPixelAt (2, 2).getAlpha(), 0) << "no background unless asked: " << nameOf (state);
    }

    // The background keeps its hue and takes alpha 0xBF while disabled; the text stays.
    style.drawBackground = true;
    // Text is cleared so that only the background is drawn in the probes below.
    style.backgroundColour = TEAL_300;
    rig.button.setButtonText ({});

    // This lambda paints straight through style.paint into a 120 × 60 image, not via the
    // component. Any alpha change therefore comes from the look reading the parent's enablement,
    // not from component dimming.
    const auto drawn = [&] (bool enabled)
    {
        rig.parent.setEnabled (enabled);
        return renderDrawing (120, 60, [&] (juce::Graphics& g) { style.paint (g, false, false); });
    };

    // (60, 2) is the top edge's middle, away from the rounded corners probed below.
    EXPECT_TRUE (pixelNear (drawn (true), 60, 2, TEAL_300, 2));
    EXPECT_TRUE (pixelNear (drawn (false), 60, 2, TEAL_300.withAlpha ((juce::uint8) 0xBF), 2));
    EXPECT_LT (drawn (true).getPixelAt (0, 0).getAlpha(), 255) << "rounded corners";
    // Enablement is restored so the rig is left enabled.
    rig.parent.setEnabled (true);
}

TEST (TextOneLook, LineBreaksSplitIntoHalvesAndACarriageReturnCutsALine)
{
    LookRig rig (120, 60, ZRTButtonStyle::TextOne);
    // The lambda sets the text and renders the off state, so each call replaces the previous text.
    const auto textImage = [&] (const juce::String& text)
    {
        rig.button.setButtonText (text);
        return rig.render (State::off);
    };

    // The 60-pixel height splits at 30; each line must put ink in its own half.
    const auto twoLines = textImage ("Chorus\nMode");
    EXPECT_FALSE (isFullyTransparent (twoLines.getClippedImage ({ 0, 0, 120, 30 })));
    EXPECT_FALSE (isFullyTransparent (twoLines.getClippedImage ({ 0, 30, 120, 30 })));
    saveSnapshotIfRequested (renderComponent (rig.parent, 4.0f), "TextOne two lines");

    // Only a carriage return: the part before it in the upper half, nothing below.
    const auto cutOnly = textImage ("Chorus\rMode");
    EXPECT_FALSE (isFullyTransparent (cutOnly.getClippedImage ({ 0, 0, 120, 30 })));
    EXPECT_TRUE (isFullyTransparent (cutOnly.getClippedImage ({ 0, 30, 120, 30 })));
    // A trailing newline gives an empty second line, matching the text cut at the carriage return.
    EXPECT_TRUE (sameImage (cutOnly, textImage ("Chorus\n")));

    // Each line is cut at its first carriage return.
    EXPECT_TRUE (sameImage (textImage ("Chorus\rX\nMode\rY"), textImage ("Chorus\nMode")));

    // Single lines take the inset; an inset beyond half the button leaves nothing.
    auto& style = dynamic_cast<ZRTBS_TextOne&> (*rig.button.styleObject);
    // An inset of 61 exceeds 60, half the 120-pixel width. Setting it back to zero must bring the
    // text back, which rules out the first text having failed for another reason.
    style.textInset = { 61, 0 };
    EXPECT_TRUE (isFullyTransparent (textImage ("Chorus")));
    style.textInset = { 0, 0 };
    EXPECT_FALSE (isFullyTransparent (textImage ("Chorus")));
}

TEST (TextOneLook, VerticalTextReadsUpwardsAlongTheButton)
{
    LookRig rig (24, 120, ZRTButtonStyle::TextOne);
    auto& style = dynamic_cast<ZRTBS_TextOne&> (*rig.button.styleObject);
    style.verticalText = true;
    rig.button.setButtonText ("Chorus");
    const auto upwards = rig.render (State::off, "TextOne vertical");
    // Ink more than twice as tall as it is wide shows the text runs along the 120-pixel length.
    const auto ink = inkBounds (upwards);
    EXPECT_GT (ink.getHeight(), 2 * ink.getWidth());

    EXPECT_NEAR (ink.getCentreY(), 60, 3) << "centred";

    // Turned a quarter turn counter-clockwise, the start of the text is at the bottom.
    style.justification = juce::Justification::centredLeft;
    // A top below 60 and a bottom past 114 put the text in the lower half, ending within 6 pixels
    // of the 120-pixel bottom.
    const auto fromStart = inkBounds (rig.render (State::off));
    EXPECT_GT (fromStart.getY(), 60) << "left-justified upward text starts at the bottom";
    EXPECT_GT (fromStart.getBottom(), 114);
}

TEST (IssuePanelLook, FillTextAndRoundedBottomCorners)
{
    // A 100 × 40 button gives the corner probes fixed coordinates: (0, 0), (99, 0), (0, 39) and
    // (99, 39).
    LookRig rig (100, 40, ZRTButtonStyle::ActionableIssuePanelButton);
    auto& style = dynamic_cast<ZRTBS_ActionableIssuePanelButton&> (*rig.button.styleObject);
    rig.button.setButtonText ("Close");

    const std::vector<std::pair<State, juce::Colour>> rows {
        { State::off, MONO_900 }, { State::offHover, PURPS_200 }, { State::pressedOff, PURPS_200 }, { State::disabledOff, MONO_900 },
    };

    for (const auto& [state, fill] : rows)
    {
        const auto image = rig.render (state, "IssuePanel");
        // (3, 20) is on the left edge at mid-height, clear of both the text and the bottom
        // corners.
        EXPECT_TRUE (pixelNear (image, 3, 20, seen (state, fill), 2)) << nameOf (state);
        // Text is MONO_100 while idle, enabled or not, and MONO_000 while hovered or pressed. The
        // tolerance of 24 allows for antialiasing.
        const auto text = state == State::off || state == State::disabledOff ? MONO_100 : MONO_000;
        EXPECT_TRUE (containsColour (image, { 25, 8, 50, 24 }, seen (state, text), 24)) << nameOf (state);
    }

    struct Corners
    {
        bool left, right;
    };

    // All four combinations of the two corner flags are rendered.
    for (const auto c : { Corners { false, false }, Corners { true, false }, Corners { false, true }, Corners { true, true } })
    {
        style.roundBottomLeft = c.left;
        style.roundBottomRight = c.right;
        const auto image = rig.render (State::off, juce::String ("IssuePanel corners ") + (c.left ? "L" : "") + (c.right ? "R" : ""));
        // The top corners stay near-opaque in every combination, so only the bottom corners can be
        // rounded.
        EXPECT_GE (image.getPixelAt (0, 0).getAlpha(), 250);
        EXPECT_GE (image.getPixelAt (99, 0).getAlpha(), 250);
        // Each bottom corner is fully transparent exactly when its own flag is set; the flags do
        // not affect each other.
        EXPECT_EQ (image.getPixelAt (0, 39).getAlpha() == 0, c.left);
        EXPECT_EQ (image.getPixelAt (99, 39).getAlpha() == 0, c.right);
    }
}

TEST (BypassLook, PowerIconTurnsWhenOnAndTakesTheStateColours)
{
    LookRig rig (24, 24, ZRTButtonStyle::NeumorphicText);
    // The helper replaces the text look with FlatSVG. With true as its second argument, it sets a
    // quarter-turn rotation for the on state.
    ZRTGraphicHelpers::setBypassButtonStyle (&rig.button, true, MONO_400);

    EXPECT_EQ (rig.button.buttonStyle, ZRTButtonStyle::FlatSVG);
    EXPECT_FLOAT_EQ (rig.button.iconRotationOn, juce::MathConstants<float>::halfPi);
    const auto& colours = rig.button.styleObject->colours;
    // Off states take purple shades; the on colour is the one passed in, and on-hover is its
    // lighter neighbour.
    EXPECT_EQ (colours.off, PURPS_200);
    EXPECT_EQ (colours.offHover, PURPS_100);
    EXPECT_EQ (colours.on, MONO_400);
    EXPECT_EQ (colours.onHover, MONO_300);

    // The stem of the power sign runs up from the centre while off and to the right while on.
    const juce::Point<int> stemUp (12, 8), stemRight (16, 12);

    const std::vector<std::pair<State, juce::Colour>> rows {
        { State::off, PURPS_200 }, { State::offHover, PURPS_100 }, { State::on, MONO_400 }, { State::onHover, MONO_300 },
    };

    for (const auto& [state, colour] : rows)
    {
        const auto image = rig.render (state, "Bypass");
        // The probe that shows the stem in one state is where the gap must be in the other, since
        // the quarter turn moves the stem from up to right.
        const auto isOn = state == State::on || state == State::onHover;
        const auto stem = isOn ? stemRight : stemUp;
        const auto gap = isOn ? stemUp : stemRight;
        EXPECT_TRUE (pixelNear (image, stem.x, stem.y, colour, 3)) << nameOf (state);
        EXPECT_EQ (image.getPixelAt (gap.x, gap.y).getAlpha(), 0) << nameOf (state);
    }
}

TEST (BypassLook, AgainOnTheSameButtonKeepsTheLookAndTheLoadedIcon)
{
    ZRTButton button (nullptr);
    ZRTGraphicHelpers::setBypassButtonStyle (&button, true, MONO_400);
    // Raw pointers to the look and its parsed drawable are kept to detect whether a second call
    // rebuilds them.
    auto* look = button.styleObject.get();
    const auto* drawable = look->icon.drawable.get();
    ASSERT_NE (drawable, nullptr);

    ZRTGraphicHelpers::setBypassButtonStyle (&button, true, ORANGE_200);
    EXPECT_EQ (button.styleObject.get(), look);
    EXPECT_EQ (look->icon.drawable.get(), drawable) << "the same icon data is not parsed again";
    // Only the colours change on the second call; the off colours are unchanged by the passed
    // colour.
    EXPECT_EQ (look->colours.on, ORANGE_200);
    EXPECT_EQ (look->colours.onHover, ORANGE_100);

    // The lighter neighbour keeps the colour's alpha; a first shade or a foreign colour is its own.
    struct Row
    {
        juce::Colour colour, onHover;
    };
    // The rows cover a half-alpha shade, a first shade of two families, later shades of several
    // families, and a colour outside the palette, which maps to itself.
    for (const auto& row : { Row { MONO_400.withAlpha ((juce::uint8) 0x80), MONO_300.withAlpha ((juce::uint8) 0x80) },
                             Row { MONO_000, MONO_000 }, Row { PURPS_100, PURPS_100 }, Row { YELLOW_200, YELLOW_100 },
                             Row { RED_200, RED_100 }, Row { GREEN_200, GREEN_100 }, Row { TEAL_400, TEAL_300 },
                             Row { juce::Colour (0xff123456), juce::Colour (0xff123456) } })
    {
        ZRTGraphicHelpers::setBypassButtonStyle (&button, true, row.colour);
        EXPECT_EQ (look->colours.onHover, row.onHover) << row.colour.toDisplayString (true);
    }

    ZRTGraphicHelpers::setBypassButtonStyle (&button, false, MONO_400);
    // With false, the on rotation returns to zero on the same button.
    EXPECT_FLOAT_EQ (button.iconRotationOn, 0.0f);
    ZRTGraphicHelpers::setBypassButtonStyle (nullptr, true, MONO_400); // ignored
}
} // namespace pellix::test

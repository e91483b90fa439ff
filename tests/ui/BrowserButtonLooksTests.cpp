// The browser, tab and collaboration looks as drawn: each look's face, outline or text colour at
// its own coordinates state by state, how the tab and the primary button place an icon beside
// their text, the pack card's name and shadow, and that every look survives odd sizes.
#include "ui/ButtonLookRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/styles/ZRTBS_EngineTabs.h"
#include "ui/foundation/styles/ZRTBS_KeshCollabPrimary.h"
#include "ui/foundation/styles/ZRTBS_PackBrowserRow.h"
#include "ui/foundation/styles/ZRTKeshCollabPainting.h"

namespace pellix::test
{
namespace
{
using namespace ZRTInterfaceDefines::Colors;

const juce::Colour transparent { 0x00000000 };

const std::vector<ZRTButtonStyle> browserLooks {
    ZRTButtonStyle::PresetBrowserTag, ZRTButtonStyle::PresetBrowserRow, ZRTButtonStyle::PackBrowserRow,
    ZRTButtonStyle::EngineTabs,       ZRTButtonStyle::VerticalPill,     ZRTButtonStyle::KeshCollabTab,
    ZRTButtonStyle::KeshCollabText,   ZRTButtonStyle::KeshCollabPrimary,
};

/** Text ink of `expected` in `area`: some pixel that the glyphs cover whole shows the colour and,
    for translucent text, no pixel is more opaque than it. */
::testing::AssertionResult inkOf (const juce::Image& image, juce::Rectangle<int> area, juce::Colour expected)
{
    if (! containsColour (image, area, expected, 12))
        return ::testing::AssertionFailure() << "no ink of " << expected.toDisplayString (true) << " in " << area.toString();

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (expected.getAlpha() < 255 && image.getPixelAt (x, y).getAlpha() > expected.getAlpha() + 3)
                return ::testing::AssertionFailure() << "ink at (" << x << ", " << y << ") is more opaque than "
                                                     << expected.toDisplayString (true);
    return ::testing::AssertionSuccess();
}
} // namespace

// One table per look: what a state shows at the look's own points.
TEST (BrowserLooks, FaceOutlineAndTextFollowEachLooksStateTable)
{
    struct Probe
    {
        State state;
        juce::Point<int> at;
        juce::Colour expected;
        int tolerance = 3;
    };

    struct LookCase
    {
        ZRTButtonStyle style;
        int w, h;
        juce::String text;
        std::vector<Probe> probes;
        /** Where the text is drawn and the colour of its ink, per state (checked when set). */
        juce::Rectangle<int> textArea;
        std::vector<std::pair<State, juce::Colour>> textInk;
    };

    // The row's face gradient runs from the top to the bottom edge; probed at its middle row.
    const auto rowFace = gradientAt (PURPS_200, { 0, 0 }, BLUE_300, { 0, 28 }, 0, 14);
    const auto rowHoverOutline = gradientAt (MONO_400, { 0, 0 }, MONO_600, { 0, 28 }, 0, 0);
    const auto tabFace = gradientAt (MONO_500, { 60, 0 }, MONO_700, { 60, 32 }, 60, 16);
    // The faint border lies over the half of the edge pixel that the faint fill covers.
    const auto faintEdge = juce::Colour (0x4C494949).withMultipliedAlpha (0.5f).overlaidWith (juce::Colour (0x4CACACAC));
    const auto tabOutline = gradientAt (MONO_400, { 60, 0 }, MONO_600, { 60, 32 }, 60, 0);

    const std::vector<LookCase> cases {
        // The tag: a press shows the colours of the state it leads to.
        { ZRTButtonStyle::PresetBrowserTag, 80, 24, "Tag",
          { { State::off, { 6, 12 }, MONO_200 },          { State::offHover, { 6, 12 }, MONO_400 },
            { State::on, { 6, 12 }, BLUE_300 },           { State::onHover, { 6, 12 }, PURPS_200 },
            { State::pressedOff, { 6, 12 }, PURPS_200 },  { State::pressedOn, { 6, 12 }, MONO_400 },
            { State::disabledOn, { 6, 12 }, BLUE_300 } },
          { 25, 4, 30, 16 },
          { { State::off, MONO_600 }, { State::offHover, MONO_200 }, { State::on, MONO_100 },
            { State::pressedOff, MONO_100 }, { State::pressedOn, MONO_200 } } },
        // The row: a pill only while on or hovered; the text at its fixed inset.
        { ZRTButtonStyle::PresetBrowserRow, 240, 28, "Preset",
          { { State::off, { 230, 14 }, transparent, 0 },  { State::off, { 120, 0 }, transparent, 0 },
            { State::offHover, { 230, 14 }, MONO_800 },   { State::offHover, { 120, 0 }, rowHoverOutline },
            { State::on, { 230, 14 }, rowFace },          { State::on, { 120, 0 }, PURPS_200 },
            { State::pressedOn, { 230, 14 }, rowFace },   { State::disabledOn, { 230, 14 }, rowFace } },
          { 14, 7, 200, 14 },
          { { State::off, MONO_100 }, { State::on, MONO_100 } } },
        // The pack card: the border turns 2 pixels wide and light when on.
        { ZRTButtonStyle::PackBrowserRow, 220, 42, "Pack",
          { { State::off, { 210, 21 }, MONO_900 },        { State::off, { 110, 0 }, MONO_600 },
            { State::off, { 110, 1 }, MONO_900 },         { State::offHover, { 110, 0 }, PURPS_200 },
            { State::on, { 110, 0 }, MONO_100 },          { State::on, { 110, 1 }, MONO_100 },
            { State::on, { 110, 2 }, MONO_900 },          { State::onHover, { 110, 1 }, MONO_100 },
            { State::disabledOff, { 110, 0 }, MONO_600 } },
          { 50, 13, 150, 16 },
          { { State::off, MONO_300 }, { State::offHover, MONO_100 }, { State::on, MONO_100 } } },
        // The engine tab: a gradient face only when on, an outline always.
        { ZRTButtonStyle::EngineTabs, 120, 32, "Engine",
          { { State::off, { 6, 16 }, transparent, 0 },    { State::off, { 60, 0 }, MONO_600 },
            { State::offHover, { 6, 16 }, transparent, 0 }, { State::offHover, { 60, 0 }, tabOutline },
            { State::on, { 6, 16 }, tabFace },            { State::on, { 60, 0 }, tabOutline },
            { State::pressedOff, { 60, 0 }, tabOutline } },                // a press is also a hover
          { 20, 0, 80, 32 },
          { { State::off, MONO_300 }, { State::offHover, MONO_100 }, { State::on, MONO_100 } } },
        // The vertical pill: an outline in the button colour rule, nothing inside but the text.
        { ZRTButtonStyle::VerticalPill, 24, 100, "Side",
          { { State::off, { 12, 0 }, MONO_500 },          { State::offHover, { 12, 0 }, MONO_700 },
            { State::on, { 12, 0 }, PURPS_200 },          { State::onHover, { 12, 0 }, PURPS_100 },
            { State::pressedOff, { 12, 0 }, PURPS_100 },  { State::pressedOn, { 12, 0 }, MONO_700 },
            { State::on, { 4, 8 }, transparent, 0 } },
          { 4, 20, 16, 60 },
          { { State::off, MONO_100 }, { State::on, MONO_100 } } },
        // The collaboration tab: a card while on or pressed, faint while hovered.
        { ZRTButtonStyle::KeshCollabTab, 100, 24, "Tab",
          { { State::off, { 95, 20 }, transparent, 0 },   { State::offHover, { 95, 20 }, juce::Colour (0x4C272727) },
            { State::on, { 95, 20 }, juce::Colour (0xFF272727) }, { State::onHover, { 95, 20 }, juce::Colour (0xFF646464) },
            { State::pressedOff, { 95, 20 }, juce::Colour (0xFF646464) } },
          { 9, 0, 40, 16 },
          { { State::off, juce::Colour (0x4CD9D9D9) }, { State::on, juce::Colour (0xFFD9D9D9) },
            { State::pressedOff, juce::Colour (0xFFD9D9D9) } } },
        // The collaboration text link: no background; bright when on or pressed.
        { ZRTButtonStyle::KeshCollabText, 100, 24, "LINK",
          { { State::on, { 95, 20 }, transparent, 0 } },
          { 9, 0, 40, 16 },
          { { State::off, MONO_000.withAlpha ((juce::uint8) 0x4C) }, { State::offHover, MONO_000.withAlpha ((juce::uint8) 0x80) },
            { State::on, MONO_000 }, { State::onHover, MONO_000.darker (0.4f) }, { State::pressedOff, MONO_000.darker (0.4f) } } },
        // The collaboration primary button: toggle state and press change nothing, hover fades it.
        { ZRTButtonStyle::KeshCollabPrimary, 120, 32, "Go",
          { { State::off, { 110, 28 }, juce::Colour (0xFF494949) }, { State::off, { 60, 0 }, juce::Colour (0xFFACACAC) },
            { State::on, { 110, 28 }, juce::Colour (0xFF494949) },  { State::on, { 60, 0 }, juce::Colour (0xFFACACAC) },
            { State::offHover, { 110, 28 }, juce::Colour (0x4C494949) }, { State::offHover, { 60, 0 }, faintEdge },
            { State::pressedOn, { 110, 28 }, juce::Colour (0x4C494949) },
            { State::disabledOff, { 110, 28 }, juce::Colour (0xFF494949) } },
          { 40, 4, 40, 24 },
          { { State::off, juce::Colour (0xFFD9D9D9) } } },
    };

    for (const auto& look : cases)
    {
        const auto name = "look " + juce::String (static_cast<int> (look.style));
        LookRig rig (look.w, look.h, look.style);
        rig.button.setButtonText (look.text);

        for (const auto& probe : look.probes)
        {
            const auto image = rig.render (probe.state, name);
            EXPECT_TRUE (pixelNear (image, probe.at.x, probe.at.y, seen (probe.state, probe.expected), probe.tolerance))
                << name << ", " << nameOf (probe.state) << " at " << probe.at.toString();
        }

        for (const auto& [state, ink] : look.textInk)
            EXPECT_TRUE (inkOf (rig.render (state), look.textArea, ink)) << name << " text, " << nameOf (state);
    }
}

TEST (BrowserLooks, TheRowsAndTheEngineTabLookTheSamePressedAndNot)
{
    for (auto style : { ZRTButtonStyle::PresetBrowserRow, ZRTButtonStyle::PackBrowserRow, ZRTButtonStyle::EngineTabs })
    {
        LookRig rig (200, 40, style);
        rig.button.setButtonText ("Name");
        rig.setIcon (squareIcon (8));
        EXPECT_TRUE (sameImage (rig.render (State::offHover), rig.render (State::pressedOff))) << static_cast<int> (style);
        EXPECT_TRUE (sameImage (rig.render (State::onHover), rig.render (State::pressedOn))) << static_cast<int> (style);
    }
}

TEST (BrowserLooks, TheVerticalPillsTextReadsAlongTheButton)
{
    LookRig rig (24, 120, ZRTButtonStyle::VerticalPill);
    rig.button.setButtonText ("VERTICAL");
    auto image = rig.render (State::off);
    image.clear ({ 0, 0, 24, 12 });                    // the outline's rounded ends
    image.clear ({ 0, 108, 24, 12 });
    image.clear ({ 0, 0, 2, 120 });                    // and its sides
    image.clear ({ 22, 0, 2, 120 });
    const auto ink = inkBounds (image);
    ASSERT_FALSE (ink.isEmpty());
    EXPECT_GT (ink.getHeight(), 3 * ink.getWidth());
    EXPECT_NEAR (ink.getCentreY(), 60, 3);
}

// Icon and text centred as a group: the text starts a third of its width left of the middle, the
// icon's centre 15 pixels before the text.
TEST (EngineTabsLook, IconAndTextPlacementFollowsTheMeasuredTextWidth)
{
    struct Row
    {
        int w, h;
        float textWidth, textX, iconX, iconY;
    };

    const std::vector<Row> rows {
        { 120, 32, 0.0f, 60.0f, 45.0f, 16.0f },   // no text: the icon 15 left of the middle
        { 120, 32, 30.0f, 50.0f, 35.0f, 16.0f },
        { 120, 32, 90.0f, 30.0f, 15.0f, 16.0f },
        { 121, 33, 3.0f, 59.5f, 44.5f, 16.5f },   // odd sizes use exact halves
        { 0, 0, 0.0f, 0.0f, -15.0f, 0.0f },       // an empty tab draws nothing, but lays out
        { 40, 20, 300.0f, -80.0f, -95.0f, 10.0f }, // a text wider than the tab starts left of it
    };

    for (const auto& row : rows)
    {
        const auto layout = ZRTBS_EngineTabs::layOutIconAndText (row.w, row.h, row.textWidth);
        EXPECT_FLOAT_EQ (layout.textX, row.textX) << row.w << " x " << row.h << ", " << row.textWidth;
        EXPECT_FLOAT_EQ (layout.iconCentre.x, row.iconX) << row.w << " x " << row.h << ", " << row.textWidth;
        EXPECT_FLOAT_EQ (layout.iconCentre.y, row.iconY) << row.w << " x " << row.h << ", " << row.textWidth;
    }
}

TEST (EngineTabsLook, DrawsTheIconWhereTheLayoutPutsItAndCentresTextWithoutOne)
{
    constexpr int w = 160, h = 32;
    LookRig rig (w, h, ZRTButtonStyle::EngineTabs);
    auto& style = *rig.button.styleObject;

    // Without icon data the text is centred across the whole tab.
    rig.button.setButtonText ("Engine");
    const auto textOnly = rig.render (State::on);
    // The face is opaque: find the text by its colour.
    juce::Rectangle<int> textInk;
    for (int y = 3; y < h - 3; ++y)
        for (int x = 0; x < w; ++x)
            if (pixelNear (textOnly, x, y, MONO_100, 60))
                textInk = textInk.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : textInk.getUnion ({ x, y, 1, 1 });
    ASSERT_FALSE (textInk.isEmpty());
    EXPECT_NEAR (textInk.getCentreX(), w / 2, 2);

    // With an icon, the icon (recoloured with the text) sits 15 pixels left of the text's start.
    rig.setIcon (squareIcon (8));
    for (const juce::String text : { "", "Engine", "Chorus Engine" })
    {
        rig.button.setButtonText (text);
        const auto layout = ZRTBS_EngineTabs::layOutIconAndText (w, h, ZRTBS_EngineTabs::measureTextWidth (style.font, text));
        const auto image = rig.render (State::off);
        const auto cx = juce::roundToInt (layout.iconCentre.x), cy = juce::roundToInt (layout.iconCentre.y);
        EXPECT_TRUE (pixelNear (image, cx, cy, MONO_300, 3)) << "'" << text << "'";
        EXPECT_TRUE (pixelNear (image, cx - 3, cy + 3, MONO_300, 3)) << "'" << text << "'";
        EXPECT_FALSE (pixelNear (image, cx - 6, cy, MONO_300, 40)) << "'" << text << "'";
        if (text.isEmpty())
        {
            EXPECT_EQ (cx, w / 2 - 15);
        }
    }

    EXPECT_GT (ZRTBS_EngineTabs::measureTextWidth (style.font, "Chorus Engine"), ZRTBS_EngineTabs::measureTextWidth (style.font, "Engine"));
    EXPECT_EQ (ZRTBS_EngineTabs::measureTextWidth (style.font, ""), 0.0f);
}

TEST (KeshCollabPrimaryLook, IconBesideTheTextOrAloneInTheMiddle)
{
    struct Row
    {
        int w, h;
        bool hasText;
        float x, y;
    };

    const std::vector<Row> rows {
        { 120, 32, true, 18.0f, 16.0f }, { 120, 32, false, 60.0f, 16.0f },
        { 41, 7, true, 5.5f, 3.5f },     { 41, 7, false, 20.5f, 3.5f },
    };

    for (const auto& row : rows)
        EXPECT_EQ (ZRTBS_KeshCollabPrimary::getIconCentre (row.w, row.h, row.hasText), juce::Point<float> (row.x, row.y))
            << row.w << " x " << row.h << (row.hasText ? " with text" : " alone");

    LookRig rig (120, 32, ZRTButtonStyle::KeshCollabPrimary);
    rig.setIcon (squareIcon (6));
    const auto content = juce::Colour (0xFFD9D9D9);

    // A text of spaces only counts as none: the icon in the middle and no ink beside it.
    rig.button.setButtonText ("   ");
    auto image = rig.render (State::off);
    EXPECT_TRUE (pixelNear (image, 60, 16, content));
    EXPECT_TRUE (pixelNear (image, 17, 16, juce::Colour (0xFF494949)));
    EXPECT_FALSE (inkOf (image, { 70, 8, 40, 16 }, content));

    rig.button.setButtonText ("join");
    image = rig.render (State::off);
    EXPECT_TRUE (pixelNear (image, 18, 16, content));
    EXPECT_TRUE (inkOf (image, { 40, 8, 40, 16 }, content));
}

TEST (KeshCollabLooks, TheCornerSizeIsHeldToHalfTheCard)
{
    EXPECT_FLOAT_EQ (ZRTKeshCollabPainting::cornerSizeFor (5.0f, 100, 24), 5.0f);
    EXPECT_FLOAT_EQ (ZRTKeshCollabPainting::cornerSizeFor (5.0f, 100, 6), 3.0f);
    EXPECT_FLOAT_EQ (ZRTKeshCollabPainting::cornerSizeFor (5.0f, 4, 24), 2.0f);

    // A 6-pixel card's corner pixel is cut by the 3-pixel corner and the edge between corners is not.
    for (auto style : { ZRTButtonStyle::KeshCollabTab, ZRTButtonStyle::KeshCollabPrimary })
    {
        LookRig rig (100, 6, style);
        const auto image = rig.render (State::on);
        EXPECT_LT (image.getPixelAt (0, 0).getAlpha(), 128) << static_cast<int> (style);
        EXPECT_EQ (image.getPixelAt (4, 0).getAlpha(), 255) << static_cast<int> (style);
    }
}

TEST (PackBrowserRowLook, NameIsCapitalisedWithTheMakerPrefixInCapitals)
{
    const std::vector<std::pair<juce::String, juce::String>> rows {
        { "deep space", "Deep Space" },
        { "AB - deep space", "AB - Deep Space" },
        { "zr - lfo motion", "ZR - LFO Motion" },
        { "abc - wide", "Abc - Wide" },   // not a two-letter prefix
        { "a - b", "A - B" },
        { "ab-cd", "Ab-Cd" },             // no spaced hyphen, no prefix
        { "", "" },
    };

    for (const auto& [name, shown] : rows)
        EXPECT_EQ (ZRTBS_PackBrowserRow::getDisplayName (name), shown) << "'" << name << "'";
}

TEST (PackBrowserRowLook, CastsItsShadowFromTheCardWhileEnabledAndDrawsTheIconAtItsPlace)
{
    juce::Component parent;
    parent.setBounds (0, 0, 300, 100);
    ZRTButton button (nullptr);
    parent.addAndMakeVisible (button);
    button.setBounds (40, 30, 220, 42);
    button.setButtonStyle (ZRTButtonStyle::PackBrowserRow);

    auto& shadow = *button.styleObject->ownerShadow;
    EXPECT_TRUE (shadow.isShadowActive());
    EXPECT_TRUE (shadow.isHiddenWhenDisabled());
    EXPECT_EQ (shadow.getShadowMode(), 19);

    const auto inkOutsideButton = [&]
    {
        auto image = renderComponent (parent);
        image.clear (button.getBounds());
        return ! isFullyTransparent (image);
    };
    EXPECT_TRUE (inkOutsideButton());
    button.setEnabled (false);
    EXPECT_FALSE (inkOutsideButton());
    button.setEnabled (true);

    // The pack icon keeps its own colours; its centre is (26, 21).
    const auto iconText = squareIcon (10);
    button.styleObject->icon.setData (iconText.toRawUTF8(), iconText.getNumBytesAsUTF8());
    button.repaint();
    const auto image = renderComponent (parent);
    EXPECT_TRUE (pixelNear (image, 40 + 26, 30 + 21, juce::Colours::white));
    EXPECT_TRUE (pixelNear (image, 40 + 22, 30 + 17, juce::Colours::white));
    EXPECT_TRUE (pixelNear (image, 40 + 18, 30 + 21, MONO_900));
}

TEST (BrowserLooks, ConstructorDefaultsFollowTheLooksTable)
{
    using namespace ZRTInterfaceDefines;

    struct Row
    {
        ZRTButtonStyle style;
        ZRTButtonColors colours;
        juce::Font font;
        float cornerRadius;
        bool castsShadow;
    };

    const ZRTButtonColors base { MONO_100, MONO_300, PURPS_200, PURPS_100 };
    const juce::Font plain14 { juce::FontOptions (14.0f) };
    const juce::Font mono = KeshCollab::A2RGMono12pt;

    const std::vector<Row> rows {
        { ZRTButtonStyle::PresetBrowserTag, { MONO_200, MONO_400, BLUE_300, PURPS_200 }, Fonts::INTERTEXT_SM, 0.0f, false },
        { ZRTButtonStyle::PresetBrowserRow, base, Fonts::INTERTEXT_BASE, 0.0f, false },
        { ZRTButtonStyle::PackBrowserRow, { MONO_400, MONO_200, BLUE_300, PURPS_200 }, Fonts::INTERTEXT_BASE, 0.0f, true },
        { ZRTButtonStyle::EngineTabs, base, Fonts::INTERTEXT_BASE, 0.0f, false },
        { ZRTButtonStyle::VerticalPill, { MONO_500, MONO_700, PURPS_200, PURPS_100 }, plain14, 0.0f, false },
        { ZRTButtonStyle::KeshCollabTab, base, mono, 5.0f, false },
        { ZRTButtonStyle::KeshCollabText, base, mono, 0.0f, false },
        { ZRTButtonStyle::KeshCollabPrimary, base, mono, 5.0f, false },
    };

    for (const auto& row : rows)
    {
        ZRTButton button (nullptr);
        button.setButtonStyle (row.style);
        const auto& style = *button.styleObject;
        const auto value = static_cast<int> (row.style);

        EXPECT_EQ (style.colours.off, row.colours.off) << value;
        EXPECT_EQ (style.colours.offHover, row.colours.offHover) << value;
        EXPECT_EQ (style.colours.on, row.colours.on) << value;
        EXPECT_EQ (style.colours.onHover, row.colours.onHover) << value;
        EXPECT_EQ (style.font, row.font) << value;
        EXPECT_FLOAT_EQ (style.cornerRadius, row.cornerRadius) << value;
        EXPECT_EQ (style.ownerShadow->isShadowActive(), row.castsShadow) << value;
        EXPECT_FALSE (button.styleObject->hasFixedSize()) << value;
        EXPECT_TRUE (button.getClickingTogglesState()) << value;
    }
}

// Odd sizes, with and without icon data, in every state: the looks paint without a fault (run
// this under the address and undefined-behaviour sanitizers).
TEST (BrowserLooks, EveryLookPaintsAtOddSizesWithAndWithoutAnIcon)
{
    const std::vector<juce::Point<int>> sizes { { 0, 24 }, { 24, 0 }, { 0, 0 }, { 1, 1 }, { 4, 4 }, { 160, 40 } };
    const std::vector<State> states { State::off, State::offHover, State::on, State::onHover,
                                      State::pressedOff, State::pressedOn, State::disabledOff, State::disabledOn };

    for (auto style : browserLooks)
        for (auto size : sizes)
            for (bool withIcon : { false, true })
            {
                LookRig rig (size.x, size.y, style);
                rig.button.setButtonText (withIcon ? "Name" : "");
                if (withIcon)
                    rig.setIcon (squareIcon (12));

                for (auto state : states)
                {
                    const auto image = rig.render (state);
                    EXPECT_TRUE (image.isValid()) << static_cast<int> (style) << " " << size.toString() << " " << nameOf (state);
                }
            }
}
} // namespace pellix::test

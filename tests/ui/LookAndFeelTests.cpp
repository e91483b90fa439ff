// The editor's look-and-feel: menu item layout and colours, ideal item sizes, section headers,
// tooltip placement and drawing, scrollbars, typeface mapping, combo-box menu options and the
// process-wide typeface cache.
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/TemporaryFolder.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/ZRTLookAndFeel.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

// Used both as the background each item is drawn on and as the colour expected where no highlight
// pill is drawn.
const juce::Colour menuBackground { Colors::MONO_700 };

/** One popup-menu item drawn over the menu's dark background. */
juce::Image drawMenuItem (ZRTLookAndFeel& lookAndFeel, bool isActive, bool isHighlighted, bool isTicked,
                          const juce::Colour* textColour = nullptr, const juce::String& text = "Item")
{
    return renderDrawing (
        200, 25,
        [&] (juce::Graphics& g) {
            // Not a separator, no sub-menu, no shortcut text and no icon; only the state flags and
            // the text colour vary between calls.
            lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 25 }, false, isActive, isHighlighted, isTicked, false, text, {},
                                           nullptr, textColour);
        },
        menuBackground);
}

/** True when some pixel of the image is near `colour` in every channel. */
bool containsColourNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            // Only red, green and blue are compared; the alpha of the pixel is ignored.
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                return true;
        }
    return false;
}
} // namespace

TEST (LookAndFeel, ConstructorSetsTheMenuAndScrollbarColours)
{
    ZRTLookAndFeel lookAndFeel;
    // A look built with no arguments is linked to no processor.
    EXPECT_EQ (lookAndFeel.processorInterface, nullptr);
    // The menu window itself is transparent, so only the rounded backplate drawn by the look
    // shows.
    EXPECT_EQ (lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), juce::Colours::transparentWhite);
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::thumbColourId), Colors::PURPS_200);
    EXPECT_EQ (lookAndFeel.findColour (juce::ScrollBar::backgroundColourId), Colors::MONO_000);
    EXPECT_EQ (lookAndFeel.getDefaultScrollbarWidth(), 6);
}

TEST (LookAndFeel, MenuItemLayoutOfATwoHundredByTwentyFiveItem)
{
    ZRTLookAndFeel lookAndFeel;
    const auto font = lookAndFeel.getPopupMenuFont();
    ASSERT_FLOAT_EQ (font.getHeight(), 17.0f);

    // Content is the item inset 10 at the sides and 1 at top and bottom: (10, 1, 180, 23). The
    // text column starts after the 18-wide icon column at 33 and stops 8 short of the content's
    // right edge at 190, which gives 149.
    const auto plain = ZRTLookAndFeel::layoutPopupMenuItem ({ 0, 0, 200, 25 }, font, false, false);
    EXPECT_EQ (plain.content, juce::Rectangle<int> (10, 1, 180, 23));
    // The largest font allowed is the content height over 1.3: 23 / 1.3, about 17.7.
    EXPECT_NEAR (plain.maxFontHeight, 23.0f / 1.3f, 1.0e-4f);
    EXPECT_EQ (plain.icon, juce::Rectangle<int> (15, 1, 18, 23));
    EXPECT_EQ (plain.tick, juce::Rectangle<int> (21, 5, 6, 15));
    EXPECT_EQ (plain.text, juce::Rectangle<int> (33, 1, 149, 23));
    EXPECT_TRUE (plain.arrow.isEmpty());

    // An icon takes half a font height of spacing after its column.
    const auto withIcon = ZRTLookAndFeel::layoutPopupMenuItem ({ 0, 0, 200, 25 }, font, true, false);
    // With an icon the text starts 9 pixels later, about half of the 17-pixel font, and loses the
    // same 9 of its width.
    EXPECT_EQ (withIcon.text, juce::Rectangle<int> (42, 1, 140, 23));

    // A sub-menu chevron takes 0.6 of the font's ascent at the right, then 3 pixels of gap.
    const auto withSubMenu = ZRTLookAndFeel::layoutPopupMenuItem ({ 0, 0, 200, 25 }, font, false, true);
    const auto arrowWidth = (int) (0.6f * font.getAscent());
    // The chevron ends at x 185, 5 inside the content, and the text then stops 3 pixels before it.
    EXPECT_EQ (withSubMenu.arrow, juce::Rectangle<int> (185 - arrowWidth, 1, arrowWidth, 23));
    EXPECT_EQ (withSubMenu.text, juce::Rectangle<int> (33, 1, 149 - arrowWidth, 23));

    // A tiny item never gets negative sizes.
    const auto tiny = ZRTLookAndFeel::layoutPopupMenuItem ({ 0, 0, 6, 4 }, font, true, true);
    // A 6 x 4 item is smaller than the insets, yet no width comes out negative.
    EXPECT_GE (tiny.text.getWidth(), 0);
    EXPECT_GE (tiny.tick.getWidth(), 0);
}

TEST (LookAndFeel, MenuItemColoursByState)
{
    ZRTLookAndFeel lookAndFeel;
    const juce::Point<int> pillPoint { 170, 12 }; // inside the content, right of the short text
    // The tick area of the layout above is (21, 5, 6, 15), whose centre is (24, 13).
    const juce::Point<int> dotCentre { 24, 13 };  // centre of the tick area (21, 5, 6, 15)

    struct Case
    {
        const char* name;
        bool active, highlighted, ticked;
        juce::Colour itemColour;
        bool showsPill;
    };
    // Only an item that is both active and highlighted gets the pill, and its item colour becomes
    // MONO_400. A ticked item without a highlight is MONO_000 even when inactive.
    const Case cases[] = {
        { "plain", true, false, false, Colors::MONO_100, false },
        { "inactive", false, false, false, Colors::MONO_300, false },
        { "highlighted", true, true, false, Colors::MONO_400, true },
        { "highlighted inactive", false, true, false, Colors::MONO_300, false },
        { "ticked", true, false, true, Colors::MONO_000, false },
        { "ticked inactive", false, false, true, Colors::MONO_000, false },
        { "ticked highlighted", true, true, true, Colors::MONO_400, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ZRTLookAndFeel::getPopupMenuItemColour (c.active, c.highlighted, c.ticked, false), c.itemColour);

        const auto image = drawMenuItem (lookAndFeel, c.active, c.highlighted, c.ticked);
        // Where no pill is drawn, the probe sees the menu background showing through.
        EXPECT_TRUE (pixelNear (image, pillPoint.x, pillPoint.y, c.showsPill ? Colors::MONO_000 : menuBackground));

        if (c.ticked)
            EXPECT_TRUE (pixelNear (image, dotCentre.x, dotCentre.y, c.itemColour));
        else
            EXPECT_TRUE (pixelNear (image, dotCentre.x, dotCentre.y, c.showsPill ? Colors::MONO_000 : menuBackground));

        // The text is drawn in the item colour.
        EXPECT_TRUE (containsColourNear (drawMenuItem (lookAndFeel, c.active, c.highlighted, c.ticked, nullptr, "MMMMMMMM"),
                                         c.itemColour, 24));
    }

    // A ticked item with an icon shows the icon, no dot, and keeps its normal colour.
    EXPECT_EQ (ZRTLookAndFeel::getPopupMenuItemColour (true, false, true, true), Colors::MONO_100);

    // A colour the menu gives an item is ignored.
    const auto red = juce::Colours::red;
    // Even with a red text colour passed in, no pixel of the eight M's comes within 60 of red.
    const auto withOwnColour = drawMenuItem (lookAndFeel, true, false, false, &red, "MMMMMMMM");
    EXPECT_FALSE (containsColourNear (withOwnColour, red, 60));
}

TEST (LookAndFeel, SeparatorFadesInFromBothEnds)
{
    ZRTLookAndFeel lookAndFeel;
    const auto image = renderDrawing (200, 25, [&] (juce::Graphics& g) {
        // Every flag is set as well as the separator flag, so a separator must ignore all of them
        // and its text too.
        lookAndFeel.drawPopupMenuItem (g, { 0, 0, 200, 25 }, true, true, true, true, true, "ignored", {}, nullptr, nullptr);
    });

    // Content (10, 1, 180, 23): the line sits at y = 1 + 23 / 2 = 12.
    const auto middle = image.getPixelAt (100, 12);
    // The middle of the line is solidly drawn in MONO_400, with only the alpha compared loosely.
    EXPECT_GT (middle.getAlpha(), 100);
    EXPECT_TRUE (pixelNear (image, 100, 12, Colors::MONO_400.withAlpha (middle.getAlpha()), 6));
    // One pixel inside the content's left edge the line has hardly faded in.
    EXPECT_LT (image.getPixelAt (11, 12).getAlpha(), 40);
    // Row 4 stays empty even though the highlight flag was set.
    EXPECT_TRUE (pixelNear (image, 100, 4, juce::Colours::transparentBlack, 0)) << "no highlight for a separator";
}

TEST (LookAndFeel, IdealItemSizesOfItemsHeadersAndSeparators)
{
    ZRTLookAndFeel lookAndFeel;
    const auto font = lookAndFeel.getPopupMenuFont();
    // Rounds the measured width up to whole pixels, as the expected sizes do.
    const auto widthOf = [] (const juce::Font& f, const juce::String& s) { return (int) std::ceil (f.getStringWidthFloat (s)); };

    struct Case
    {
        juce::String text;
        bool separator;
        int standardHeight;
        int width, height;
    };
    // A standard item height of 21 shrinks the font to 21 / 1.3.
    const auto smaller = font.withHeight (21.0f / 1.3f);
    // A plain item is its text width plus 50 and 25 tall. Only the upper-case marker is sized as a
    // header (the name after it plus 42, 21 tall); the lower-case marker counts as a plain item
    // here, though getSectionHeaderText accepts it. A standard height of 21 gives plus 48 and 24
    // tall. Separators are 2 tall with a standard height of 25 and 10 tall without one.
    const Case cases[] = {
        { "Load preset", false, 0, widthOf (font, "Load preset") + 50, 25 },
        { "HEADER_Presets", false, 0, widthOf (font, "Presets") + 42, 21 },
        { "header_Presets", false, 0, widthOf (font, "header_Presets") + 50, 25 },
        { "Presets", false, 0, widthOf (font, "Presets") + 50, 25 },
        { "Load preset", false, 21, widthOf (smaller, "Load preset") + 48, 24 },
        { "", true, 25, 50, 2 },
        { "", true, 0, 50, 10 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text + (c.separator ? " (separator)" : "") + " standard " + juce::String (c.standardHeight));
        // Starting at -1 shows any output the call leaves unset.
        int width = -1, height = -1;
        lookAndFeel.getIdealPopupMenuItemSize (c.text, c.separator, c.standardHeight, width, height);
        EXPECT_EQ (width, c.width);
        EXPECT_EQ (height, c.height);
    }
}

TEST (LookAndFeel, SectionHeaderShowsOnlyTheTextAfterItsMarker)
{
    ZRTLookAndFeel lookAndFeel;
    EXPECT_EQ (ZRTLookAndFeel::getSectionHeaderText ("HEADER_Presets"), "Presets");
    // The marker is matched regardless of case; text without it yields an empty header.
    EXPECT_EQ (ZRTLookAndFeel::getSectionHeaderText ("header_Presets"), "Presets");
    EXPECT_EQ (ZRTLookAndFeel::getSectionHeaderText ("Presets"), "");

    const auto draw = [&] (const juce::String& title) {
        return renderDrawing (200, 21, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 0, 200, 21 }, title); });
    };

    const auto header = draw ("HEADER_Presets");
    EXPECT_FALSE (isFullyTransparent (header));
    // The first 28 columns stay empty: the header text is indented by 28 pixels.
    EXPECT_TRUE (isFullyTransparent (header.getClippedImage ({ 0, 0, 28, 21 }))) << "indented 28 pixels";
    EXPECT_TRUE (containsColourNear (header, Colors::MONO_000, 30));

    // Without the marker the header draws nothing at all, with no backplate either.
    EXPECT_TRUE (isFullyTransparent (draw ("Presets"))) << "a title without the marker shows nothing";
}

TEST (LookAndFeel, MenuBackgroundIsARoundedGradientBackplate)
{
    ZRTLookAndFeel lookAndFeel;
    const auto image = renderDrawing (160, 100, [&] (juce::Graphics& g) { lookAndFeel.drawPopupMenuBackground (g, 160, 100); });
    saveSnapshotIfRequested (image, "menu-background");

    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0)) << "rounded corner";
    EXPECT_TRUE (pixelNear (image, 80, 3, Colors::MONO_500, 6));
    EXPECT_TRUE (pixelNear (image, 80, 96, Colors::MONO_700, 6));
    // Halfway down the left edge the rim is halfway between its top colour MONO_400 and its bottom
    // colour MONO_600.
    EXPECT_TRUE (pixelNear (image, 0, 50, Colors::MONO_400.interpolatedWith (Colors::MONO_600, 0.5f), 8)) << "outline";
}

TEST (LookAndFeel, AMenuLooksFinished)
{
    // A whole menu as it would appear: backplate, header, items in every state, a separator.
    ZRTLookAndFeel lookAndFeel;
    // Only whether anything was drawn is asserted; the snapshot is there to be looked at.
    const auto image = renderDrawing (200, 190, [&] (juce::Graphics& g) {
        lookAndFeel.drawPopupMenuBackground (g, 200, 190);
        lookAndFeel.drawPopupMenuSectionHeader (g, { 0, 6, 200, 21 }, "HEADER_Presets");
        lookAndFeel.drawPopupMenuItem (g, { 0, 27, 200, 25 }, false, true, false, true, false, "Warm Chorus C" + juce::String (juce::CharPointer_UTF8 ("\xe2\x99\xaf")), "Ctrl+1", nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 52, 200, 25 }, false, true, true, false, false, "Wide Ensemble", {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 77, 200, 25 }, false, true, false, false, true, "More presets", {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 102, 200, 10 }, true, true, false, false, false, {}, {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 112, 200, 25 }, false, false, false, false, false, "Save (read-only)", {}, nullptr, nullptr);
        lookAndFeel.drawPopupMenuItem (g, { 0, 137, 200, 25 }, false, true, false, false, false, "Rename", {}, nullptr, nullptr);
    });
    saveSnapshotIfRequested (image, "menu");
    EXPECT_FALSE (isFullyTransparent (image));
}

TEST (LookAndFeel, TooltipBoundsTable)
{
    struct Case
    {
        const char* name;
        float textWidth, textHeight;
        juce::Point<int> mouse;
        juce::Rectangle<int> parent;
        juce::Rectangle<int> expected;
    };
    // The padding adds 23 to the width and 15 to the height. Each axis is placed on its own: left
    // of the centre the tooltip starts 24 to the right of the mouse, otherwise it ends 12 to its
    // left; above the centre it starts 6 below, otherwise it ends 6 above. For example (700, 500)
    // gives x 700 - 123 - 12 = 565 and y 500 - 45 - 6 = 449. The result is then clamped into the
    // parent, as in the wide-text and tall cases.
    const Case cases[] = {
        { "mouse right of and below the centre", 100, 30, { 700, 500 }, { 0, 0, 800, 600 }, { 565, 449, 123, 45 } },
        { "mouse left of and above the centre", 100, 30, { 100, 100 }, { 0, 0, 800, 600 }, { 124, 106, 123, 45 } },
        { "text wider than the screen", 900, 30, { 100, 100 }, { 0, 0, 800, 600 }, { 0, 106, 800, 45 } },
        { "second wide screen right of the first", 340, 60, { 4300, 100 }, { 1920, 0, 2560, 1080 }, { 3925, 106, 363, 75 } },
        { "taller than the space above the mouse", 100, 400, { 10, 320 }, { 0, 0, 800, 600 }, { 34, 0, 123, 415 } },
        { "empty text", 0, 0, { 100, 100 }, { 0, 0, 800, 600 }, { 124, 106, 23, 15 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (ZRTLookAndFeel::placeTooltip (c.textWidth, c.textHeight, c.mouse, c.parent), c.expected);
    }

    ZRTLookAndFeel lookAndFeel;
    // Empty text through the real bounds method gives the bare 23 x 15 padding, the same as the
    // table's last case.
    EXPECT_EQ (lookAndFeel.getTooltipBounds ({}, { 100, 100 }, { 0, 0, 800, 600 }).getWidth(), 23);
    EXPECT_EQ (lookAndFeel.getTooltipBounds ({}, { 100, 100 }, { 0, 0, 800, 600 }).getHeight(), 15);

    // Real texts wrap at 350 pixels, so a tooltip is never wider than 373.
    const juce::String longText = "Sets how far the voices drift apart in time. Higher values give a wider, "
                                  "more detuned chorus; lower values keep the voices close together.";
    const auto bounds = lookAndFeel.getTooltipBounds (longText, { 100, 100 }, { 0, 0, 1920, 1080 });
    // 373 is the 350-pixel wrap width plus the 23 of padding.
    EXPECT_LE (bounds.getWidth(), 373);
    // Taller than the padding plus one line of about 24 pixels, so the text was wrapped.
    EXPECT_GT (bounds.getHeight(), 15 + 24) << "wrapped onto several lines";
}

TEST (LookAndFeel, TooltipIsAGradientCardWithTheTextAtItsMargin)
{
    ZRTLookAndFeel lookAndFeel;
    const juce::String text = "Width\n\n" + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2")) + " Spreads the voices across the stereo field.";
    const auto bounds = lookAndFeel.getTooltipBounds (text, { 100, 100 }, { 0, 0, 800, 600 });
    const auto image = renderDrawing (bounds.getWidth(), bounds.getHeight(), [&] (juce::Graphics& g) {
        lookAndFeel.drawTooltip (g, text, bounds.getWidth(), bounds.getHeight());
    });
    saveSnapshotIfRequested (image, "tooltip");

    const auto w = image.getWidth();
    const auto h = image.getHeight();
    // Near the right edge the card runs from MONO_600 at the top to MONO_700 at the bottom.
    EXPECT_TRUE (pixelNear (image, w - 4, 2, Colors::MONO_600, 6));
    EXPECT_TRUE (pixelNear (image, w - 4, h - 2, Colors::MONO_700, 6));
    EXPECT_TRUE (pixelNear (image, 0, 1, Colors::MONO_400, 6)) << "outline";

    // Margins: nothing but the card left of x = 12 and above y = 7; text right after.
    for (int x = 2; x < 11; ++x)
        EXPECT_FALSE (containsColourNear (image.getClippedImage ({ x, 2, 1, h - 4 }), Colors::MONO_100, 40)) << x;
    // Text-coloured pixels start in the area right after the 12 by 7 margin.
    EXPECT_TRUE (containsColourNear (image.getClippedImage ({ 12, 7, 12, 14 }), Colors::MONO_100, 60));
}

TEST (LookAndFeel, ScrollbarThumbBrightensOnlyWhileHovered)
{
    ZRTLookAndFeel lookAndFeel;
    // A vertical bar, so the thumb runs along y.
    juce::ScrollBar scrollbar (true);
    scrollbar.setLookAndFeel (&lookAndFeel);

    const auto draw = [&] (bool over, bool down) {
        return renderDrawing (6, 100, [&] (juce::Graphics& g) {
            // The thumb starts at 10 and is 40 long, so y 30 lies on it and y 80 on the track.
            lookAndFeel.drawScrollbar (g, scrollbar, 0, 0, 6, 100, true, 10, 40, over, down);
        });
    };

    const juce::Colour hovered { (juce::uint8) 163, (juce::uint8) 148, (juce::uint8) 255 };
    // The hover colour is PURPS_200 brightened by 0.25.
    EXPECT_EQ (Colors::PURPS_200.brighter (0.25f), hovered);

    EXPECT_TRUE (pixelNear (draw (false, false), 3, 30, Colors::PURPS_200, 1));
    EXPECT_TRUE (pixelNear (draw (true, false), 3, 30, hovered, 1));
    EXPECT_TRUE (pixelNear (draw (true, true), 3, 30, hovered, 1));
    EXPECT_TRUE (pixelNear (draw (false, true), 3, 30, Colors::PURPS_200, 1)) << "pressing changes nothing";
    EXPECT_TRUE (pixelNear (draw (false, false), 3, 80, Colors::MONO_000, 1)) << "track";
    // Column 0 of row 0 is nearly clear, so the ends of the pill are rounded.
    EXPECT_LT (draw (false, false).getPixelAt (0, 0).getAlpha(), 40) << "pill ends";

    // A viewport in the preset scrollbar style draws with its own colours through the same steps.
    juce::Viewport viewport;
    viewport.setLookAndFeel (&lookAndFeel);
    ZRTGraphicHelpers::setPresetScrollBarStyle (viewport);
    auto& presetBar = viewport.getVerticalScrollBar();
    const auto preset = renderDrawing (4, 100, [&] (juce::Graphics& g) {
        lookAndFeel.drawScrollbar (g, presetBar, 0, 0, 4, 100, true, 10, 40, false, false);
    });
    // The preset style's thumb and track colours, set on the bar, win over the look's own.
    EXPECT_TRUE (pixelNear (preset, 2, 30, Colors::MONO_400, 1));
    EXPECT_TRUE (pixelNear (preset, 2, 80, Colors::MONO_100, 1));

    // The look is declared first and so is destroyed last; detaching it here leaves no component
    // pointing at it when it goes.
    viewport.setLookAndFeel (nullptr);
    scrollbar.setLookAndFeel (nullptr);
}

TEST (LookAndFeel, TypefaceMappingTable)
{
    ZRTLookAndFeel lookAndFeel;
    const juce::Typeface::Ptr inter = ZRTInterfaceDefines::Fonts::INTER_SEMIBOLD.get();

    struct Case
    {
        const char* family;
        const char* style;
        bool mapsToInter;
    };
    // Only the family "Inter" spelt exactly so maps, and only in SemiBold, Medium or Regular;
    // Bold, a lower-case family and other families do not.
    const Case cases[] = {
        { "Inter", "SemiBold", true }, { "Inter", "Medium", true },   { "Inter", "Regular", true },
        { "Inter", "Bold", false },    { "inter", "SemiBold", false }, { "Sans", "Regular", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.family) + " " + c.style);
        const juce::Font font (c.family, c.style, 12.0f);
        const auto resolved = lookAndFeel.getTypefaceForFont (font);
        // Compares the typeface objects themselves, not their names.
        EXPECT_EQ (resolved.get() == inter.get(), c.mapsToInter);
    }
}

TEST (LookAndFeel, ComboBoxMenusAreAtLeastOneAndAFifthTheBoxWidth)
{
    ZRTLookAndFeel lookAndFeel;
    juce::Label label;

    // The minimum is 1.2 times the box width, rounded down: 233 x 1.2 = 279.6 gives 279.
    for (const auto& [boxWidth, minimum] : { std::pair { 100, 120 }, std::pair { 233, 279 } })
    {
        juce::ComboBox box;
        box.addItem ("One", 1);
        // An id of 7 rather than 2 shows that the options carry the selected item's id, not its
        // index.
        box.addItem ("Two", 7);
        box.setSelectedId (7, juce::dontSendNotification);
        box.setSize (boxWidth, 20);

        const auto options = lookAndFeel.getOptionsForComboBoxPopupMenu (box, label);
        EXPECT_EQ (options.getMinimumWidth(), minimum);
        EXPECT_EQ (options.getTargetComponent(), &box);
        EXPECT_EQ (options.getItemThatMustBeVisible(), 7);
        EXPECT_EQ (options.getMaximumNumColumns(), 1);
        // Each item in the combo-box menu is 21 tall, the height that sizes the smaller items in
        // the ideal-size table above.
        EXPECT_EQ (options.getStandardItemHeight(), 21);
        EXPECT_FLOAT_EQ (lookAndFeel.getComboBoxFont (box).getHeight(), ZRTInterfaceDefines::Fonts::INTERTEXT_SM->getHeight());
    }
}

TEST (LookAndFeel, TickShapeIsACircleOfTheGivenHeight)
{
    ZRTLookAndFeel lookAndFeel;
    EXPECT_EQ (lookAndFeel.getTickShape (6.0f).getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 6.0f, 6.0f));
    // A height of 0 falls back to a 10-pixel circle.
    EXPECT_EQ (lookAndFeel.getTickShape (0.0f).getBounds(), juce::Rectangle<float> (0.0f, 0.0f, 10.0f, 10.0f));
}

TEST (LookAndFeel, TypefaceCachesAreClearedOncePerProcessNotPerInstance)
{
    ZRTLookAndFeel first; // whatever cleared the caches, it has happened by now
    // Once any look has been built, further calls report that the caches have already been
    // cleared.
    EXPECT_FALSE (ZRTLookAndFeel::clearTypefaceCachesOnce());

    // Another instance must not throw away the faces every other editor resolved meanwhile.
    const juce::Font font ("Sans", "Regular", 13.0f);
    const juce::Typeface::Ptr before = juce::Font (font).getTypefacePtr();
    ZRTLookAndFeel second;
    const juce::Typeface::Ptr after = juce::Font (font).getTypefacePtr();
    // Building a second look leaves the face already resolved for the font in place.
    EXPECT_EQ (before.get(), after.get());
}

TEST (LookAndFeel, TextEditorsArePillsWithoutOutline)
{
    ZRTLookAndFeel lookAndFeel;
    juce::TextEditor editor;
    const auto image = renderDrawing (80, 20, [&] (juce::Graphics& g) {
        lookAndFeel.fillTextEditorBackground (g, 80, 20, editor);
        lookAndFeel.drawTextEditorOutline (g, 80, 20, editor);
        lookAndFeel.drawCornerResizer (g, 80, 20, true, true);
    });
    // The editor fill is MONO_000 in the middle, and the outline and corner resizer add nothing
    // around it.
    EXPECT_TRUE (pixelNear (image, 40, 10, Colors::MONO_000, 1));
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0));

    std::unique_ptr<juce::CaretComponent> caret (lookAndFeel.createCaretComponent (&editor));
    // This look's caret is MONO_300, where the label's own look gives MONO_200.
    EXPECT_EQ (caret->findColour (juce::CaretComponent::caretColourId), Colors::MONO_300);
}
} // namespace pellix::test

namespace pellix::test
{
namespace
{
/** WCAG 2 relative luminance of an sRGB colour. */
double relativeLuminance (juce::Colour colour)
{
    const auto linear = [] (juce::uint8 channel) {
        const auto c = channel / 255.0;
        // Undoes the sRGB curve for one channel: 0 stays 0 and 255 gives 1, so white has a
        // luminance of 1 and black of 0.
        return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
}

double contrastRatio (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // The lighter luminance always goes on top, so the order of the arguments does not matter:
    // white on black gives 1.05 / 0.05 = 21.
    return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
}

/** How well text drawn in `area` of `image` reads: the contrast between the area's most common
    colour (what the text is drawn on) and its pixel that stands out most from it (the ink at a
    glyph's core). Text the same colour as its background gives about 1. */
double textContrastIn (const juce::Image& image, juce::Rectangle<int> area)
{
    // The area is clipped to the image first, so no read falls outside it.
    area = area.getIntersection (image.getBounds());
    std::map<juce::uint32, int> counts;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            ++counts[image.getPixelAt (x, y).withAlpha (1.0f).getARGB()];

    // An area with no pixels gives 0, which fails any contrast threshold.
    if (counts.empty())
        return 0.0;

    // On a tie for the most common colour, the first in key order wins.
    const auto background = juce::Colour (std::max_element (counts.begin(), counts.end(), [] (auto& a, auto& b) {
                                               return a.second < b.second;
                                           })->first);
    // Starting at 1, the ratio of the background with itself, keeps the result at least 1 when the
    // area holds one colour only.
    double best = 1.0;
    for (const auto& [argb, count] : counts)
        best = juce::jmax (best, contrastRatio (background, juce::Colour (argb)));
    return best;
}

/** Sets the look-and-feel as the process default, as the editor does, for the test's length. */
struct ScopedDefaultLook
{
    ZRTLookAndFeel look;
    // The member is built before this body runs, so the default is never set to an unfinished
    // look; the destructor body likewise clears the default before the member is destroyed.
    ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
};

// Depth first, in child order; the first text editor found is returned.
juce::TextEditor* findTextEditor (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
            return editor;
        if (auto* found = findTextEditor (*child))
            return found;
    }
    return nullptr;
}

/** One row of the save dialog's file list, on the list's background. */
std::pair<juce::Image, juce::Rectangle<int>> drawFileRow (bool selected)
{
    juce::TimeSliceThread thread ("file list");
    juce::DirectoryContentsList contents (nullptr, thread);
    // The list needs a contents list and a thread even though it shows no folder here; it only
    // gives the row drawing its colours.
    juce::FileListComponent list (contents);
    list.setSize (300, 22);
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    const auto image = renderDrawing (
        300, 22,
        [&] (juce::Graphics& g) {
            // The file row is drawn unselected or selected, with size and date text, for index 0,
            // on the list's own background.
            look.drawFileBrowserRow (g, 300, 22, juce::File(), "Warm chorus.xml", nullptr, "1 KB", "today", false, selected, 0,
                                     list);
        },
        list.findColour (juce::ListBox::backgroundColourId));
    // The whole row counts as the text area, so the contrast is judged over every pixel of it.
    return { image, image.getBounds() };
}

juce::Rectangle<int> boundsOfAllText (juce::TextEditor& editor)
{
    // The bounds of every character's rectangle together, so the contrast check looks only where
    // the text is.
    return editor.getTextBounds ({ 0, editor.getTotalNumChars() }).getBounds();
}
} // namespace

TEST (LookAndFeel, TheSaveDialogsNameBoxAndFileListRead)
{
    // The dialog the save button opens: starting in a User folder not made yet, the framework
    // fills the name box with "User".
    TemporaryFolder temporary ("look");
    const auto& folder = temporary.getRoot();
    const auto userFolder = folder.getChildFile ("User");
    // The save dialog asks the default look for its colours, as it does in the editor.
    ScopedDefaultLook look;

    juce::WildcardFileFilter filter ("*.xml", {}, "Presets");
    juce::FileBrowserComponent browser (juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                            | juce::FileBrowserComponent::warnAboutOverwriting,
                                        userFolder, &filter, nullptr);
    // With a parent, the dialog stays off the desktop: no display is needed to draw it.
    juce::Component parent;
    // The dialog is built on the given parent with the look's alert background colour, so it is
    // drawn without a window.
    juce::FileChooserDialogBox dialog ("Save preset", {}, browser, true, look.look.findColour (juce::AlertWindow::backgroundColourId),
                                       &parent);
    dialog.setSize (600, 500);

    auto* nameBox = findTextEditor (browser);
    ASSERT_NE (nameBox, nullptr);
    // The name box comes pre-filled with the name of the starting folder.
    EXPECT_EQ (nameBox->getText(), "User");

    const auto dialogImage = renderComponent (dialog);
    saveSnapshotIfRequested (dialogImage, "save-dialog");
    const auto image = renderComponent (*nameBox);
    // Widened by one pixel so the antialiased edges of the glyphs are counted too.
    const auto contrast = textContrastIn (image, boundsOfAllText (*nameBox).expanded (1));
    EXPECT_GE (contrast, 4.5) << "the pre-filled name in its box";

    // A preset in the folder the list shows: its size and date columns read on the list, and on
    // the highlight once the row is selected.
    const auto preset = folder.getChildFile ("Warm chorus.xml");
    ASSERT_TRUE (preset.replaceWithText ("<Preset/>"));
    // The refresh makes the browser scan the folder again so the new file is found.
    browser.refresh();
    auto* list = dynamic_cast<juce::FileListComponent*> (browser.getDisplayComponent());
    ASSERT_NE (list, nullptr);
    // The scan counts the file on its own thread; the list takes the row in on a later change
    // message, and only then can the row be selected.
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        list->selectRow (0);
        return list->getNumSelectedRows() == 1;
    })) << "the list shows the preset";

    const auto row = list->getRowPosition (0, true);
    ASSERT_GT (row.getWidth(), 450) << "wide enough for the columns";
    // The framework's columns: size from 70 % to 80 % of the row less 8, date from 80 % to the end less 8.
    const auto sizeX = row.getX() + juce::roundToInt ((float) row.getWidth() * 0.7f);
    const auto dateX = row.getX() + juce::roundToInt ((float) row.getWidth() * 0.8f);
    const juce::Rectangle<int> sizeColumn (sizeX, row.getY(), dateX - sizeX - 8, row.getHeight());
    const juce::Rectangle<int> dateColumn (dateX, row.getY(), row.getRight() - 8 - dateX, row.getHeight());

    for (const auto selected : { false, true })
    {
        SCOPED_TRACE (selected ? "selected row" : "row");
        // The loop draws the unselected row first, then the highlighted one.
        if (selected)
            list->selectRow (0);
        else
            list->deselectAllRows();

        const auto listImage = renderComponent (*list);
        saveSnapshotIfRequested (listImage, selected ? "save-dialog-list-selected" : "save-dialog-list");
        EXPECT_GE (textContrastIn (listImage, sizeColumn), 4.5) << "the size column";
        EXPECT_GE (textContrastIn (listImage, dateColumn), 4.5) << "the date column";
        // The name column runs from the row's left edge up to where the size column starts.
        EXPECT_GE (textContrastIn (listImage, row.withRight (sizeX)), 4.5) << "the file name";
    }
}

TEST (LookAndFeel, FrameworkTextListAndAlertColoursReadOnWhatTheLookPaints)
{
    ScopedDefaultLook look;

    struct Case
    {
        const char* what;
        // Each case builds its own component inside the function and returns only the image and
        // the area holding its text.
        std::function<std::pair<juce::Image, juce::Rectangle<int>>()> draw;
    };

    const std::vector<Case> cases {
        { "text in a text box",
          [] {
              juce::TextEditor editor;
              editor.setSize (200, 24);
              editor.setText ("Warm chorus");
              return std::make_pair (renderComponent (editor), boundsOfAllText (editor).expanded (1));
          } },
        { "selected text in a text box",
          [] {
              juce::TextEditor editor;
              editor.setSize (200, 24);
              editor.setText ("Warm chorus");
              editor.selectAll();
              // Selected text has no widening: the selection fill covers only the text bounds.
              return std::make_pair (renderComponent (editor), boundsOfAllText (editor));
          } },
        { "a file row in the dialog's list", [] { return drawFileRow (false); } },
        { "a selected file row in the dialog's list", [] { return drawFileRow (true); } },
    };

    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        const auto [image, textArea] = each.draw();
        EXPECT_GE (textContrastIn (image, textArea), 4.5);
    }

    // Alerts and plain lists open windows of their own; their text and background colours are
    // what they paint with.
    auto& lf = look.look;
    const std::vector<std::pair<int, int>> pairs {
        { juce::AlertWindow::textColourId, juce::AlertWindow::backgroundColourId },
        { juce::ListBox::textColourId, juce::ListBox::backgroundColourId },
        { juce::FileBrowserComponent::currentPathBoxTextColourId, juce::FileBrowserComponent::currentPathBoxBackgroundColourId },
    };
    for (const auto& [text, background] : pairs)
        EXPECT_GE (contrastRatio (lf.findColour (text), lf.findColour (background)), 4.5) << std::hex << text;
}
} // namespace pellix::test

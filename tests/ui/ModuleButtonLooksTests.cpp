// The module, navigation and pop-up button looks (values 26 to 37) as drawn: one characteristic
// colour of each look in its states, the icon-and-text group arithmetic, the looks' own icons,
// and that every look paints at degenerate sizes without data.
#include "ui/ButtonLookRig.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTBSBrakka_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentPowerButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_LeftBarNavButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_MBWidgetTab.h"
#include "ui/foundation/styles/ZRTBSOrvane_OnlineOfflineButton.h"
#include "ui/foundation/styles/ZRTBSOrvane_TagChoicePresetPopup.h"
#include "ui/foundation/styles/ZRTBSOrvane_TextAndSVGCentered.h"

#include <BinaryData.h>

namespace pellix::test
{
namespace
{
using namespace ZRTInterfaceDefines::Colors;

/** One probe: a look on a button of a size, set up, drawn in a state; the pixel at `at` is
    `expected` (transparent black: no ink). */
struct Probe
{
    // Label for the probe, used in the snapshot file name and in the failure message together with
    // the state's name.
    const char* what;
    // Which look the rig installs on its button before any set-up runs.
    ZRTButtonStyle style;
    // Button width and height in pixels, passed straight to the rig's constructor.
    juce::Point<int> size;
    // Optional step run on the fresh rig before drawing, such as giving an icon or a tab position;
    // an empty function is skipped.
    std::function<void (LookRig&)> setUp;
    State state;
    // Pixel to test, in the coordinates of the rendered image.
    juce::Point<int> at;
    // Colour the look should leave at `at`; it is passed through `seen` with the state before the
    // comparison.
    juce::Colour expected;
    // Allowed difference handed to pixelNear; probes on anti-aliased edges of the local/cloud
    // marker raise it to 8.
    int tolerance = 3;
};

// Builds a set-up that gives the rig a square icon of the given side; the lambda captures `size`
// by value, so the returned function can run after this call has returned.
std::function<void (LookRig&)> withIcon (int size)
{
    return [size] (LookRig& rig) { rig.setIcon (squareIcon (size)); };
}

// Builds a set-up for a tab look: it writes the tab position on the look of type Style and adds a
// 6-pixel square icon, so the position-dependent shape and the icon are both drawn.
template <class Style>
std::function<void (LookRig&)> atTab (int position)
{
    // `position` is captured by value, so each probe keeps its own position even when many probes
    // are built in one list.
    return [position] (LookRig& rig)
    {
        rig.look<Style>().tabPosition = position;
        rig.setIcon (squareIcon (6));
    };
}

// Each probe gets a rig of its own, so no set-up, icon or state from one probe can carry over to
// the next.
void runProbes (const std::vector<Probe>& probes)
{
    for (const auto& probe : probes)
    {
        LookRig rig (probe.size.x, probe.size.y, probe.style);
        // Probes with `{}` as set-up draw the look with only its defaults.
        if (probe.setUp)
            probe.setUp (rig);
        // The image is taken after the rig is put into the probe's state, so the look paints with
        // that state's colours.
        const auto image = rig.render (probe.state);
        // When snapshots are requested, the parent is rendered again at scale 4 and saved under
        // the probe's label and state, which makes a failing colour easy to inspect.
        saveSnapshotIfRequested (renderComponent (rig.parent, 4.0f), juce::String (probe.what) + " " + nameOf (probe.state));
        // Only the one pixel is checked; the label and state in the message identify which of the
        // many rows in a list failed.
        EXPECT_TRUE (pixelNear (image, probe.at.x, probe.at.y, seen (probe.state, probe.expected), probe.tolerance)) << probe.what << ", " << nameOf (probe.state);
    }
}

// Expected value meaning "the look put no ink here", as at curved corners, clear faces and areas
// outside a shape.
const juce::Colour none = juce::Colours::transparentBlack;
} // namespace

// Each tab look paints a different shape for each tab position, so the probes pair a position with
// a point that lies inside or outside that position's shape.
TEST (ModuleButtonLooks, TabLooksFillTheirShapeByStateAndPosition)
{
    using S = ZRTButtonStyle;
    using Brakka = ZRTBSBrakka_MBWidgetTab;
    using Orvane = ZRTBSOrvane_MBWidgetTab;
    // `wide` is used only by the distortion tabs, whose icons are placed at a fraction of the
    // inner width.
    const juce::Point<int> tab (80, 30), wide (100, 30);

    // The rows share the test size, so the icon's pixel at x = 40 is the middle of the 80-pixel
    // tab.
    runProbes ({
        // Brakka: the middle tabs are plain rectangles; the icon tabs' outer top corner is curved.
        { "Brakka middle", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (1), State::on, { 2, 2 }, PURPS_200 },
        { "Brakka middle", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (1), State::onHover, { 2, 2 }, PURPS_200.withAlpha ((juce::uint8) 0xBF) },
        { "Brakka middle", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (1), State::offHover, { 2, 2 }, MONO_800 },
        { "Brakka middle", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (1), State::off, { 2, 2 }, none },
        { "Brakka middle", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (1), State::disabledOn, { 2, 2 }, PURPS_200 },
        { "Brakka left", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (0), State::on, { 0, 0 }, none },
        { "Brakka left", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (0), State::on, { 78, 0 }, PURPS_200 },
        { "Brakka left", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (0), State::on, { 40, 16 }, MONO_000 }, // icon
        { "Brakka lower right", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (5), State::on, { 79, 29 }, none },
        { "Brakka lower right", S::Brakka_MBWidgetTab, tab, atTab<Brakka> (5), State::on, { 0, 29 }, PURPS_200 },
        // Orvane: purple 300 while on, separators at the middle tab's sides and along the bottom.
        { "Orvane middle", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (1), State::on, { 10, 10 }, PURPS_300 },
        { "Orvane middle", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (1), State::off, { 10, 10 }, none },
        { "Orvane middle", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (1), State::off, { 0, 10 }, MONO_600 },
        { "Orvane right", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (2), State::off, { 79, 10 }, none },
        { "Orvane left", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (0), State::on, { 0, 20 }, none },
        { "Orvane left", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (0), State::on, { 40, 14 }, MONO_100 }, // icon
        { "Orvane left", S::Orvane_MBWidgetTab, tab, atTab<Orvane> (0), State::onHover, { 40, 14 }, MONO_300 },
        // Distortion tabs: the left one is purple unless hovered while off, the right one near black while off.
        { "Distortion left", S::Orvane_DistortionTabLeft, wide, withIcon (4), State::off, { 90, 15 }, PURPS_200 },
        { "Distortion left", S::Orvane_DistortionTabLeft, wide, withIcon (4), State::offHover, { 90, 15 }, MONO_400 },
        { "Distortion left", S::Orvane_DistortionTabLeft, wide, withIcon (4), State::onHover, { 90, 15 }, PURPS_200 },
        { "Distortion left", S::Orvane_DistortionTabLeft, wide, withIcon (4), State::offHover, { 59, 15 }, MONO_000 }, // icon at 1 + 0.6 iw
        { "Distortion left", S::Orvane_DistortionTabLeft, wide, withIcon (4), State::off, { 4, 4 }, none },     // the curved flank
        { "Distortion right", S::Orvane_DistortionTabRight, wide, withIcon (4), State::off, { 8, 15 }, MONO_900 },
        { "Distortion right", S::Orvane_DistortionTabRight, wide, withIcon (4), State::on, { 8, 15 }, PURPS_200 },
        { "Distortion right", S::Orvane_DistortionTabRight, wide, withIcon (4), State::on, { 40, 15 }, MONO_100 }, // icon at 1 + 0.4 iw
        { "Distortion right", S::Orvane_DistortionTabRight, wide, withIcon (4), State::onHover, { 40, 15 }, MONO_300 },
        { "Distortion right", S::Orvane_DistortionTabRight, wide, withIcon (4), State::on, { 95, 4 }, none },
    });
}

// These looks show their state mostly through the icon's colour, so most probes sit on the centre
// of a small square icon.
TEST (ModuleButtonLooks, PanelAndIconLooksDrawTheirStateColours)
{
    using S = ZRTButtonStyle;
    // A new left-bar look is plain, so toggling once gives the panel look with its own state
    // colours; the icon is added so (35, 22) has ink.
    const auto panelLook = [] (LookRig& rig)
    {
        rig.look<ZRTBSOrvane_LeftBarNavButton>().togglePlainLook();
        rig.setIcon (squareIcon (6));
    };
    // The power button's plate runs in the parent's coordinates, from its bottom right to its top left.
    const auto plate = gradientAt (MONO_700, { 90, 30 }, MONO_800, { 0, 0 }, 80, 25);

    // All probes in a group share the same size, so the points, such as (16, 15) for the
    // instrument tab, can be compared across states.
    runProbes ({
        // Instrument tab: the icon centred on (16, 15) in the state colours.
        { "Instrument tab", S::Orvane_InstrumentTabButton, { 60, 50 }, withIcon (4), State::off, { 16, 15 }, MONO_300 },
        { "Instrument tab", S::Orvane_InstrumentTabButton, { 60, 50 }, withIcon (4), State::offHover, { 16, 15 }, MONO_100 },
        { "Instrument tab", S::Orvane_InstrumentTabButton, { 60, 50 }, withIcon (4), State::onHover, { 16, 15 }, MONO_300 },
        // Left bar: the marker on the left edge while on, the icon above the middle.
        { "Left bar", S::Orvane_LeftBarNavButton, { 70, 60 }, withIcon (6), State::on, { 2, 30 }, PURPS_200 },
        { "Left bar", S::Orvane_LeftBarNavButton, { 70, 60 }, withIcon (6), State::off, { 2, 30 }, none },
        { "Left bar", S::Orvane_LeftBarNavButton, { 70, 60 }, withIcon (6), State::offHover, { 35, 22 }, MONO_300 },
        { "Left bar panel", S::Orvane_LeftBarNavButton, { 70, 60 }, panelLook, State::off, { 35, 22 }, MONO_300 },
        { "Left bar panel", S::Orvane_LeftBarNavButton, { 70, 60 }, panelLook, State::offHover, { 35, 22 }, MONO_100 },
        { "Left bar panel", S::Orvane_LeftBarNavButton, { 70, 60 }, panelLook, State::on, { 35, 22 }, MONO_100 },
        // Power button: a plate only while hovered; icon centred on (11, 10.5).
        { "Power", S::Orvane_InstrumentPowerButton, { 90, 30 }, withIcon (4), State::offHover, { 80, 25 }, plate },
        { "Power", S::Orvane_InstrumentPowerButton, { 90, 30 }, withIcon (4), State::on, { 80, 25 }, none },
        { "Power", S::Orvane_InstrumentPowerButton, { 90, 30 }, withIcon (4), State::off, { 11, 10 }, MONO_400 },
        { "Power", S::Orvane_InstrumentPowerButton, { 90, 30 }, withIcon (4), State::on, { 11, 10 }, PURPS_200 },
        // Curve cursor: a dark face, the border shows hover only, the icon shows the state.
        { "Curve cursor", S::Orvane_CurveCursorModeButton, { 30, 30 }, withIcon (4), State::on, { 4, 20 }, MONO_800 },
        { "Curve cursor", S::Orvane_CurveCursorModeButton, { 30, 30 }, withIcon (4), State::on, { 15, 0 }, MONO_700 },
        { "Curve cursor", S::Orvane_CurveCursorModeButton, { 30, 30 }, withIcon (4), State::onHover, { 15, 0 }, PURPS_200 },
        { "Curve cursor", S::Orvane_CurveCursorModeButton, { 30, 30 }, withIcon (4), State::on, { 15, 15 }, PURPS_200 },
        { "Curve cursor", S::Orvane_CurveCursorModeButton, { 30, 30 }, withIcon (4), State::offHover, { 15, 15 }, MONO_100 },
        // Text and icon centred: the content in the state colours; an empty text leaves the icon
        // a gap's width left of the middle, (40 - 13) / 2 + 3 = 16.5.
        { "Text and icon", S::Orvane_TextAndSVGCentered, { 40, 30 }, withIcon (6), State::off, { 16, 15 }, MONO_100 },
        { "Text and icon", S::Orvane_TextAndSVGCentered, { 40, 30 }, withIcon (6), State::onHover, { 16, 15 }, PURPS_100 },
        { "Text and icon", S::Orvane_TextAndSVGCentered, { 40, 30 }, withIcon (6), State::disabledOn, { 16, 15 }, PURPS_200 },
    });
}

// The pop-up looks are probed at their usual sizes; the tag choice and the toggle are drawn
// without any text or icon set.
TEST (ModuleButtonLooks, PopupLooksDrawTheirStateColours)
{
    using S = ZRTButtonStyle;
    // `toggle` is 212 wide, so x = 15 and x = 60 fall in the local half and x = 150 and x = 200 in
    // the cloud half.
    const juce::Point<int> row (160, 28), pill (124, 30), toggle (212, 22);

    // No icon is set for most rows, so only the fills, frames and the looks' own icons can leave
    // ink.
    runProbes ({
        // Pop-up row: filled while on, framed while hovered, clear otherwise.
        { "Popup row", S::Orvane_ContentPopupRow, row, {}, State::on, { 150, 4 }, MONO_700 },
        { "Popup row", S::Orvane_ContentPopupRow, row, {}, State::offHover, { 150, 4 }, MONO_800 },
        { "Popup row", S::Orvane_ContentPopupRow, row, {}, State::offHover, { 0, 14 }, MONO_700 },
        { "Popup row", S::Orvane_ContentPopupRow, row, {}, State::off, { 150, 4 }, none },
        { "Popup row", S::Orvane_ContentPopupRow, row, withIcon (6), State::off, { 12, 14 }, MONO_300 },
        { "Popup row", S::Orvane_ContentPopupRow, row, withIcon (6), State::on, { 12, 14 }, MONO_100 },
        // Tag choice: a dark pill whatever the state; the state shows in text and chevron.
        { "Tag choice", S::Orvane_TagChoicePresetPopup, pill, {}, State::on, { 60, 2 }, MONO_900 },
        { "Tag choice", S::Orvane_TagChoicePresetPopup, pill, {}, State::off, { 1, 1 }, none },
        // Local / cloud: the chosen side purple; the other grey, darker while hovered.
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 15, 11 }, PURPS_200 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 60, 0 }, PURPS_300 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 200, 11 }, MONO_700 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 150, 0 }, MONO_600 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::offHover, { 200, 11 }, MONO_700.darker (0.4f) },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::offHover, { 15, 11 }, PURPS_200 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::on, { 15, 11 }, MONO_700 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::on, { 200, 11 }, PURPS_200 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::onHover, { 15, 11 }, MONO_700.darker (0.4f) },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::onHover, { 60, 0 }, MONO_600.darker (0.4f) },
        // The marker's body is light and its hole shows the segment; the cloud is an outline.
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 31, 12 }, MONO_100 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::off, { 31, 9 }, PURPS_200, 8 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::on, { 138, 15 }, MONO_100, 8 },
        { "Local cloud", S::Orvane_OnlineOfflineButton, toggle, {}, State::on, { 138, 11 }, PURPS_200 },
    });
}

// Text colour is checked by searching an area for the colour, since a glyph's exact pixels depend
// on the font renderer.
TEST (ModuleButtonLooks, PopupTextColoursFollowTheState)
{
    // One case: the look, the button size, the state, the area where the text's ink must appear
    // and the colour it must contain.
    struct Row
    {
        ZRTButtonStyle style;
        juce::Point<int> size;
        State state;
        juce::Rectangle<int> textArea;
        juce::Colour colour;
    };

    // The tag choice's text and chevron take the state colour, a press counting as hover; the
    // pop-up row's text is light only while on.
    const std::vector<Row> rows {
        { ZRTButtonStyle::Orvane_TagChoicePresetPopup, { 124, 30 }, State::off, { 11, 0, 91, 30 }, MONO_300 },
        { ZRTButtonStyle::Orvane_TagChoicePresetPopup, { 124, 30 }, State::pressedOff, { 11, 0, 91, 30 }, MONO_100 },
        { ZRTButtonStyle::Orvane_TagChoicePresetPopup, { 124, 30 }, State::on, { 11, 0, 91, 30 }, MONO_100 },
        { ZRTButtonStyle::Orvane_TagChoicePresetPopup, { 124, 30 }, State::onHover, { 11, 0, 91, 30 }, MONO_300 },
        { ZRTButtonStyle::Orvane_ContentPopupRow, { 160, 40 }, State::off, { 7, 0, 100, 40 }, MONO_300 },
        { ZRTButtonStyle::Orvane_ContentPopupRow, { 160, 40 }, State::on, { 7, 0, 100, 40 }, MONO_100 },
    };

    // Each row builds a rig of its own, so the font and text set on one look never carry over to
    // the next row.
    for (const auto& row : rows)
    {
        LookRig rig (row.size.x, row.size.y, row.style);
        // The font is set on the look itself, so this row's drawing uses it whatever the look's
        // default is.
        rig.button.styleObject->font = ZRTInterfaceDefines::Fonts::INTERTEXT_JUMBO; // thick strokes to probe
        // A single "H" keeps the ink inside the narrow text areas of the rows.
        rig.button.setButtonText ("H");
        const auto image = rig.render (row.state);
        // containsColour passes if any pixel in the area is within 4 of the colour; the text is
        // drawn anti-aliased, so only its thickest strokes reach the full colour.
        EXPECT_TRUE (containsColour (image, row.textArea, row.colour, 4)) << static_cast<int> (row.style) << ", " << nameOf (row.state);

        // Only the tag-choice look has a chevron; for the pop-up row the cast yields null and this
        // check is skipped.
        if (auto* tag = dynamic_cast<ZRTBSOrvane_TagChoicePresetPopup*> (rig.button.styleObject.get()))
        {
            // The chevron's colour is read from the look after the render, so it must be the
            // colour chosen for this row's state.
            EXPECT_EQ (tag->chevron.colour, row.colour) << nameOf (row.state);
        }
    }
}

// layoutGroup is pure arithmetic on the button size and the measured widths, so its results can be
// checked exactly without drawing anything.
TEST (TextAndSVGCenteredLook, TheGroupIsCentredAsOneWhole)
{
    // Input widths are given directly, not measured, so each row fixes the exact numbers the
    // layout must produce.
    struct Row
    {
        const char* what;
        int w, h;
        float textWidth, iconWidth, spacing, iconOffsetX;
        bool iconAboveText;
        juce::Rectangle<float> textArea;
        juce::Point<float> iconCentre;
    };

    // Side by side, the group is text box, spacing and icon, centred as one: for "beside" the box
    // is ceil(40.2) = 41, the group 41 + 7 + 10 = 58 wide, its left edge (100 − 58) / 2 = 21, the
    // icon centre 21 + 5 = 26 and the text 21 + 10 + 7 = 38; for "wider gap" the left edge 17.5
    // gives text at 42.5, expected as 42; the offset moves the whole group, so "icon shifted" adds
    // 3 to both.
    const std::vector<Row> rows {
        // The text box is the measured width rounded up; the group's left edge need not be whole.
        { "beside", 100, 30, 40.2f, 10.0f, 7.0f, 0.0f, false, { 38, 0, 41, 30 }, { 26.0f, 15.0f } },
        { "odd sizes", 101, 31, 40.0f, 9.0f, 7.0f, 0.0f, false, { 38, 0, 40, 31 }, { 27.0f, 15.5f } },
        { "icon shifted", 100, 30, 40.0f, 10.0f, 7.0f, 3.0f, false, { 41, 0, 40, 30 }, { 29.5f, 15.0f } },
        { "wider gap", 100, 30, 40.0f, 10.0f, 15.0f, 0.0f, false, { 42, 0, 40, 30 }, { 22.5f, 15.0f } },
        { "no icon: the text alone", 100, 30, 40.2f, 0.0f, 7.0f, 0.0f, false, { 29, 0, 41, 30 }, { 29.5f, 15.0f } },
        { "wider than the button", 30, 30, 50.0f, 10.0f, 7.0f, 0.0f, false, { -1, 0, 50, 30 }, { -13.5f, 15.0f } },
        { "stacked", 100, 40, 40.0f, 10.0f, 7.0f, 0.0f, true, { 0, 20, 100, 20 }, { 50.0f, 10.0f } },
        { "stacked, shifted", 100, 40, 40.0f, 10.0f, 7.0f, 2.0f, true, { 0, 20, 100, 20 }, { 52.0f, 10.0f } },
        { "stacked, odd height", 100, 7, 40.0f, 10.0f, 7.0f, 0.0f, true, { 0, 3, 100, 3 }, { 50.0f, 1.0f } },
        { "stacked, 1 pixel high", 100, 1, 40.0f, 10.0f, 7.0f, 0.0f, true, { 0, 0, 100, 0 }, { 50.0f, 0.0f } },
    };

    // A bare button with no parent is enough, since only the look's layout arithmetic is used
    // here.
    ZRTButton button (nullptr);
    button.setButtonStyle (ZRTButtonStyle::Orvane_TextAndSVGCentered);
    // The cast is to a reference, so it would throw if the style did not create this look type.
    auto& look = dynamic_cast<ZRTBSOrvane_TextAndSVGCentered&> (*button.styleObject);
    // The defaults are checked before the rows overwrite them, because the rows share and change
    // this one look.
    EXPECT_EQ (look.spacing, 7.0f);
    EXPECT_EQ (look.iconOffsetX, 0.0f);
    EXPECT_FALSE (look.iconAboveText);

    // Every row sets all three fields again, so no row depends on the one before it.
    for (const auto& row : rows)
    {
        look.spacing = row.spacing;
        look.iconOffsetX = row.iconOffsetX;
        look.iconAboveText = row.iconAboveText;
        const auto layout = look.layoutGroup (row.w, row.h, row.textWidth, row.iconWidth);
        EXPECT_EQ (layout.textArea, row.textArea) << row.what;
        // Float comparisons allow a few units in the last place; the expected half-pixel centres,
        // such as 15.5 for an odd height of 31, are exact in float.
        EXPECT_FLOAT_EQ (layout.iconCentre.x, row.iconCentre.x) << row.what;
        EXPECT_FLOAT_EQ (layout.iconCentre.y, row.iconCentre.y) << row.what;
    }
}

// The paint must use the same layout the arithmetic gives, so this test computes the layout from
// the measured text width and looks for the ink there.
TEST (TextAndSVGCenteredLook, PaintPlacesIconAndTextByTheGroup)
{
    const juce::String text ("Chorus");
    // The width is measured with INTERTEXT_SM, so the layout computed below matches the paint only
    // if the look draws its text in that font.
    const auto textWidth = ZRTCompat::getStringBounds (ZRTInterfaceDefines::Fonts::INTERTEXT_SM, text).getWidth();

    // Both cases are run: with an icon the group includes it; without one the icon's width is 0
    // and only the text is centred.
    for (const auto withIcon : { true, false })
    {
        LookRig rig (140, 30, ZRTButtonStyle::Orvane_TextAndSVGCentered);
        rig.button.setButtonText (text);
        if (withIcon)
            rig.setIcon (squareIcon (10));

        auto& look = rig.look<ZRTBSOrvane_TextAndSVGCentered>();
        // iconWidth 10 matches the 10-pixel square icon set above.
        const auto layout = look.layoutGroup (140, 30, textWidth, withIcon ? 10.0f : 0.0f);
        const auto image = rig.render (State::off);
        // The ink search starts at the text box's left edge, so the icon, which lies to its left,
        // is not counted as text.
        const auto ink = inkBounds (image, { (int) layout.textArea.getX(), 0, 140 - (int) layout.textArea.getX(), 30 });

        // The text starts at its box (glyphs carry a small side bearing) and the group is centred.
        EXPECT_NEAR (ink.getX(), layout.textArea.getX(), 2.0) << withIcon;

        if (withIcon)
        {
            // The icon is checked at its computed centre and half the 30-pixel height; MONO_100 is
            // the colour the "off" probes expect for this look's icon.
            EXPECT_TRUE (pixelNear (image, (int) layout.iconCentre.x, 15, MONO_100, 3));
            // The whole image's ink is icon plus text, so its centre being near 70 shows the
            // group, not the text alone, is centred.
            const auto group = inkBounds (image, { 0, 0, 140, 30 });
            EXPECT_NEAR (group.getCentreX(), 70, 2);
        }
        else
        {
            // Without icon data nothing is drawn for an icon: the text alone is centred.
            EXPECT_NEAR (ink.getCentreX(), 70, 2);
            // Everything left of the text's first ink must be clear, so no icon or spacing was
            // drawn when there is no icon data.
            EXPECT_TRUE (isFullyTransparent (image.getClippedImage ({ 0, 0, ink.getX(), 30 })));
        }
    }
}

// When stacked, the text gets the lower half of the height; with a height of 1 that half is 0
// pixels high, as the layout rows expect, and nothing may be drawn.
TEST (TextAndSVGCenteredLook, StackedOnAOnePixelButtonDrawsNoText)
{
    LookRig rig (100, 1, ZRTButtonStyle::Orvane_TextAndSVGCentered);
    rig.look<ZRTBSOrvane_TextAndSVGCentered>().iconAboveText = true;
    rig.button.setButtonText ("Chorus");
    EXPECT_TRUE (isFullyTransparent (rig.render (State::off)));
}

// With tabPosition still -1 the tab looks paint no background shape but still draw the text.
TEST (ModuleButtonLooks, TabPositionStartsUnsetAndThenDrawsNoShape)
{
    for (auto style : { ZRTButtonStyle::Brakka_MBWidgetTab, ZRTButtonStyle::Orvane_MBWidgetTab })
    {
        LookRig rig (80, 30, style);
        // Each look keeps its own tabPosition field, so the read depends on which look the style
        // created.
        const auto position = style == ZRTButtonStyle::Brakka_MBWidgetTab ? rig.look<ZRTBSBrakka_MBWidgetTab>().tabPosition
                                                                            : rig.look<ZRTBSOrvane_MBWidgetTab>().tabPosition;
        EXPECT_EQ (position, -1) << static_cast<int> (style);

        rig.button.setButtonText ("Low");
        const auto image = rig.render (State::on);
        // (3, 3) lies inside any tab shape, so no alpha there means no shape was drawn.
        EXPECT_EQ (image.getPixelAt (3, 3).getAlpha(), 0) << "no shape, " << static_cast<int> (style);
        // The middle of the button must have ink, showing that the text is still drawn without a
        // shape.
        EXPECT_FALSE (isFullyTransparent (image.getClippedImage ({ 20, 0, 40, 28 }))) << "the text, " << static_cast<int> (style);
    }

    // Brakka: a position outside 0 to 6 also draws only the text.
    LookRig brakka (80, 30, ZRTButtonStyle::Brakka_MBWidgetTab);
    // 7 is just past the highest position the Brakka look knows, 6.
    brakka.look<ZRTBSBrakka_MBWidgetTab>().tabPosition = 7;
    EXPECT_EQ (brakka.render (State::on).getPixelAt (3, 3).getAlpha(), 0);
}

// The Brakka look insets its text at some positions and places the icon in a fixed slot left of
// the text at position 6.
TEST (ModuleButtonLooks, BrakkaTextInsetAndIconSlot)
{
    // Position 4 insets the text by 25 pixels; on a narrower button the text area is empty.
    LookRig narrow (24, 30, ZRTButtonStyle::Brakka_MBWidgetTab);
    // Position 4 insets the text by 25, more than the 24-pixel width, so with the default layout
    // no area is left for the text and nothing is drawn.
    narrow.look<ZRTBSBrakka_MBWidgetTab>().tabPosition = 4;
    narrow.button.setButtonText ("Mid");
    EXPECT_TRUE (isFullyTransparent (narrow.render (State::off)));
    // compactLayout changes the inset so that the text gets some area and is drawn.
    narrow.look<ZRTBSBrakka_MBWidgetTab>().compactLayout = true;
    EXPECT_FALSE (isFullyTransparent (narrow.render (State::off)));

    // Position 6: the icon fills a 20-pixel slot that ends 3 pixels before the centred text.
    LookRig tab (160, 30, ZRTButtonStyle::Brakka_MBWidgetTab);
    auto& look = tab.look<ZRTBSBrakka_MBWidgetTab>();
    look.tabPosition = 6;
    tab.button.setButtonText ("Mid");
    tab.setIcon (squareIcon (8));
    const auto textWidth = ZRTCompat::getStringBounds (ZRTInterfaceDefines::Fonts::INTERTEXT_SM, "Mid").getWidth();
    // The text is centred in the 150 pixels right of a 10-pixel inset and the slot is 20 wide
    // ending 3 before the text; with a text 24 wide the text starts at 10 + 75 − 12 = 73 and the
    // slot at 73 − 23 = 50.
    const auto slotLeft = 10.0f + 150.0f / 2.0f - textWidth / 2.0f - 23.0f;
    const auto image = tab.render (State::off);
    // The 8 x 8 icon is scaled to fit the 20 x 22 slot: 20 x 20, filling its width.
    EXPECT_TRUE (pixelNear (image, (int) (slotLeft + 10.0f), 15, MONO_100, 3));
    // Three pixels left of the slot must be clear, so the icon does not spill out of its slot.
    EXPECT_EQ (image.getPixelAt ((int) slotLeft - 3, 15).getAlpha(), 0);
}

// For these looks a press is drawn as hover, so the two images must match pixel for pixel.
TEST (ModuleButtonLooks, TabsAndNavigationLookTheSamePressedOrNot)
{
    for (auto style : { ZRTButtonStyle::Orvane_LeftBarNavButton, ZRTButtonStyle::Brakka_MBWidgetTab,
                        ZRTButtonStyle::Orvane_MBWidgetTab, ZRTButtonStyle::Orvane_DistortionTabLeft })
    {
        LookRig rig (80, 40, style);
        rig.setIcon (squareIcon (6));
        rig.button.setButtonText ("Tab");
        // The tab looks need a position, or they draw no shape and the comparison would only cover
        // the text and icon.
        if (style == ZRTButtonStyle::Brakka_MBWidgetTab)
            rig.look<ZRTBSBrakka_MBWidgetTab>().tabPosition = 6;
        if (style == ZRTButtonStyle::Orvane_MBWidgetTab)
            rig.look<ZRTBSOrvane_MBWidgetTab>().tabPosition = 1;

        const auto hovered = rig.render (State::offHover);
        // The same rig renders both states, so anything other than the state is identical.
        EXPECT_TRUE (sameImage (hovered, rig.render (State::pressedOff))) << static_cast<int> (style);
    }
}

// The left-bar look has a plain and a panel variant; the panel's lines and corner depend on the
// label's words.
TEST (LeftBarNavLook, PlainAndPanelLooksWithTheirLabelRules)
{
    LookRig rig (70, 60, ZRTButtonStyle::Orvane_LeftBarNavButton);
    auto& look = rig.look<ZRTBSOrvane_LeftBarNavButton>();
    // The button starts without a cached component image, so each render paints it again.
    EXPECT_FALSE (rig.button.getCachedComponentImage() != nullptr);

    // A new look is plain; the toggle switches colours both ways.
    EXPECT_TRUE (look.isPlainLook());
    // Plain colours: light while off, grey while hovered; the panel look swaps these two.
    EXPECT_EQ (look.colours.off, MONO_100);
    EXPECT_EQ (look.colours.offHover, MONO_300);
    look.togglePlainLook();
    EXPECT_FALSE (look.isPlainLook());
    EXPECT_EQ (look.colours.off, MONO_300);
    EXPECT_EQ (look.colours.offHover, MONO_100);
    EXPECT_EQ (look.colours.on, MONO_100);
    EXPECT_EQ (look.colours.onHover, MONO_300);

    struct Row
    {
        const char* text;
        bool topLine;
        bool thickBottom;
    };

    // The top line, when drawn, runs along the first row of the 70 x 60 button.
    const auto topLineAlpha = [] (const juce::Image& image) { return image.getPixelAt (35, 0).getAlpha(); };
    // The bottom line lies on the lower edge: one pixel wide, part of it is inside; two pixels
    // wide, it covers the last row.
    const auto bottomRowAlpha = [] (const juce::Image& image) { return image.getPixelAt (35, 59).getAlpha(); };

    // Among these rows, labels containing "play" in any case expect no top line, and labels
    // containing "stream" expect the thick bottom line.
    for (const auto& row : std::vector<Row> { { "Browse", true, false }, { "PLAYLIST", false, false },
                                              { "Live stream", true, true }, { "Stream and play", false, true } })
    {
        // A rig of its own: the shadow, which the previous row's paint switched on, is drawn
        // before the button switches it off.
        LookRig panel (70, 60, ZRTButtonStyle::Orvane_LeftBarNavButton);
        auto& panelLook = panel.look<ZRTBSOrvane_LeftBarNavButton>();
        // One toggle from the plain default gives the panel look, whose lines these rows test.
        panelLook.togglePlainLook();
        panel.button.setButtonText (row.text);
        const auto image = panel.render (State::off);
        EXPECT_EQ (topLineAlpha (image) > 0, row.topLine) << row.text;
        EXPECT_GT (bottomRowAlpha (image), 0) << row.text;
        // A two-pixel line covers the last row fully, so its alpha exceeds 250; a one-pixel line
        // only partly covers it.
        EXPECT_EQ (bottomRowAlpha (image) > 250, row.thickBottom) << row.text;

        // "Play" cuts the panel, and so the face drawn while on, to a rounded top right corner.
        panel.setState (State::on);
        // The face is painted directly into a fresh 70 x 60 drawing, so only what the look paints
        // while on is inspected, without the rest of the button.
        const auto face = renderDrawing (70, 60, [&] (juce::Graphics& g) { panelLook.paint (g, false, false); });
        // The top right corner pixel is clear exactly when the panel was cut to a rounded corner,
        // which these rows expect when there is no top line.
        EXPECT_EQ (face.getPixelAt (69, 0).getAlpha() == 0, ! row.topLine) << row.text;
        // Eight pixels lower the face is filled again, so the clear corner is a rounding and not a
        // missing face.
        EXPECT_GT (face.getPixelAt (69, 8).getAlpha(), 0) << row.text;
    }

    // The owner's shadow is on exactly while on in the panel look, and never in the plain look.
    rig.render (State::on);
    EXPECT_TRUE (look.ownerShadow->isShadowActive());
    // The shadow mode is compared to the value the panel look sets while on.
    EXPECT_EQ (look.ownerShadow->getShadowMode(), 24);
    rig.render (State::off);
    EXPECT_FALSE (look.ownerShadow->isShadowActive());
    // Toggling back gives the plain look, in which the shadow stays off even while on.
    look.togglePlainLook();
    rig.button.setButtonText ("Live stream");
    const auto plain = rig.render (State::on);
    EXPECT_FALSE (look.ownerShadow->isShadowActive());
    // (35, 0) would carry the panel's top line for "Live stream"; in the plain look it is clear.
    EXPECT_EQ (topLineAlpha (plain), 0) << "the plain look draws no lines";
}

// The same state is rendered twice; any difference would show extra ink from a second paint in the
// first render.
TEST (LeftBarNavLook, TheFirstPaintDrawsTheButtonOnce)
{
    // The shadow sibling must not join the parent while the parent paints: the parent would then
    // paint the button a second time over the first, doubling its ink.
    for (const auto plain : { true, false })
    {
        LookRig rig (80, 40, ZRTButtonStyle::Orvane_LeftBarNavButton);
        if (! plain)
            rig.look<ZRTBSOrvane_LeftBarNavButton>().togglePlainLook();
        rig.setIcon (squareIcon (6));
        rig.button.setButtonText ("Tab");
        // The shadow component must already be the parent's first child before any paint, so it is
        // not added during the parent's paint.
        EXPECT_EQ (rig.parent.getIndexOfChildComponent (rig.look<ZRTBSOrvane_LeftBarNavButton>().ownerShadow.get()), 0);
        const auto first = rig.render (State::off);
        // Both renders are in state off, so the second is the steady result the first must equal.
        EXPECT_TRUE (sameImage (first, rig.render (State::off))) << plain;
    }
}

// The row's text is placed after the icon when there is one and at a fixed inset otherwise.
TEST (ContentPopupRowLook, TheTextStartsAfterTheIconOrAtTheInset)
{
    for (const auto withIcon : { false, true })
    {
        LookRig rig (200, 28, ZRTButtonStyle::Orvane_ContentPopupRow);
        rig.button.setButtonText ("Lush");
        if (withIcon)
            rig.setIcon (squareIcon (6));

        const auto image = rig.render (State::off);
        // With an icon, the text's ink is looked for right of it.
        const auto text = inkBounds (image, withIcon ? juce::Rectangle<int> (20, 0, 180, 28) : juce::Rectangle<int> (0, 0, 200, 28));
        // The text's first ink is expected at 7 without an icon and at 25 with one, within 2
        // pixels for the glyph's side bearing.
        EXPECT_NEAR (text.getX(), withIcon ? 25 : 7, 2) << withIcon;
    }
}

// The tag choice reports a 124 x 30 size but leaves the button's bounds alone, and paints that
// size even on a smaller button.
TEST (TagChoicePresetPopupLook, TheBackgroundIsAlways124By30)
{
    LookRig rig (40, 12, ZRTButtonStyle::Orvane_TagChoicePresetPopup);
    auto& look = *rig.button.styleObject;
    // getButtonSize returns 124 x 30 although the button is 40 x 12.
    EXPECT_EQ (look.getButtonSize(), juce::Rectangle<int> (0, 0, 124, 30));
    // The look does not ask for a fixed size, which is why the button keeps the bounds it was
    // given.
    EXPECT_FALSE (look.hasFixedSize());
    EXPECT_EQ (rig.button.getBounds(), juce::Rectangle<int> (0, 0, 40, 12)) << "the button keeps its size";

    // The drawing is larger than 124 x 30 so pixels just past the pill's right and bottom edges
    // can be checked for clear.
    const auto drawn = renderDrawing (130, 36, [&] (juce::Graphics& g) { look.paint (g, false, false); });
    // (110, 27) lies within the 124 x 30 pill, so it shows the dark fill drawn beyond the 40 x 12
    // button.
    EXPECT_TRUE (pixelNear (drawn, 110, 27, MONO_900, 2));
    // x = 126 is past the pill's 124-pixel width.
    EXPECT_EQ (drawn.getPixelAt (126, 15).getAlpha(), 0);
    // y = 32 is past the pill's 30-pixel height.
    EXPECT_EQ (drawn.getPixelAt (62, 32).getAlpha(), 0);
}

// Each of the looks' own SVGs is checked for its declared size, its view box and, for the
// segments, its path, and then for the width the looks measure from it.
TEST (ModuleButtonLookIcons, TheLooksOwnIconsHaveTheirSizesAndRecolour)
{
    // `pathData` is null for the icons whose path is not checked.
    struct Row
    {
        const char* name;
        const char* data;
        int size;
        int width, height;
        const char* pathData;
    };

    // The segment rows give the exact outline each segment's path must have.
    const std::vector<Row> rows {
        { "local marker", BinaryData::Orvane_Local_Icon_svg, BinaryData::Orvane_Local_Icon_svgSize, 9, 13, nullptr },
        { "cloud", BinaryData::Orvane_Cloud_Icon_svg, BinaryData::Orvane_Cloud_Icon_svgSize, 17, 10, nullptr },
        { "chevron", BinaryData::Orvane_Tag_Chevron_svg, BinaryData::Orvane_Tag_Chevron_svgSize, 11, 7, nullptr },
        { "local segment", BinaryData::Orvane_Local_Segment_svg, BinaryData::Orvane_Local_Segment_svgSize, 107, 22,
          "M8 0.5H106.316L99.6344 21.5H8C3.85786 21.5 0.5 18.1421 0.5 14V8C0.5 3.85786 3.85786 0.5 8 0.5Z" },
        { "cloud segment", BinaryData::Orvane_Cloud_Segment_svg, BinaryData::Orvane_Cloud_Segment_svgSize, 107, 22,
          "M0.683791 21.5L7.36561 0.5H99C103.142 0.5 106.5 3.85786 106.5 8V14C106.5 18.1421 103.142 21.5 99 21.5H0.683791Z" },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        // The bytes are read as UTF-8 of the given size, since the embedded data is not
        // null-terminated text.
        const auto document = juce::parseXML (juce::String::fromUTF8 (row.data, row.size));
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getIntAttribute ("width"), row.width);
        EXPECT_EQ (document->getIntAttribute ("height"), row.height);
        // The view box starts at 0 0 and matches the declared size, so the drawing is shown at one
        // unit per pixel.
        EXPECT_EQ (document->getStringAttribute ("viewBox"), "0 0 " + juce::String (row.width) + " " + juce::String (row.height));

        if (row.pathData != nullptr)
        {
            auto* path = document->getChildByName ("path");
            ASSERT_NE (path, nullptr);
            EXPECT_EQ (path->getStringAttribute ("d"), row.pathData);
            // The segments must carry both a fill and a stroke attribute, which the looks can then
            // recolour.
            EXPECT_TRUE (path->hasAttribute ("fill") && path->hasAttribute ("stroke"));
        }

        ZRTSvg svg;
        // Loading the same bytes through ZRTSvg must give a drawable, or the looks would have
        // nothing to paint.
        svg.setData (row.data, (size_t) row.size);
        ASSERT_NE (svg.drawable, nullptr);
        // The width the looks use for layout must equal the SVG's declared width.
        EXPECT_FLOAT_EQ (ZRTButtonStyleBase::measureIconWidth (svg), (float) row.width);
    }

    // The marker is a drop with a round hole; the chevron points down.
    ZRTSvg marker;
    marker.setData (BinaryData::Orvane_Local_Icon_svg, (size_t) BinaryData::Orvane_Local_Icon_svgSize);
    // The marker is drawn at its declared 9 x 13 size, so the probe points map one to one onto the
    // drawing.
    const auto markerImage = renderDrawing (9, 13, [&] (juce::Graphics& g) { marker.paintSVG (g, { 0, 0, 9, 13 }); });
    EXPECT_EQ (markerImage.getPixelAt (4, 4).getAlpha(), 0) << "the hole";
    EXPECT_EQ (markerImage.getPixelAt (4, 8).getAlpha(), 255) << "the body";
    // The bottom-left corner is clear because the drop narrows to a tip there.
    EXPECT_EQ (markerImage.getPixelAt (0, 12).getAlpha(), 0) << "the tip narrows";

    ZRTSvg chevron;
    chevron.setData (BinaryData::Orvane_Tag_Chevron_svg, (size_t) BinaryData::Orvane_Tag_Chevron_svgSize);
    // The chevron is drawn at its declared 11 x 7, so x = 5 is its middle column.
    const auto chevronImage = renderDrawing (11, 7, [&] (juce::Graphics& g) { chevron.paintSVG (g, { 0, 0, 11, 7 }); });
    EXPECT_GT (chevronImage.getPixelAt (5, 5).getAlpha(), 128) << "the point at the bottom";
    EXPECT_EQ (chevronImage.getPixelAt (5, 1).getAlpha(), 0);
}

// The test only needs painting to return without crashing at every size, state, icon and variant;
// the pixels are not checked.
TEST (ModuleButtonLooks, EveryLookPaintsAtAnySizeWithOrWithoutIconData)
{
    // The sizes include a zero width, a zero height, a single pixel and a size smaller than most
    // looks' insets.
    const std::vector<juce::Point<int>> sizes { { 0, 20 }, { 20, 0 }, { 1, 1 }, { 4, 4 }, { 120, 40 } };
    const std::vector<State> states { State::off,        State::offHover,    State::on,        State::onHover,
                                      State::pressedOff, State::disabledOff, State::disabledOn };

    // The loop walks the style values from Brakka_MBWidgetTab to Orvane_TagChoicePresetPopup
    // inclusive, so every look in that range is covered.
    for (int value = static_cast<int> (ZRTButtonStyle::Brakka_MBWidgetTab);
         value <= static_cast<int> (ZRTButtonStyle::Orvane_TagChoicePresetPopup); ++value)
    {
        for (const auto& size : sizes)
        {
            for (const auto withIcon : { false, true })
            {
                // Variants -1 to 7 cover the unset tab position, positions 0 to 6 and the
                // out-of-range 7.
                for (int variant = -1; variant <= 7; ++variant)
                {
                    // The rig is built at least 1 x 1; the next line then gives the button its
                    // true size, zero included.
                    LookRig rig (juce::jmax (size.x, 1), juce::jmax (size.y, 1), static_cast<ZRTButtonStyle> (value));
                    rig.button.setBounds (0, 0, size.x, size.y);
                    rig.button.setButtonText ("Play Stream");
                    auto* style = rig.button.styleObject.get();

                    // With an icon the button gets icon data; without one, the looks that load
                    // their own icons have those emptied too, so every drawing path meets a
                    // missing drawable.
                    if (withIcon)
                    {
                        rig.setIcon (squareIcon (6));
                    }
                    else if (auto* toggle = dynamic_cast<ZRTBSOrvane_OnlineOfflineButton*> (style))
                    {
                        // Without data also for the looks' own icons.
                        for (auto* svg : { &toggle->localIcon, &toggle->cloudIcon, &toggle->localSegment, &toggle->cloudSegment })
                            svg->setData (nullptr, 0);
                    }
                    else if (auto* tag = dynamic_cast<ZRTBSOrvane_TagChoicePresetPopup*> (style))
                    {
                        // The chevron is emptied the same way as the toggle's icons.
                        tag->chevron.setData (nullptr, 0);
                    }

                    // Tab looks take the variant as their position, so every position and the
                    // unset -1 are painted.
                    if (auto* brakka = dynamic_cast<ZRTBSBrakka_MBWidgetTab*> (style))
                        brakka->tabPosition = variant;
                    else if (auto* tab = dynamic_cast<ZRTBSOrvane_MBWidgetTab*> (style))
                        tab->tabPosition = variant;
                    else if (auto* nav = dynamic_cast<ZRTBSOrvane_LeftBarNavButton*> (style); nav != nullptr && variant == 0)
                        nav->togglePlainLook();
                    else if (auto* centred = dynamic_cast<ZRTBSOrvane_TextAndSVGCentered*> (style))
                        centred->iconAboveText = variant == 0;
                    else if (variant > 0)
                        break; // the other looks have no variants

                    for (const auto state : states)
                    {
                        // Setting the state on the rig first gives the look's paint the state it
                        // reads from the button.
                        rig.setState (state);
                        // The look paints into an 8 x 8 drawing whatever the button's size, with
                        // the second flag set only for the pressed state.
                        const auto drawn = renderDrawing (8, 8, [&] (juce::Graphics& g) { style->paint (g, true, state == State::pressedOff); });
                        // The width check only shows that painting returned a drawing; the real
                        // test is that painting did not crash.
                        EXPECT_EQ (drawn.getWidth(), 8);
                        // The whole parent is also rendered, so the look paints through the
                        // component's own paint as well.
                        renderComponent (rig.parent);
                    }
                }
            }
        }
    }
}
} // namespace pellix::test

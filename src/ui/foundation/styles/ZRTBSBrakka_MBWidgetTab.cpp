/*
 * Paints one tab of a seven-position tab bar. shapeFor turns tabPosition, the button size and
 * tabCornerSize into a fill path, a left text inset and a content kind. paint fills that path
 * according to toggle and hover state, then draws the icon alone, the text alone, or the text with
 * an icon before it. tabPosition, compactLayout and tabCornerSize are read on every paint, so a
 * change to any of them shows at the next repaint.
 */
#include "ui/foundation/styles/ZRTBSBrakka_MBWidgetTab.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

namespace
{
// Decides which branch paint takes: the early return after the icon, text only, or text followed
// by the icon slot.
enum class TabContent
{
    iconOnly,
    textOnly,
    textAndIcon
};

// Carries everything that depends on the tab position, so paint itself never switches on the
// position.
struct TabShape
{
    juce::Path path;
    // Left inset of the text area in pixels. paint clamps it to the button width and ignores it in
    // the compact layout.
    int inset = 0;
    TabContent content = TabContent::textOnly;
};

/** The corner tabs are taller (or reach higher) than the button, so that only the curved corner
    on the visible edge shows. */
TabShape shapeFor (int position, float w, float h, float r)
{
    // Builds a full-width rounded rectangle that starts at y, rounding only the flagged corners
    // with radius r.
    const auto cornerTab = [&] (float y, float height, bool topLeft, bool topRight, bool bottomLeft, bool bottomRight)
    {
        juce::Path path;
        path.addRoundedRectangle (0.0f, y, w, height, r, r, topLeft, topRight, bottomLeft, bottomRight);
        return path;
    };
    juce::Path plain;
    plain.addRectangle (0.0f, 0.0f, w, h);

    switch (position)
    {
        // The path runs from 0 to 4h. With h = 30 it is 120 tall, its bottom corners lie far below
        // the button, and only the top-left curve shows.
        case 0: return { cornerTab (0.0f, 4.0f * h, true, false, false, false), 0, TabContent::iconOnly };
        case 1:
        case 2: return { plain, 0, TabContent::textOnly };
        case 3: return { cornerTab (0.0f, 4.0f * h, false, true, false, false), 0, TabContent::iconOnly };
        // The path runs from -4h to h. With h = 20 it spans -80 to 20, so only its rounded
        // bottom-left corner lands on the button.
        case 4: return { cornerTab (-4.0f * h, 5.0f * h, false, false, true, false), 25, TabContent::textAndIcon };
        case 5: return { cornerTab (-4.0f * h, 5.0f * h, false, false, false, true), 10, TabContent::textAndIcon };
        case 6: return { plain, 10, TabContent::textAndIcon };
        // Unknown positions get an empty path, inset 0 and textOnly: fillPath draws nothing and
        // the text spans the whole width.
        default: return {};
    }
}
} // namespace

ZRTBSBrakka_MBWidgetTab::ZRTBSBrakka_MBWidgetTab (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
}

void ZRTBSBrakka_MBWidgetTab::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto text = owner->getButtonText();

    const auto shape = shapeFor (tabPosition, (float) w, (float) h, tabCornerSize);
    // Clamping to w keeps w - inset from going negative. With w = 20 and inset 25, the text box
    // ends up 0 wide at x = 20.
    const auto inset = compactLayout ? 0 : juce::jmin (shape.inset, w);

    if (owner->getToggleState())
    {
        // Hovering an on tab draws the same purple at alpha 0xBF, so it looks slightly lighter
        // than an unhovered on tab.
        g.setColour (highlighted ? PURPS_200.withAlpha ((juce::uint8) 0xBF) : PURPS_200);
        g.fillPath (shape.path);
        ZRTModuleLookPainting::setContentColour (g, icon, MONO_000);
    }
    else
    {
        if (highlighted)
        {
            g.setColour (MONO_800);
            g.fillPath (shape.path);
        }

        ZRTModuleLookPainting::setContentColour (g, icon, MONO_100);
    }

    if (shape.content == TabContent::iconOnly)
    {
        // Integer halves: with h = 25 the icon is centred at y = 13, one pixel below the middle.
        drawIconCentredOn (g, { (float) (w / 2), (float) (h / 2 + 1) });
        return;
    }

    const juce::Font tabFont = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    g.setFont (tabFont);
    // The text box starts at the inset and spans the rest of the width, centred in it.
    ZRTModuleLookPainting::drawTextInto (g, text, (float) inset, 0.0f, (float) (w - inset), (float) h, juce::Justification::centred);

    if (shape.content == TabContent::textAndIcon && icon.svgText.isNotEmpty())
    {
        // The icon sits in a 20-pixel slot just before where the centred text starts.
        const auto textWidth = ZRTCompat::getStringBounds (tabFont, text).getWidth();
        // Centre of the text area. With w = 120 and inset 25 this is 25 + 95 / 2 = 72 after
        // integer division. A 40-wide text then starts at 52, and the default offset of -23 puts
        // the icon at 29 to 49, three pixels clear of the text.
        const auto centreX = (float) (inset + (w - inset) / 2);
        const auto offset = compactLayout ? -20.0f - 5.0f : -15.0f - 8.0f;
        // The slot is h - 8 tall from y = 4, leaving four pixels above and below the icon.
        icon.paintSVG (g, { centreX - textWidth / 2.0f + offset, 4.0f, 20.0f, (float) (h - 8) });
    }
}

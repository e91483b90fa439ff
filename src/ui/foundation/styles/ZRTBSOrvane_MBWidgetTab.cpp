/*
 * Paints the left, middle or right tab of a three-part bar. While on, a position-dependent purple
 * shape is filled. The left tab then draws an icon and the others draw text, and grey separator
 * lines follow. Hover only dims the icon or text. tabPosition is read on every paint.
 */
#include "ui/foundation/styles/ZRTBSOrvane_MBWidgetTab.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_MBWidgetTab::ZRTBSOrvane_MBWidgetTab (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
}

void ZRTBSOrvane_MBWidgetTab::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto fw = (float) w;
    const auto fh = (float) h;

    if (owner->getToggleState())
    {
        // The outer tabs reach far below the button: only their curved top corner shows.
        juce::Path tab;
        // Positions other than 0 to 2 leave the path empty, so an on tab fills nothing.
        if (tabPosition == 0)
            tab.addRoundedRectangle (1.0f, 0.0f, fw - 1.0f, 4.0f * fh, 16.0f, 16.0f, true, false, false, false);
        else if (tabPosition == 1)
            tab.addRectangle (0.0f, 0.0f, fw, fh);
        else if (tabPosition == 2)
            tab.addRoundedRectangle (0.0f, 0.0f, fw - 1.0f, 4.0f * fh, 16.0f, 16.0f, false, true, false, false);

        g.setColour (PURPS_300);
        g.fillPath (tab);
    }

    ZRTModuleLookPainting::setContentColour (g, icon, highlighted ? MONO_300 : MONO_100);

    if (tabPosition == 0)
    {
        drawIconCentredOn (g, { (float) owner->getX() + fw * 0.5f, (float) owner->getY() + fh * 0.5f - 1.0f });
    }
    else
    {
        // The text drops two pixels, or less on a button shorter than two pixels.
        const auto margin = (float) juce::jmin (h, 2);
        g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
        ZRTModuleLookPainting::drawTextInto (g, owner->getButtonText(), 0.0f, margin, fw, fh - margin, juce::Justification::centred);
    }

    g.setColour (MONO_600);

    // The middle tab draws lines on both sides, the right tab only on its left, and the left tab
    // none.
    if (tabPosition == 1)
        g.drawLine (fw - 0.5f, 0.0f, fw - 0.5f, fh);
    if (tabPosition == 1 || tabPosition == 2)
        g.drawLine (0.5f, 0.0f, 0.5f, fh);

    // Every tab draws the bottom line. On the middle tab it starts at x = 1, after its left
    // separator.
    g.drawLine (tabPosition == 1 ? 1.0f : 0.0f, fh - 0.5f, fw, fh - 0.5f);
}

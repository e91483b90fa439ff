/*
 * Paints an icon and a text as one centred group, either side by side or stacked. layoutGroup does
 * all the geometry from the button size and the measured widths. paint measures the text with the
 * current font and the icon with measureIconWidth, then draws both where layoutGroup puts them.
 */
#include "ui/foundation/styles/ZRTBSOrvane_TextAndSVGCentered.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

#include <cmath>

ZRTBSOrvane_TextAndSVGCentered::ZRTBSOrvane_TextAndSVGCentered (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_100, MONO_300, PURPS_200, PURPS_100 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    ZRTModuleLookPainting::attachInactiveShadow (*ownerShadow, owner);
}

ZRTBSOrvane_TextAndSVGCentered::GroupLayout ZRTBSOrvane_TextAndSVGCentered::layoutGroup (int w, int h, float textWidth,
                                                                                         float iconWidth) const
{
    // Stacked: the text gets the lower half. The icon centre simplifies to w / 2 + iconOffsetX at
    // a quarter of the height; with h = 40 the text fills 20 to 40 and the icon is centred at y =
    // 10.
    if (iconAboveText)
    {
        const auto half = juce::jmax (h / 2, 0);
        return { { 0.0f, (float) half, (float) w, (float) half },
                 { ((float) w - iconWidth) * 0.5f + iconWidth * 0.5f + iconOffsetX, (float) (half / 2) } };
    }

    // The text box is its measured width rounded up, so that the group is centred as drawn.
    const auto gap = iconWidth > 0.0f ? spacing : 0.0f;
    // Side by side, with w = 100, a text measured at 40.3, an icon 16 wide and spacing 7: the text
    // box is 41, and groupLeft = (100 - 64) / 2 = 18.
    const auto textBoxWidth = (float) (int) std::ceil (textWidth);
    const auto groupLeft = ((float) w - (textBoxWidth + iconWidth + gap)) * 0.5f;

    // Continuing that example, the text starts at (int) (16 + 18 + 7) = 41 and the icon is centred
    // at 18 + 8 = 26. Truncating the text x keeps the text on whole pixels.
    return { { (float) (int) (iconWidth + groupLeft + gap + iconOffsetX), 0.0f, textBoxWidth, (float) h },
             { groupLeft + iconWidth * 0.5f + iconOffsetX, (float) h * 0.5f } };
}

void ZRTBSOrvane_TextAndSVGCentered::paint (juce::Graphics& g, bool highlighted, bool)
{
    if (owner == nullptr)
        return;

    const auto text = owner->getButtonText();
    g.setFont (font);
    ZRTModuleLookPainting::setContentColour (g, icon, getStateColour (highlighted));

    const auto layout = layoutGroup (owner->getWidth(), owner->getHeight(), ZRTCompat::getStringBounds (font, text).getWidth(),
                                     measureIconWidth (icon));
    const auto& area = layout.textArea;
    // Stacked mode uses the style's justification; side by side always uses centredLeft, because
    // the box already sits where the group needs it.
    ZRTModuleLookPainting::drawTextInto (g, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                         iconAboveText ? justification : juce::Justification::centredLeft);
    drawIconCentredOn (g, layout.iconCentre);
}

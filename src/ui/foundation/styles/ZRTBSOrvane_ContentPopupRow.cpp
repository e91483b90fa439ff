/*
 * Paints one row of a content pop-up. The whole row is filled from the four state colours. A
 * hovered off row gets a one-pixel frame. An optional leading icon comes before left-aligned text.
 * The constructor sets the colours and the font and attaches the inactive shadow once.
 */
#include "ui/foundation/styles/ZRTBSOrvane_ContentPopupRow.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_ContentPopupRow::ZRTBSOrvane_ContentPopupRow (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    // The first colour has alpha 0, so that state fills nothing and the menu behind shows through.
    colours = { MONO_700.withAlpha ((juce::uint8) 0), MONO_800, MONO_700, MONO_700 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    ZRTModuleLookPainting::attachInactiveShadow (*ownerShadow, owner);
}

void ZRTBSOrvane_ContentPopupRow::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    g.setFont (font);

    if (owner->getToggleState())
    {
        g.fillAll (highlighted ? colours.onHover : colours.on);
        ZRTModuleLookPainting::setContentColour (g, icon, MONO_100);
    }
    else
    {
        g.fillAll (highlighted ? colours.offHover : colours.off);

        if (highlighted)
        {
            // The hover frame takes the on colour, so hovering an off row outlines it in the
            // selected fill.
            g.setColour (colours.on);
            g.drawRect (0, 0, w, h, 1);
        }

        ZRTModuleLookPainting::setContentColour (g, icon, MONO_300);
    }

    const auto text = owner->getButtonText();

    if (icon.drawable != nullptr)
    {
        // The icon sits centred on x = 12.5. The text then starts at 25 and ends at w - 20;
        // without an icon it runs from 7 to w - 19.
        drawIconCentredOn (g, { 12.5f, (float) h * 0.5f });
        ZRTModuleLookPainting::drawTextInto (g, text, 25.0f, 0.0f, (float) (w - 45), (float) h, juce::Justification::centredLeft);
    }
    else
    {
        ZRTModuleLookPainting::drawTextInto (g, text, 7.0f, 0.0f, (float) (w - 26), (float) h, juce::Justification::centredLeft);
    }
}

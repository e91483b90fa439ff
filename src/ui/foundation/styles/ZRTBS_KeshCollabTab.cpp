/*
 * Paints a collaboration tab. Toggled on or pressed counts as active and shows a solid card,
 * lighter when hovered, with fully opaque text. An inactive tab has a zero-alpha card at rest, a
 * translucent one when hovered, and dimmed text.
 */
#include "ui/foundation/styles/ZRTBS_KeshCollabTab.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTKeshCollabPainting.h"

ZRTBS_KeshCollabTab::ZRTBS_KeshCollabTab (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::KeshCollab::A2RGMono12pt;
    cornerRadius = 5.0f;
}

void ZRTBS_KeshCollabTab::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto active = owner->getToggleState() || down;

    const auto solid = juce::Colour (highlighted ? 0xFF646464 : 0xFF272727);
    const auto fill = active ? solid : juce::Colour (highlighted ? 0x4C272727 : 0x00272727);
    // The same colour is passed as both fill and border, so no separate outline shows.
    ZRTKeshCollabPainting::drawCard (g, w, h, ZRTKeshCollabPainting::cornerSizeFor (cornerRadius, w, h), fill, fill);

    g.setFont (font);
    g.setColour (juce::Colour (active ? 0xFFD9D9D9 : 0x4CD9D9D9));
    ZRTKeshCollabPainting::drawUpperCaseLabel (g, owner->getButtonText(), w, h);
}

/*
 * Paints the primary button of the collaboration panels. drawCard draws a grey card with a lighter
 * border, then the optional icon and the upper-cased text are drawn in light grey. The toggle
 * state and press are not read, so only hover changes the look.
 */
#include "ui/foundation/styles/ZRTBS_KeshCollabPrimary.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTKeshCollabPainting.h"

ZRTBS_KeshCollabPrimary::ZRTBS_KeshCollabPrimary (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::KeshCollab::A2RGMono12pt;
    cornerRadius = 5.0f;
}

juce::Point<float> ZRTBS_KeshCollabPrimary::getIconCentre (int w, int h, bool hasText)
{
    // Example: w 120, h 32 gives (18, 16) with text and (60, 16) without.
    return { hasText ? (float) h * 0.5f + 2.0f : (float) w * 0.5f, (float) h * 0.5f };
}

void ZRTBS_KeshCollabPrimary::paint (juce::Graphics& g, bool highlighted, bool)
{
    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    // The hover colours below keep the same RGB and differ only in their top (alpha) byte, so
    // hovering fades the card instead of recolouring it.
    const auto content = juce::Colour (0xFFD9D9D9);

    ZRTKeshCollabPainting::drawCard (g, w, h, ZRTKeshCollabPainting::cornerSizeFor (cornerRadius, w, h),
                                     juce::Colour (highlighted ? 0x4C494949 : 0xFF494949),
                                     juce::Colour (highlighted ? 0x4CACACAC : 0xFFACACAC));

    g.setFont (font);
    g.setColour (content);

    const auto text = owner->getButtonText();
    const auto hasText = text.trim().isNotEmpty();

    // The icon is drawn only when a drawable exists; whitespace-only text counts as none, which
    // centres the icon.
    if (icon.drawable != nullptr)
    {
        icon.setColour (content, false);
        drawIconCentredOn (g, getIconCentre (w, h, hasText));
    }

    // Upper-casing happens only at draw time, so the button's own text keeps its case.
    if (hasText)
        g.drawText (text.toUpperCase(), juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), juce::Justification::centred, true);
}

/*
 * Paints a 1-pixel outlined rounded rectangle holding an optional icon and optional text. Toggled
 * on or pressed counts as active. The outline colour is picked from colours by active and hover.
 * Content takes the outline's colour while active and contentColour otherwise. The icon is drawn
 * first, then the text, then the outline on top.
 */
#include "ui/foundation/styles/ZRTBS_FlatStroke.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_FlatStroke::ZRTBS_FlatStroke (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton),
      contentColour (ZRTInterfaceDefines::Colors::MONO_100)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_700, PURPS_200, PURPS_200, PURPS_100 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;
    cornerRadius = 7.0f;
}

void ZRTBS_FlatStroke::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto text = owner->getButtonText();
    const auto active = owner->getToggleState() || down;
    const auto strokeColour = active ? (highlighted ? colours.onHover : colours.on) : (highlighted ? colours.offHover : colours.off);
    const auto ink = active ? strokeColour : contentColour;
    // Text that is only whitespace counts as none, so the icon moves to the button's middle.
    const auto hasText = text.trim().isNotEmpty();

    if (icon.sourceData != nullptr)
    {
        // With text, the icon is centred in a square of side h at the left end, shifted 2 pixels
        // right: h 30 gives (17, 15).
        const auto centre = hasText ? juce::Point<float> ((float) h * 0.5f + 2.0f, (float) h * 0.5f)
                                    : juce::Point<float> ((float) w * 0.5f, (float) h * 0.5f);
        icon.setColour (ink, false);
        drawIconCentredOn (g, centre + iconOffset);
    }

    if (hasText)
    {
        g.setColour (ink);
        g.setFont (font);
        g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);
    }

    g.setColour (strokeColour);
    // The half-pixel inset and the w - 1, h - 1 size keep the 1-pixel stroke inside the bounds.
    // The radius is capped at half the smaller side, so a low button becomes a pill.
    g.drawRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0),
                            juce::jmin (cornerRadius, (float) w * 0.5f, (float) h * 0.5f), 1.0f);
}

/*
 * Paints an icon followed by text as one group. paint measures the text in INTERTEXT_BASE, rounded
 * up, and takes the icon width from iconWidth or from the icon's drawn outline. placeContent turns
 * those widths, the justification, the gap and the offset into an icon centre and a text start.
 * Icon and text are drawn in one colour: onHover while pressed, the state colour otherwise.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVGText.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

#include <cmath>

ZRTBS_FlatSVGText::ZRTBS_FlatSVGText (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton),
      textFont (ZRTInterfaceDefines::Fonts::INTERTEXT_BASE)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_000, MONO_200, MONO_400, PURPS_200 };
}

ZRTBS_FlatSVGText::ContentPlacement ZRTBS_FlatSVGText::placeContent (int w, float measuredIconWidth, float textWidth) const
{
    // iconWidth -1 means the measured outline width is used; any other value overrides it.
    const auto layoutIconWidth = iconWidth != -1 ? (float) iconWidth : measuredIconWidth;
    // Example: w 120, text 40, icon 16, gap 6 gives slack 58; centred, x0 is 29, the icon centre
    // is 37 and the text starts at 29 + 6 + 16 = 51.
    const auto slack = (float) w - (textWidth + layoutIconWidth + (float) iconTextGap);

    auto x0 = 0.0f;
    // Centring is tested first, so a value with both the centred and right flags centres.
    if ((contentJustification & juce::Justification::horizontallyCentred) != 0)
        x0 = slack * 0.5f;
    else if ((contentJustification & juce::Justification::right) != 0)
        x0 = slack;
    x0 += (float) contentOffsetX;

    // jmax stops a negative width from moving the icon centre left of x0; the text start uses the
    // raw width.
    return { x0 + juce::jmax (layoutIconWidth, 0.0f) * 0.5f, x0 + (float) iconTextGap + layoutIconWidth };
}

void ZRTBS_FlatSVGText::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = (float) owner->getHeight();
    const auto text = owner->getButtonText();
    const auto colour = down ? colours.onHover : getStateColour (highlighted);

    // The layout measures the text in the look's own face even when a caller draws it in another.
    const auto textWidth = std::ceil (ZRTCompat::getStringBounds (ZRTInterfaceDefines::Fonts::INTERTEXT_BASE, text).getWidth());
    // With a fixed iconWidth the outline is not measured, since placeContent ignores
    // measuredIconWidth then.
    const auto measuredIconWidth = iconWidth != -1 ? 0.0f : ZRTButtonStylePainting::iconOutlineWidth (icon);
    const auto placement = placeContent (w, measuredIconWidth, textWidth);

    g.setFont (textFont);
    g.setColour (colour);
    // The box is exactly textWidth wide, so textX alone decides where the text sits.
    g.drawText (text, juce::Rectangle<float> (placement.textX, 0.0f, juce::jmax (textWidth, 0.0f), h), juce::Justification::centred, true);

    icon.setColour (colour, false);
    drawIconCentredOn (g, { placement.iconCentreX, h * 0.5f });
}

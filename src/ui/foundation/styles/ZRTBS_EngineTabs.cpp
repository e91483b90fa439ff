/*
 * Paints an engine tab. resized rebuilds the pill outline for the owner's current size, and paint
 * reuses it, so the outline is empty until resized has run. While on, the tab is filled and
 * outlined with grey vertical gradients; while off, only the outline is stroked, with a gradient
 * when hovered and flat grey otherwise. Text and icon share one colour. Without a drawable the
 * text is centred alone; with one, layOutIconAndText places the icon to the left of text measured
 * in the tab's font.
 */
#include "ui/foundation/styles/ZRTBS_EngineTabs.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_EngineTabs::ZRTBS_EngineTabs (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;
}

void ZRTBS_EngineTabs::resized()
{
    outline = ZRTButtonStylePainting::makeRoundedPill (getOwnerWidth(), getOwnerHeight(), 8.0f);
}

ZRTBS_EngineTabs::IconAndTextLayout ZRTBS_EngineTabs::layOutIconAndText (int w, int h, float textWidth)
{
    // Example: w 100, text 60 wide gives 50 - 20 = 30, so the text starts at x 30 and the icon
    // centre at (15, h / 2); jmin caps the start at w.
    const auto textX = juce::jmin ((float) w, (float) w * 0.5f - textWidth / 3.0f);
    return { textX, { textX - 15.0f, (float) h * 0.5f } };
}

float ZRTBS_EngineTabs::measureTextWidth (const juce::Font& textFont, const juce::String& text)
{
    return ZRTCompat::getStringBounds (textFont, text).getWidth();
}

void ZRTBS_EngineTabs::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto isOn = owner->getToggleState();
    // Each gradient is built on every paint from the current width and height, so it follows
    // resizes without being cached.
    const auto vertical = [&] (juce::Colour top, juce::Colour bottom)
    { return ZRTButtonStylePainting::opaqueVerticalGradient (top, bottom, (float) w * 0.5f, h); };

    if (isOn)
    {
        ZRTButtonStylePainting::fillAndOutline (g, outline, { vertical (MONO_500, MONO_700), vertical (MONO_400, MONO_600) });
    }
    else
    {
        // An off tab gets no face fill; only the stroke is painted.
        g.setFillType (highlighted ? vertical (MONO_400, MONO_600) : juce::FillType (MONO_600));
        ZRTButtonStylePainting::strokeOutline (g, outline);
    }

    // A press alone does not brighten the content, because the down flag is ignored.
    const auto content = isOn || highlighted ? MONO_100 : MONO_300;
    g.setColour (content);
    // The icon is recoloured on every paint, so it always matches the text colour.
    icon.setColour (content, false);
    g.setFont (font);

    const auto text = owner->getButtonText();

    if (icon.drawable == nullptr)
    {
        g.drawText (text, juce::Rectangle<float> (0.0f, 0.0f, (float) w, (float) h), juce::Justification::centred, true);
        return;
    }

    // The text is measured in the same font set on g, so the layout matches what drawText draws.
    const auto layout = layOutIconAndText (w, h, measureTextWidth (font, text));
    drawIconCentredOn (g, layout.iconCentre);
    // The box runs from textX to the right edge and is left-justified, so the text begins exactly
    // where the layout put it.
    g.drawText (text, juce::Rectangle<float> (layout.textX, 0.0f, (float) w - layout.textX, (float) h), juce::Justification::centredLeft, true);
}

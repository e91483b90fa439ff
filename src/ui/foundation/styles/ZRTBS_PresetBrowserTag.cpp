/*
 * Paints look 21: a filled pill the owner's size with centred text, whose fill and text colours
 * come from whether the tag looks on, which is the toggle state flipped while pressed, and whether
 * it is hovered or pressed.
 */
#include "ui/foundation/styles/ZRTBS_PresetBrowserTag.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_PresetBrowserTag::ZRTBS_PresetBrowserTag (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_200, MONO_400, BLUE_300, PURPS_200 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
}

void ZRTBS_PresetBrowserTag::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto active = highlighted || down;
    // Example: on and pressed gives looksOn false and active true, so the off-hover fill and
    // MONO_200 text; off and pressed gives the on-hover fill and MONO_100 text.
    const auto looksOn = owner->getToggleState() != down;

    const auto fill = looksOn ? (active ? colours.onHover : colours.on) : (active ? colours.offHover : colours.off);
    const auto text = looksOn ? MONO_100 : (active ? MONO_200 : MONO_600);

    g.setColour (fill);
    // The pill is rebuilt from the owner's size on each paint, so no resized handling is needed.
    g.fillPath (ZRTButtonStylePainting::makePill (w, h));

    g.setColour (text);
    g.setFont (font);
    g.drawText (owner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

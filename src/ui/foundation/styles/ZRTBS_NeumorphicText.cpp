/*
 * Paints a neumorphic text pill with a cast shadow. resized builds the pill outline and hands it
 * to ownerShadow. paint picks a face and outline from pillLook using the purple PillColours set,
 * or a fixed pressed look, fills and outlines the pill, then draws centred white text.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicText.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicText::ZRTBS_NeumorphicText (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    castShadowWhileEnabled (10);
}

void ZRTBS_NeumorphicText::resized()
{
    outline = ZRTButtonStylePainting::pillOutline (getOwnerWidth(), getOwnerHeight());
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicText::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const auto isOn = owner != nullptr && owner->getToggleState();

    const ZRTButtonStylePainting::Gradients gradient { w, h };
    const ZRTButtonStylePainting::PillColours purple { gradient.vertical (MONO_600, MONO_700), PURPS_200,
                                                       BLUE_300, PURPS_200, PURPS_200, PURPS_400 };
    // A press overrides the toggle and hover looks with a diagonal purple-to-blue face and a
    // PURPS_100 outline.
    const auto look = down ? ZRTButtonStylePainting::FaceAndOutline { gradient.diagonal (PURPS_200, BLUE_300), juce::FillType (PURPS_100) }
                           : ZRTButtonStylePainting::pillLook (gradient, purple, isOn, highlighted);

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    // A null owner still gets its pill painted, but no text, because the text comes from the
    // owner.
    if (owner == nullptr)
        return;

    g.setColour (MONO_000);
    g.setFont (font);
    g.drawText (owner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

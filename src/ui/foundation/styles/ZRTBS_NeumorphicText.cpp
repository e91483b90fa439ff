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

    ZRTButtonStylePainting::FaceAndOutline look;

    if (down)
        look = { gradient.diagonal (PURPS_200, BLUE_300), juce::FillType (PURPS_100) };
    else if (! isOn && highlighted)
        look = { gradient.vertical (MONO_600, MONO_700), juce::FillType (PURPS_200) };
    else if (isOn && highlighted)
        look = { gradient.diagonal (BLUE_300, PURPS_200), juce::FillType (MONO_000) };
    else if (isOn)
        look = { gradient.diagonal (BLUE_300, PURPS_200), gradient.diagonal (PURPS_200, PURPS_400) };
    else
        look = { gradient.vertical (MONO_600, MONO_700), gradient.vertical (MONO_400, MONO_600) };

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    if (owner == nullptr)
        return;

    g.setColour (MONO_000);
    g.setFont (font);
    g.drawText (owner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

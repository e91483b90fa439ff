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
    const auto outlineWidth = (float) juce::jmax (getOwnerWidth() - 1, 0);
    const auto outlineHeight = (float) juce::jmax (getOwnerHeight() - 1, 0);

    outline.clear();
    outline.addRoundedRectangle (0.5f, 0.5f, outlineWidth, outlineHeight, outlineHeight * 0.5f, outlineHeight * 0.5f,
                                 true, true, true, true);
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicText::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const auto isOn = owner != nullptr && owner->getToggleState();

    const juce::Point<float> diagonalStart (2.0f, 2.0f), diagonalEnd ((float) (w - 4), (float) (h - 4));
    const juce::Point<float> verticalStart ((float) (w / 2), 0.0f), verticalEnd ((float) (w / 2), (float) h);
    const auto diagonal = [&] (juce::Colour a, juce::Colour b) { return juce::FillType (juce::ColourGradient (a, diagonalStart, b, diagonalEnd, false)); };
    const auto vertical = [&] (juce::Colour a, juce::Colour b) { return juce::FillType (juce::ColourGradient (a, verticalStart, b, verticalEnd, false)); };

    ZRTButtonStylePainting::FaceAndOutline look;

    if (down)
        look = { diagonal (PURPS_200, BLUE_300), juce::FillType (PURPS_100) };
    else if (! isOn && highlighted)
        look = { vertical (MONO_600, MONO_700), juce::FillType (PURPS_200) };
    else if (isOn && highlighted)
        look = { diagonal (BLUE_300, PURPS_200), juce::FillType (MONO_000) };
    else if (isOn)
        look = { diagonal (BLUE_300, PURPS_200), diagonal (PURPS_200, PURPS_400) };
    else
        look = { vertical (MONO_600, MONO_700), vertical (MONO_400, MONO_600) };

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    if (owner == nullptr)
        return;

    g.setColour (MONO_000);
    g.setFont (font);
    g.drawText (owner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

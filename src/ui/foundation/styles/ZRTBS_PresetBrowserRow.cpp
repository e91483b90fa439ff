#include "ui/foundation/styles/ZRTBS_PresetBrowserRow.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_PresetBrowserRow::ZRTBS_PresetBrowserRow (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;
}

void ZRTBS_PresetBrowserRow::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto isOn = owner->getToggleState();

    if (isOn || highlighted)
    {
        const juce::Point<float> top (0.0f, 0.0f), bottom (0.0f, (float) h);
        const auto vertical = [&] (juce::Colour a, juce::Colour b)
        { return juce::FillType (juce::ColourGradient (a.withAlpha (1.0f), top, b.withAlpha (1.0f), bottom, false)); };

        const auto look = isOn ? ZRTButtonStylePainting::FaceAndOutline { vertical (PURPS_200, BLUE_300), juce::FillType (PURPS_200) }
                               : ZRTButtonStylePainting::FaceAndOutline { juce::FillType (MONO_800), vertical (MONO_400, MONO_600) };
        ZRTButtonStylePainting::fillAndOutline (g, ZRTButtonStylePainting::makePill (w, h), look);
    }

    g.setColour (MONO_100);
    g.setFont (font);
    g.drawText (owner->getButtonText(), juce::Rectangle<float> (14.0f, 7.0f, 200.0f, 14.0f), juce::Justification::centredLeft, true);
}

/*
 * Paints look 22 on each call: when the row is on or hovered it builds a pill the owner's size and
 * fills and outlines it, with on taking priority over hover, and then it draws the text at a fixed
 * inset.
 */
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
    using ZRTButtonStylePainting::opaqueVerticalGradient;

    if (owner == nullptr)
        return;

    const auto h = owner->getHeight();

    // Neither on nor hovered: no pill is drawn, only the text over what lies behind.
    if (const auto isOn = owner->getToggleState(); isOn || highlighted)
    {
        // Both gradients span y 0 to h, so they match the row's present height on every paint.
        const auto look = isOn ? ZRTButtonStylePainting::FaceAndOutline { opaqueVerticalGradient (PURPS_200, BLUE_300, 0.0f, h), juce::FillType (PURPS_200) }
                               : ZRTButtonStylePainting::FaceAndOutline { juce::FillType (MONO_800), opaqueVerticalGradient (MONO_400, MONO_600, 0.0f, h) };
        ZRTButtonStylePainting::fillAndOutline (g, ZRTButtonStylePainting::makePill (owner->getWidth(), h), look);
    }

    g.setColour (MONO_100);
    g.setFont (font);
    // The text box is fixed at (14, 7), 200 by 14, whatever the row's size; longer text is
    // shortened with an ellipsis.
    g.drawText (owner->getButtonText(), juce::Rectangle<float> (14.0f, 7.0f, 200.0f, 14.0f), juce::Justification::centredLeft, true);
}

/*
 * Paints the right-flanked counterpart of the left distortion tab. It is filled and stroked purple
 * while on and near black while off. Hover only dims the icon, which sits left of centre.
 */
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabRight.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_DistortionTabRight::ZRTBSOrvane_DistortionTabRight (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
}

void ZRTBSOrvane_DistortionTabRight::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto tab = ZRTModuleLookPainting::distortionTabOutline (w, h, true);

    if (owner->getToggleState())
    {
        g.setColour (PURPS_200);
        g.fillPath (tab);
        ZRTModuleLookPainting::strokeOutline (g, tab, 2.0f);
    }
    else
    {
        // The off tab is stroked and then filled in the same near-black colour, so the fill covers
        // the inner half of the stroke.
        g.setColour (MONO_900);
        ZRTModuleLookPainting::strokeOutline (g, tab, 2.0f);
        g.fillPath (tab);
    }

    icon.setColour (highlighted ? MONO_300 : MONO_100, false);
    // The icon is centred 40% across the inner width: with w = 52 that is 1 + 0.4 × 50 = 21.
    drawIconCentredOn (g, { 1.0f + 0.4f * (float) juce::jmax (w - 2, 0), (float) (h / 2) });
}

/*
 * Paints a tab whose outline, with a curved left flank, comes from distortionTabOutline. The tab
 * is filled and stroked in one colour, and a light icon sits right of centre. Only the combination
 * of off and hovered changes the colour.
 */
#include "ui/foundation/styles/ZRTBSOrvane_DistortionTabLeft.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_DistortionTabLeft::ZRTBSOrvane_DistortionTabLeft (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
}

void ZRTBSOrvane_DistortionTabLeft::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto tab = ZRTModuleLookPainting::distortionTabOutline (w, h, false);

    // Purple also while off: only hovering an inactive tab greys it.
    g.setColour (! owner->getToggleState() && highlighted ? MONO_400 : PURPS_200);
    g.fillPath (tab);
    ZRTModuleLookPainting::strokeOutline (g, tab, 2.0f);

    icon.setColour (MONO_000, false);
    // The icon is centred 60% across the inner width: with w = 52 that is 1 + 0.6 × 50 = 31.
    drawIconCentredOn (g, { 1.0f + 0.6f * (float) juce::jmax (w - 2, 0), (float) (h / 2) });
}

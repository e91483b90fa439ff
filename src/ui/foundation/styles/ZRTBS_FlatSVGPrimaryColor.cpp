/*
 * Paints the icon in palette colours chosen inside paint, so colours is never read. Pressed gives
 * MONO_000. Off gives PURPS_200 when hovered and PURPS_100 otherwise. On gives MONO_000 when
 * hovered and MONO_400 otherwise.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVGPrimaryColor.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_FlatSVGPrimaryColor::ZRTBS_FlatSVGPrimaryColor (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
}

void ZRTBS_FlatSVGPrimaryColor::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    const auto isOn = owner != nullptr && owner->getToggleState();
    const auto colour = down ? MONO_000
                        : ! isOn ? (highlighted ? PURPS_200 : PURPS_100)
                                 : (highlighted ? MONO_000 : MONO_400);

    icon.setColour (colour, false);
    // Integer division centres the icon on whole pixels: a 25-pixel button centres at 12, not
    // 12.5.
    drawIconCentredOn (g, { (float) (getOwnerWidth() / 2), (float) (getOwnerHeight() / 2) });
}

/*
 * Paints a neumorphic pill with a cast shadow. resized builds the inset pill outline and hands it
 * to ownerShadow. paint passes the outline, the toggle state, hover and two gradient pairs to
 * paintDiscPill. It then makes the icon white when on and draws the icon centred in the area inset
 * by one pixel.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicSVGAlt1.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicSVGAlt1::ZRTBS_NeumorphicSVGAlt1 (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    castShadowWhileEnabled (15);
}

void ZRTBS_NeumorphicSVGAlt1::resized()
{
    outline = ZRTButtonStylePainting::insetPillOutline (getOwnerWidth(), getOwnerHeight());
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicSVGAlt1::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const ZRTButtonStylePainting::Gradients gradient { w, h };
    const auto isOn = owner != nullptr && owner->getToggleState();

    ZRTButtonStylePainting::paintDiscPill (g, outline, gradient, isOn, highlighted, gradient.corners (PURPS_200, PURPS_400),
                                           gradient.corners (BLUE_300, PURPS_200));

    // Only the on states recolour the icon, so it stays white after the button is switched off.
    if (isOn)
        icon.setColour (MONO_000, false);

    // The centre is taken in the area inset by one pixel, using integer maths: w 24 gives 1 + 11 =
    // 12, and w 25 gives 1 + 23 / 2 = 12.
    drawIconCentredOn (g, { (float) (1 + juce::jmax (w - 2, 0) / 2), (float) (1 + juce::jmax (h - 2, 0) / 2) });
}

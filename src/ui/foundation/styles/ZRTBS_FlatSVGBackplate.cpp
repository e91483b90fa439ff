/*
 * Paints a backplate rounded by 4 pixels behind the icon. The plate is on while toggled on,
 * offHover while hovered and off, and off otherwise. The icon is drawn in whatever colour it
 * already has, since paint never recolours it.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVGBackplate.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_FlatSVGBackplate::ZRTBS_FlatSVGBackplate (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    // MONO_500 at zero alpha keeps the plate invisible at rest while keeping the same hue as the
    // on colour.
    colours.off = MONO_500.withAlpha ((juce::uint8) 0);
    colours.offHover = MONO_800;
    colours.on = MONO_500;
}

void ZRTBS_FlatSVGBackplate::paint (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getOwnerWidth();
    const auto h = (float) getOwnerHeight();
    const auto isOn = owner != nullptr && owner->getToggleState();

    // Hovering an "on" button keeps the "on" plate: onHover is not part of this look.
    g.setColour (isOn ? colours.on : highlighted ? colours.offHover : colours.off);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 4.0f);

    drawIconCentredOn (g, { w * 0.5f, h * 0.5f });
}

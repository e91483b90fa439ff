/*
 * Shows one of two icons picked by the toggle state, centred on the button. On every paint the
 * icon is recoloured: colours.onHover while pressed, otherwise getStateColour for the hover flag.
 */
#include "ui/foundation/styles/ZRTBS_FlatDualSVG.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_FlatDualSVG::ZRTBS_FlatDualSVG (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_100, MONO_300, MONO_400, PURPS_200 };
}

void ZRTBS_FlatDualSVG::paint (juce::Graphics& g, bool highlighted, bool down)
{
    // A null owner counts as off, so the off icon is drawn.
    auto& shown = owner != nullptr && owner->getToggleState() ? secondIcon : icon;

    shown.setColour (down ? colours.onHover : getStateColour (highlighted), false);
    drawSvgCentredOn (g, shown, { (float) getOwnerWidth() * 0.5f, (float) getOwnerHeight() * 0.5f });
}

/*
 * Paints the icon alone at the button's centre. On every paint it is recoloured: colours.onHover
 * while pressed, whatever the toggle state, and getStateColour for the hover flag otherwise.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVGAlt.h"

#include "definitions/ZRTInterfaceDefines.h"

ZRTBS_FlatSVGAlt::ZRTBS_FlatSVGAlt (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_100, MONO_300, YELLOW_100, YELLOW_200 };
}

void ZRTBS_FlatSVGAlt::paint (juce::Graphics& g, bool highlighted, bool down)
{
    icon.setColour (down ? colours.onHover : getStateColour (highlighted), false);
    drawIconCentredOn (g, { (float) getOwnerWidth() * 0.5f, (float) getOwnerHeight() * 0.5f });
}

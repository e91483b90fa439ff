/*
 * Paints the icon alone at the owner's centre. On every paint the icon is recoloured with
 * getStateColour for the hover flag, and the press flag is ignored.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVG.h"

#include "definitions/ZRTInterfaceDefines.h"

ZRTBS_FlatSVG::ZRTBS_FlatSVG (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_000, MONO_300, MONO_400, PURPS_200 };
}

void ZRTBS_FlatSVG::paint (juce::Graphics& g, bool highlighted, bool)
{
    icon.setColour (getStateColour (highlighted), false);
    drawIconCentredOn (g, { (float) getOwnerWidth() * 0.5f, (float) getOwnerHeight() * 0.5f });
}

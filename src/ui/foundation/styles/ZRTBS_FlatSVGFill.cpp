/*
 * Paints a filled ellipse over the whole button, onFillColour while toggled on and offFillColour
 * otherwise, then the centred icon recoloured with getStateColour for the hover flag. The two fill
 * colours are public fields, so callers can change them after construction.
 */
#include "ui/foundation/styles/ZRTBS_FlatSVGFill.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_FlatSVGFill::ZRTBS_FlatSVGFill (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton),
      offFillColour (ZRTInterfaceDefines::Colors::MONO_800),
      onFillColour (ZRTInterfaceDefines::Colors::MONO_900)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_100, MONO_300, PURPS_200, PURPS_100 };
}

void ZRTBS_FlatSVGFill::paint (juce::Graphics& g, bool highlighted, bool)
{
    const auto w = (float) getOwnerWidth();
    const auto h = (float) getOwnerHeight();

    g.setColour (owner != nullptr && owner->getToggleState() ? onFillColour : offFillColour);
    // The ellipse spans the full bounds, so a button that is not square gets an oval rather than a
    // circle.
    g.fillEllipse (0.0f, 0.0f, w, h);

    icon.setColour (getStateColour (highlighted), false);
    drawIconCentredOn (g, { w * 0.5f, h * 0.5f });
}

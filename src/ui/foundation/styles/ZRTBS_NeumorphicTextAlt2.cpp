/*
 * Paints look 3: resized stores a pill outline used by both the shadow and the face, and paint
 * picks the pill's fill and outline from one colour set by toggle state and hover, then centres
 * the label.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt2.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicTextAlt2::ZRTBS_NeumorphicTextAlt2 (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    castShadowWhileEnabled (12);
}

void ZRTBS_NeumorphicTextAlt2::resized()
{
    outline = ZRTButtonStylePainting::pillOutline (getOwnerWidth(), getOwnerHeight());
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicTextAlt2::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;
    namespace Painting = ZRTButtonStylePainting;

    const Painting::Gradients gradient { getOwnerWidth(), getOwnerHeight() };
    // The first entry is the face's fill type, here a flat colour instead of a gradient, which
    // keeps the face solid while off.
    const Painting::PillColours solidWhileOff { juce::FillType (MONO_600), PURPS_200, BLUE_300, PURPS_200, PURPS_200, PURPS_400 };

    // A null owner counts as off; the pill is painted even then, and only the label is skipped.
    Painting::fillAndOutline (g, outline, Painting::pillLook (gradient, solidWhileOff, owner != nullptr && owner->getToggleState(), highlighted));

    if (owner != nullptr)
        Painting::drawCentredLabel (g, owner->getButtonText(), gradient.w, gradient.h);
}

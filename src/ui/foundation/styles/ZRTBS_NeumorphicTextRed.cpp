/*
 * Paints look 1 with the same flow as look 3: resized stores a pill for shadow and face, and paint
 * chooses from a red and orange colour set by toggle state and hover, then centres the label.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicTextRed.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicTextRed::ZRTBS_NeumorphicTextRed (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    castShadowWhileEnabled (10);
}

void ZRTBS_NeumorphicTextRed::resized()
{
    outline = ZRTButtonStylePainting::pillOutline (getOwnerWidth(), getOwnerHeight());
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicTextRed::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;
    namespace Painting = ZRTButtonStylePainting;

    const Painting::Gradients gradient { getOwnerWidth(), getOwnerHeight() };
    // The off face here is a grey gradient built from the Gradients made for the present width and
    // height, so it is rebuilt on each paint.
    const Painting::PillColours red { gradient.vertical (MONO_600, MONO_700), RED_100, RED_100, ORANGE_100, ORANGE_100, RED_100 };

    // A null owner counts as off; the pill is painted even then, and only the label is skipped.
    Painting::fillAndOutline (g, outline, Painting::pillLook (gradient, red, owner != nullptr && owner->getToggleState(), highlighted));

    if (owner != nullptr)
        Painting::drawCentredLabel (g, owner->getButtonText(), gradient.w, gradient.h);
}

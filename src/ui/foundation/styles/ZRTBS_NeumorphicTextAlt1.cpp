/*
 * Paints look 2 in two steps: resized builds an inset pill and hands it to the owner's shadow, and
 * paint fills that stored pill through the shared painting helpers by toggle state and hover, then
 * draws the label on top, either through the musical-sign text path or as a plain centred label.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicTextAlt1.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTGraphicHelpers.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicTextAlt1::ZRTBS_NeumorphicTextAlt1 (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    castShadowWhileEnabled (15);
}

void ZRTBS_NeumorphicTextAlt1::resized()
{
    // paint fills this stored path, so resized must have run before the face has a shape.
    outline = ZRTButtonStylePainting::insetPillOutline (getOwnerWidth(), getOwnerHeight());
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicTextAlt1::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;
    namespace Painting = ZRTButtonStylePainting;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const Painting::Gradients gradient { w, h };

    // A missing owner counts as off, so the pill is still painted; only the label below needs the
    // owner.
    Painting::paintDiscPill (g, outline, gradient, owner != nullptr && owner->getToggleState(), highlighted,
                             gradient.corners (BLUE_300, PURPS_200), gradient.corners (PURPS_200, PURPS_400));

    if (owner == nullptr)
        return;

    if (drawWithMusicalNotes)
    {
        auto label = ZRTGraphicHelpers::escapeMusicalNotes (owner->getButtonText(), ZRTInterfaceDefines::Fonts::INTERTEXT_SM, MONO_000);
        label.setJustification (juce::Justification::centred);
        label.draw (g, { 0.0f, 0.0f, (float) w, (float) h });
        return;
    }

    Painting::drawCentredLabel (g, owner->getButtonText(), w, h);
}

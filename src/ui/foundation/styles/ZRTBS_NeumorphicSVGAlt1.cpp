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
    namespace Painting = ZRTButtonStylePainting;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const Painting::Gradients gradient { w, h };

    if (owner == nullptr || ! owner->getToggleState())
    {
        Painting::fillAndOutline (g, outline, { juce::FillType (MONO_600), highlighted ? juce::FillType (PURPS_200) : Painting::noOutline() });
    }
    else
    {
        Painting::fillAndOutline (g, outline, { highlighted ? juce::FillType (MONO_000) : gradient.corners (PURPS_200, PURPS_400), Painting::noOutline() });
        Painting::fillInnerDisc (g, w, h, highlighted ? gradient.corners (PURPS_200, PURPS_400) : gradient.corners (BLUE_300, PURPS_200));
        icon.setColour (MONO_000, false);
    }

    drawIconCentredOn (g, { (float) (1 + juce::jmax (w - 2, 0) / 2), (float) (1 + juce::jmax (h - 2, 0) / 2) });
}

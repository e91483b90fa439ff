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

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const ZRTButtonStylePainting::Gradients gradient { w, h };

    ZRTButtonStylePainting::FaceAndOutline look;

    if (owner == nullptr || ! owner->getToggleState())
        look = { juce::FillType (MONO_600), highlighted ? juce::FillType (PURPS_200) : gradient.vertical (MONO_400, MONO_600) };
    else
        look = { gradient.diagonal (BLUE_300, PURPS_200),
                 highlighted ? juce::FillType (MONO_000) : gradient.diagonal (PURPS_200, PURPS_400) };

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    if (owner != nullptr)
        ZRTButtonStylePainting::drawCentredLabel (g, owner->getButtonText(), w, h);
}

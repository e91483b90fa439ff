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

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const ZRTButtonStylePainting::Gradients gradient { w, h };

    ZRTButtonStylePainting::FaceAndOutline look;

    if (owner == nullptr || ! owner->getToggleState())
        look = { gradient.vertical (MONO_600, MONO_700),
                 highlighted ? juce::FillType (RED_100) : gradient.vertical (MONO_400, MONO_600) };
    else
        look = { gradient.diagonal (RED_100, ORANGE_100),
                 highlighted ? juce::FillType (MONO_000) : gradient.diagonal (ORANGE_100, RED_100) };

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    if (owner != nullptr)
        ZRTButtonStylePainting::drawCentredLabel (g, owner->getButtonText(), w, h);
}

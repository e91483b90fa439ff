/*
 * Paints a fixed-size dark pill with a text and a down chevron, both in the state colour. Hovering
 * or pressing picks the hover variant. The constructor sets the colours and the font, attaches the
 * inactive shadow and loads the chevron from binary data.
 */
#include "ui/foundation/styles/ZRTBSOrvane_TagChoicePresetPopup.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

#include <BinaryData.h>

ZRTBSOrvane_TagChoicePresetPopup::ZRTBSOrvane_TagChoicePresetPopup (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_300, MONO_100, MONO_100, MONO_300 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    ZRTModuleLookPainting::attachInactiveShadow (*ownerShadow, owner);
    chevron.setData (BinaryData::Orvane_Tag_Chevron_svg, (size_t) BinaryData::Orvane_Tag_Chevron_svgSize);
}

void ZRTBSOrvane_TagChoicePresetPopup::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    g.setColour (MONO_900);
    // Radius 15 is half of the 30-pixel height, so both ends of the 124 by 30 background are fully
    // round.
    g.fillRoundedRectangle (getButtonSize().toFloat(), 15.0f);

    // A press counts as hover, so the colour does not flicker while the button is held.
    const auto active = highlighted || down;
    const auto colour = owner->getToggleState() ? (active ? colours.onHover : colours.on)
                                                : (active ? colours.offHover : colours.off);
    g.setFont (font);
    g.setColour (colour);
    // The text box runs from x 11 to 102. The chevron starts exactly at 102 and spans 12 by 7 at y
    // 12.
    g.drawText (owner->getButtonText(), juce::Rectangle<float> (11.0f, 8.0f, 91.0f, 14.0f), juce::Justification::centredLeft, true);
    chevron.setColour (colour, false);
    chevron.paintSVG (g, { 102.0f, 12.0f, 12.0f, 7.0f });
}

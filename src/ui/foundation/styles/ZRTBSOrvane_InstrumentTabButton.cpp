/*
 * Paints a bare icon above a line of text, with no background. Both take the state colour for the
 * current hover. The constructor sets the colours and the font.
 */
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentTabButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_InstrumentTabButton::ZRTBSOrvane_InstrumentTabButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_300, MONO_100, MONO_100, MONO_300 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
}

void ZRTBSOrvane_InstrumentTabButton::paint (juce::Graphics& g, bool highlighted, bool)
{
    if (owner == nullptr)
        return;

    ZRTModuleLookPainting::setContentColour (g, icon, getStateColour (highlighted));
    // The icon centre is fixed at (16, 15). The text is centred across the full width in a band 31
    // high from the top, so it overlaps the icon area unless the font's layout places it lower.
    drawIconCentredOn (g, { 16.0f, 15.0f });
    g.setFont (font);
    ZRTModuleLookPainting::drawTextInto (g, owner->getButtonText(), 0.0f, 0.0f, (float) owner->getWidth(), 31.0f,
                                         juce::Justification::centred);
}

/*
 * Paints an icon and a small label in fixed spots at the top left of a panel. While hovered, they
 * sit on a rounded plate with a diagonal gradient. Icon and text both take the state colour for
 * the current hover. The constructor sets the four state colours.
 */
#include "ui/foundation/styles/ZRTBSOrvane_InstrumentPowerButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_InstrumentPowerButton::ZRTBSOrvane_InstrumentPowerButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_400, MONO_400, PURPS_200, PURPS_100 };
}

void ZRTBSOrvane_InstrumentPowerButton::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = (float) owner->getWidth();
    const auto h = (float) owner->getHeight();

    if (highlighted)
    {
        // The gradient runs in the parent's coordinates, so that neighbouring panels share it.
        const auto x = (float) owner->getX();
        const auto y = (float) owner->getY();
        juce::Path plate;
        plate.addRoundedRectangle (0.0f, 0.0f, w, h, 7.0f, 7.0f, roundTopLeft, false, false, false);
        // Runs from MONO_700 at the button's bottom-right to MONO_800 at its top-left. withAlpha
        // 0xFF forces both ends opaque.
        g.setGradientFill (juce::ColourGradient (MONO_700.withAlpha ((juce::uint8) 0xFF), x + w, y + h,
                                                 MONO_800.withAlpha ((juce::uint8) 0xFF), x, y, false));
        g.fillPath (plate);
    }

    ZRTModuleLookPainting::setContentColour (g, icon, getStateColour (highlighted));
    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
    // The label box is fixed at x 22, y 6, 60 by 9, whatever size the button has. Longer text is
    // fitted into that box, never into the button.
    ZRTModuleLookPainting::drawTextInto (g, owner->getButtonText(), 22.0f, 6.0f, 60.0f, 9.0f, juce::Justification::centredLeft);
    // The icon centre (11, 10.5) is fixed too, so the icon sits left of the label at the same
    // height.
    drawIconCentredOn (g, { 11.0f, 10.5f });
}

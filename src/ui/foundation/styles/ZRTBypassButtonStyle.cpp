#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

#include <BinaryData.h>

void ZRTGraphicHelpers::setBypassButtonStyle (ZRTButton* button, bool turnIconWhenOn, const juce::Colour& colour)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (button == nullptr)
        return;

    if (button->buttonStyle != ZRTButtonStyle::FlatSVG)
        button->setButtonStyle (ZRTButtonStyle::FlatSVG);

    auto& style = *button->styleObject;
    // The same embedded data again is a no-op inside setData.
    style.icon.setData (BinaryData::FX_Power_Button_svg, (size_t) BinaryData::FX_Power_Button_svgSize);

    button->setIconRotationOn (turnIconWhenOn ? juce::MathConstants<float>::halfPi : 0.0f);

    const auto opaque = colour.withAlpha ((juce::uint8) 0xFF);
    const auto lighter = getNextLighterShade (opaque).value_or (opaque).withAlpha (colour.getAlpha());
    style.colours = { PURPS_200, PURPS_100, colour, lighter };

    // Buffered to an image: new colours show only after a repaint.
    button->repaint();
}

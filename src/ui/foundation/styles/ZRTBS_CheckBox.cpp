/*
 * Paints a check box: a 16-pixel rounded box coloured from toggle state and hover or press, the
 * check mark on it while on, and the label to its right. The constructor loads the check icon once
 * from embedded binary data. paint never recolours the icon, so it keeps the colours of its own
 * data.
 */
#include "ui/foundation/styles/ZRTBS_CheckBox.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

#include <BinaryData.h>

ZRTBS_CheckBox::ZRTBS_CheckBox (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_100, MONO_300, PURPS_200, PURPS_100 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    icon.setData (BinaryData::Checkbox_Check_svg, (size_t) BinaryData::Checkbox_Check_svgSize);
}

void ZRTBS_CheckBox::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    // The box keeps its size and place whatever the button's height.
    const juce::Rectangle<float> box (0.0f, 4.0f, 16.0f, 16.0f);
    const auto active = highlighted || down;
    const auto isOn = owner->getToggleState();

    // Toggled on uses onHover while active and on otherwise; toggled off uses offHover while
    // active and off otherwise.
    g.setColour (isOn ? (active ? colours.onHover : colours.on) : (active ? colours.offHover : colours.off));
    g.fillRoundedRectangle (box, 4.0f);

    // The mark is centred at x 8, the box's middle, and at y 13, one pixel below the box's middle
    // of 12.
    if (isOn)
        drawIconCentredOn (g, { 8.0f, 13.0f });

    g.setColour (ZRTInterfaceDefines::Colors::MONO_000);
    g.setFont (font);
    // The text starts at x 24, 8 pixels past the box's right edge at 16; jmax keeps the width at
    // zero on buttons narrower than 24.
    g.drawText (owner->getButtonText(), 24, 0, juce::jmax (owner->getWidth() - 24, 0), owner->getHeight(),
                juce::Justification::centredLeft, true);
}

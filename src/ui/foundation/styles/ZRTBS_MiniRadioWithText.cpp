/*
 * Paints a small radio control: a 6-pixel dot at the left, its outline always drawn and its fill
 * drawn only while on, then the text. Dot and text share getStateColour for the hover flag, and a
 * press changes nothing.
 */
#include "ui/foundation/styles/ZRTBS_MiniRadioWithText.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_MiniRadioWithText::ZRTBS_MiniRadioWithText (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_000, MONO_200, PURPS_200, PURPS_100 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
}

void ZRTBS_MiniRadioWithText::paint (juce::Graphics& g, bool highlighted, bool)
{
    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    // Integer h / 2 - 3 centres the dot on whole pixels: h 20 gives y 7, so the dot spans 7 to 13
    // around 10.
    const juce::Rectangle<float> dot (1.0f, (float) (h / 2 - 3), 6.0f, 6.0f);

    g.setColour (getStateColour (highlighted));

    if (owner->getToggleState())
        g.fillEllipse (dot);
    g.drawEllipse (dot, 1.0f);

    g.setFont (font);
    // The text starts at x 12, five pixels past the dot's right edge at 7.
    g.drawText (owner->getButtonText(), 12, 0, w - 12, h, juce::Justification::centredLeft, true);
}

/*
 * Paints look 25: outlines a pill in the state colour, then turns the graphics a quarter turn
 * around the button's centre and draws the text in the turned box.
 */
#include "ui/foundation/styles/ZRTBS_VerticalPill.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_VerticalPill::ZRTBS_VerticalPill (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_500, MONO_700, PURPS_200, PURPS_100 };
}

void ZRTBS_VerticalPill::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();

    // The outline colour comes from the colour set by owner state, hover and press.
    g.setColour (colours.getColour (owner, highlighted, down));
    g.drawRoundedRectangle (ZRTButtonStylePainting::pillRectangle (w, h), 9.0f, 1.0f);

    // Saved after the outline, so the rotation affects only the text and is undone when paint
    // returns.
    const juce::Graphics::ScopedSaveState savedState (g);
    const auto turn = juce::AffineTransform::rotation (-juce::MathConstants<float>::halfPi, (float) (w / 2), (float) (h / 2));
    g.addTransform (turn);

    g.setColour (MONO_100);
    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
    // Example: a 20 by 100 button turns about (10, 50) and gives the box (-40, 40, 100, 20), a
    // 100-wide line that the turn lays along the button's height.
    g.drawText (owner->getButtonText(), juce::Rectangle<int> (0, 0, w, h).transformedBy (turn), juce::Justification::centred, true);
}

/*
 * Paints a round icon button with a cast shadow. The constructor asks for the shadow. resized
 * rebuilds the ellipse and hands it to ownerShadow so the shadow follows the shape. paint fills
 * and outlines that ellipse with a face and outline chosen from toggle state and hover, then draws
 * the icon in the state colour.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicSVG.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicSVG::ZRTBS_NeumorphicSVG (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    // All four state colours are MONO_000, so the icon is white in every state.
    colours = { MONO_000, MONO_000, MONO_000, MONO_000 };
    castShadowWhileEnabled (10);
}

void ZRTBS_NeumorphicSVG::resized()
{
    outline.clear();
    // The half-pixel inset and the size minus one keep the one-pixel outline inside the bounds;
    // jmax stops the size going negative.
    outline.addEllipse (0.5f, 0.5f, (float) juce::jmax (getOwnerWidth() - 1, 0), (float) juce::jmax (getOwnerHeight() - 1, 0));
    ownerShadow->setCustomPath (outline);
}

void ZRTBS_NeumorphicSVG::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    const auto w = getOwnerWidth();
    const auto h = getOwnerHeight();
    const auto isOn = owner != nullptr && owner->getToggleState();

    // Every gradient here runs diagonally from (1, 1) to (w - 2, h - 2), top-left to bottom-right.
    const juce::Point<float> start (1.0f, 1.0f), end ((float) (w - 2), (float) (h - 2));
    const auto gradient = [&] (juce::Colour a, juce::Colour b) { return juce::FillType (juce::ColourGradient (a, start, b, end, false)); };

    ZRTButtonStylePainting::FaceAndOutline look;

    // Off gives a dark face with an outline that turns purple on hover. On gives a blue-to-purple
    // face, with a white outline when hovered and a purple gradient outline otherwise.
    if (! isOn)
        look = { gradient (MONO_700, MONO_800), juce::FillType (highlighted ? PURPS_200 : MONO_900) };
    else if (highlighted)
        look = { gradient (BLUE_300, PURPS_200), juce::FillType (MONO_100) };
    else
        look = { gradient (BLUE_300, PURPS_200), gradient (PURPS_200, PURPS_400) };

    ZRTButtonStylePainting::fillAndOutline (g, outline, look);

    icon.setColour (getStateColour (highlighted), false);
    drawIconCentredOn (g, { (float) (w / 2), (float) (h / 2) });
}

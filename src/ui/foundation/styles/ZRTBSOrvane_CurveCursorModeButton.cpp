/*
 * Paints a mode button as a dark rounded square. Its one-pixel border lights only on hover, and
 * the icon turns purple while the toggle is on. The constructor sets the two border colours and
 * the shadow.
 */
#include "ui/foundation/styles/ZRTBSOrvane_CurveCursorModeButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

ZRTBSOrvane_CurveCursorModeButton::ZRTBSOrvane_CurveCursorModeButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours.off = MONO_700;
    colours.offHover = PURPS_200;
    castShadowWhileEnabled (19);
}

void ZRTBSOrvane_CurveCursorModeButton::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();

    juce::Path face;
    // The 0.5 offset and the w - 1 size keep the one-pixel stroke inside the bounds. jmax stops a
    // zero-size button from giving a negative rectangle.
    face.addRoundedRectangle (0.5f, 0.5f, (float) juce::jmax (w - 1, 0), (float) juce::jmax (h - 1, 0), 5.0f);
    g.setColour (MONO_800);
    g.fillPath (face);
    // The border shows hover only, whatever the toggle state.
    g.setColour (highlighted ? colours.offHover : colours.off);
    ZRTModuleLookPainting::strokeOutline (g, face, 1.0f);

    // The toggle state reaches only the icon colour, never the face or the border.
    icon.setColour (owner->getToggleState() ? PURPS_200 : MONO_100, false);
    drawIconCentredOn (g, { (float) w * 0.5f, (float) h * 0.5f });
}

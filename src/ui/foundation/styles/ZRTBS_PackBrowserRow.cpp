/*
 * Paints look 23 around one shape helper: makeCard builds the rounded card for a given border
 * width, resized hands the borderless card to the owner's shadow, and paint rebuilds the card with
 * the border of the present toggle state, fills and strokes it, then draws the display name and
 * the icon at fixed positions.
 */
#include "ui/foundation/styles/ZRTBS_PackBrowserRow.h"

#include "core/ZRTStringHelpers.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

namespace
{
/** The card's rounded outline for a border `border` wide: the border grows inwards, so the card
    keeps its outer edge and its outer corners when the border thickens. */
juce::Path makeCard (int w, int h, float border)
{
    constexpr float outerCornerSize = 12.0f;
    // Example: border 2 on a 200 by 42 button gives the rectangle (1, 1, 198, 40) with corner 11;
    // border 0 gives the full 200 by 42 with corner 12.
    const auto inset = border * 0.5f;
    juce::Path card;
    card.addRoundedRectangle (inset, inset, juce::jmax ((float) w - border, 0.0f), juce::jmax ((float) h - border, 0.0f),
                              outerCornerSize - inset, outerCornerSize - inset, true, true, true, true);
    return card;
}
} // namespace

ZRTBS_PackBrowserRow::ZRTBS_PackBrowserRow (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours = { MONO_400, MONO_200, BLUE_300, PURPS_200 };
    font = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;
    castShadowWhileEnabled (19);
}

void ZRTBS_PackBrowserRow::resized()
{
    // The borderless card is used, so the shadow follows the outer edge in both toggle states and
    // need not change when the button toggles.
    ownerShadow->setCustomPath (makeCard (getOwnerWidth(), getOwnerHeight(), 0.0f));
}

juce::String ZRTBS_PackBrowserRow::getDisplayName (const juce::String& packName)
{
    auto name = ZRTStringHelpers::toCapitalizedCase (packName, true, false);

    // Capitalising turns a maker prefix such as "AB - " into "Ab - "; makers write it in capitals.
    if (name.length() >= 5 && juce::CharacterFunctions::isUpperCase (name[0])
        && juce::CharacterFunctions::isLowerCase (name[1]) && name.substring (2, 5) == " - ")
        name = name.substring (0, 1) + name.substring (1, 2).toUpperCase() + name.substring (2);

    // Example: "Ab - Keys" becomes "AB - Keys"; "Abc - Keys" is left as is because characters 2 to
    // 4 are "c -", and the length check keeps that three-character comparison within the name.
    return name;
}

void ZRTBS_PackBrowserRow::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    // Without an owner nothing is drawn, not even the card.
    if (owner == nullptr)
        return;

    const auto isOn = owner->getToggleState();
    // While on, the card is inset by 1 instead of 0.5, so the thicker border grows inwards and the
    // outer edge stays where the shadow expects it.
    const auto border = isOn ? 2.0f : 1.0f;
    const auto card = makeCard (owner->getWidth(), owner->getHeight(), border);

    g.setColour (MONO_900);
    g.fillPath (card);
    // The border colour takes on before hover before off.
    g.setColour (isOn ? MONO_100 : highlighted ? PURPS_200 : MONO_600);
    ZRTButtonStylePainting::strokeOutline (g, card, border);

    g.setColour (isOn || highlighted ? MONO_100 : MONO_300);
    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_LG);
    // The name box is fixed at x 50, 150 by 16, to the right of the icon; the final true lets JUCE
    // shorten a longer name with an ellipsis.
    g.drawText (getDisplayName (owner->getButtonText()), juce::Rectangle<float> (50.0f, 13.0f, 150.0f, 16.0f),
                juce::Justification::centredLeft, true);

    // The icon is centred on a fixed point at the card's left, not scaled to the owner's size.
    drawIconCentredOn (g, { 26.0f, 21.0f });
}

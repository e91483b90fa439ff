/*
 * Paints look 4 from four gradients kept as members. The constructor calls setDarkVariation, which
 * sets their colours and end points for the owner's size at that moment. resized rebuilds the
 * rounded outline, hands it to the shadow and moves the end points of all four gradients to one
 * vertical line. paint chooses face and outline gradients by toggle state and hover, then draws
 * text, icon, or both placed by placeIconAndText.
 */
#include "ui/foundation/styles/ZRTBS_NeumorphicV2.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTButtonStylePainting.h"

ZRTBS_NeumorphicV2::ZRTBS_NeumorphicV2 (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    castShadowWhileEnabled (20);
    cornerRadius = 4.0f;
    setDarkVariation (false);
}

void ZRTBS_NeumorphicV2::setDarkVariation (bool dark)
{
    using namespace ZRTInterfaceDefines::Colors;

    // The 1-pixel inset with jmax gives a zero-sized gradient box rather than a negative one when
    // the owner is narrower or shorter than 2 pixels, e.g. 0 by 0.
    const auto innerWidth = (float) juce::jmax (getOwnerWidth() - 2, 0);
    const auto innerHeight = (float) juce::jmax (getOwnerHeight() - 2, 0);
    const juce::Point<float> topLeft (1.0f, 1.0f), bottomLeft (1.0f, 1.0f + innerHeight),
        bottomRight (1.0f + innerWidth, 1.0f + innerHeight);

    // Off gradients run from top-left to bottom-left (vertical); the on gradients run to
    // bottom-right, a diagonal that lasts only until the next resized call.
    offFillGradient = { dark ? MONO_800 : MONO_600, topLeft, dark ? MONO_900 : MONO_700, bottomLeft, false };
    offOutlineGradient = { MONO_400, topLeft, MONO_600, bottomLeft, false };
    onFillGradient = { PURPS_200, topLeft, PURPS_400, bottomRight, false };
    activeOutlineGradient = { BLUE_300, topLeft, PURPS_200, bottomRight, false };
}

void ZRTBS_NeumorphicV2::resized()
{
    const auto outlineWidth = (float) juce::jmax (getOwnerWidth() - 1, 0);
    const auto outlineHeight = (float) juce::jmax (getOwnerHeight() - 1, 0);
    // Example: a 100 by 6 button gives an outline 99 by 5 and a corner of min (4, 49.5, 2.5) =
    // 2.5, so the ends become fully round instead of corners larger than the shape.
    const auto corner = juce::jmin (cornerRadius, outlineWidth * 0.5f, outlineHeight * 0.5f);

    outline.clear();
    // The half-pixel offset and size one less keep the outline inside the owner: for a width of
    // 100 it spans x 0.5 to 99.5.
    outline.addRoundedRectangle (0.5f, 0.5f, outlineWidth, outlineHeight, corner, corner, true, true, true, true);
    ownerShadow->setCustomPath (outline);

    const juce::Point<float> top (1.0f, 1.0f), bottom (1.0f, 1.0f + (float) juce::jmax (getOwnerHeight() - 2, 0));

    // Only the end points change and the colours stay, so calling setDarkVariation after a layout
    // brings back the diagonal on-gradients until the next resized call.
    for (auto* gradient : { &offFillGradient, &offOutlineGradient, &onFillGradient, &activeOutlineGradient })
    {
        gradient->point1 = top;
        gradient->point2 = bottom;
    }
}

ZRTBS_NeumorphicV2::GroupPlacement ZRTBS_NeumorphicV2::placeIconAndText (int w, float iconWidth, float textWidth)
{
    constexpr float gap = 8.0f;
    // The group is icon + gap + text; shifting its left edge back by half the gap centres all three.
    const auto left = (float) w * 0.5f - (iconWidth + textWidth) * 0.5f - gap * 0.5f;
    // Example: w 100, icon 16, text 40 gives left 50 - 28 - 4 = 18, icon centre 26 and text x
    // round (18 + 16 + 8) = 42; the group spans 18 to 82, centred on 50.
    return { left + iconWidth * 0.5f, juce::roundToInt (left + iconWidth + gap) };
}

void ZRTBS_NeumorphicV2::paint (juce::Graphics& g, bool highlighted, bool)
{
    // A null owner is painted as off, and paint returns before any text or icon.
    const auto isOn = owner != nullptr && owner->getToggleState();

    ZRTButtonStylePainting::fillAndOutline (
        g, outline,
        { juce::FillType (isOn ? onFillGradient : offFillGradient),
          juce::FillType (isOn || highlighted ? activeOutlineGradient : offOutlineGradient) });

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();
    const auto text = owner->getButtonText();
    const juce::Font textFont = ZRTInterfaceDefines::Fonts::INTERTEXT_BASE;

    g.setFont (textFont);
    g.setColour (ZRTInterfaceDefines::Colors::MONO_100);

    // Without an icon source the text is centred over the whole button.
    if (icon.sourceData == nullptr)
    {
        g.drawText (text, 0, 0, w, h, juce::Justification::centred, true);
        return;
    }

    if (text.isEmpty())
    {
        drawIconCentredOn (g, { (float) w * 0.5f, (float) h * 0.5f });
        return;
    }

    // The text is measured with the same font it is drawn with, so the group's centring matches
    // what is drawn.
    const auto placement = placeIconAndText (w, ZRTButtonStylePainting::iconOutlineWidth (icon), ZRTCompat::getStringBounds (textFont, text).getWidth());
    drawIconCentredOn (g, { placement.iconCentreX, (float) h * 0.5f });
    // The text box starts at textX and is w wide, so it runs past the right edge; with left
    // justification only its left edge places the text.
    g.drawText (text, placement.textX, 0, w, h, juce::Justification::centredLeft, true);
}

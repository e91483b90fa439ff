#include "ui/foundation/styles/ZRTBSOrvane_OnlineOfflineButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTModuleLookPainting.h"

#include <BinaryData.h>

namespace
{
/** Gives a segment its fill and its outline colour. Each document is rewritten twice, even for
    an unchanged colour: the first pass sets fill and stroke, the second only the stroke. */
void colourSegment (ZRTSvg& segment, juce::Colour fill, juce::Colour stroke)
{
    segment.recolourPending = true;
    segment.colourTarget = ZRTSvg::fillAndStroke;
    segment.setColour (fill, false);
    segment.recolourPending = true;
    segment.colourTarget = ZRTSvg::strokeOnly;
    segment.setColour (stroke, false);
}
} // namespace

ZRTBSOrvane_OnlineOfflineButton::ZRTBSOrvane_OnlineOfflineButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;

    font = ZRTInterfaceDefines::Fonts::INTERTEXT_SM;
    ZRTModuleLookPainting::attachInactiveShadow (*ownerShadow, owner);

    localIcon.setData (BinaryData::Orvane_Local_Icon_svg, (size_t) BinaryData::Orvane_Local_Icon_svgSize);
    cloudIcon.setData (BinaryData::Orvane_Cloud_Icon_svg, (size_t) BinaryData::Orvane_Cloud_Icon_svgSize);
    localSegment.setData (BinaryData::Orvane_Local_Segment_svg, (size_t) BinaryData::Orvane_Local_Segment_svgSize);
    cloudSegment.setData (BinaryData::Orvane_Cloud_Segment_svg, (size_t) BinaryData::Orvane_Cloud_Segment_svgSize);

    localIcon.setColour (MONO_100, false);
    cloudIcon.setColour (MONO_100, false);
    // The cloud is an outline: later recolourings leave any fill alone.
    cloudIcon.colourTarget = ZRTSvg::strokeOnly;
}

void ZRTBSOrvane_OnlineOfflineButton::paint (juce::Graphics& g, bool highlighted, bool)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    g.setFont (font);

    const auto greyStroke = highlighted ? MONO_600.darker (0.4f) : MONO_600;
    const auto greyFill = highlighted ? MONO_700.darker (0.4f) : MONO_700;
    const auto cloudChosen = owner->getToggleState();

    colourSegment (localSegment, cloudChosen ? greyFill : PURPS_200, cloudChosen ? greyStroke : PURPS_300);
    colourSegment (cloudSegment, cloudChosen ? PURPS_200 : greyFill, cloudChosen ? PURPS_300 : greyStroke);

    // The cloud segment overlaps the local one by two pixels along the slanted join.
    localSegment.paintSVG (g, { 0.0f, 0.0f, 107.0f, 22.0f });
    cloudSegment.paintSVG (g, { 105.0f, 0.0f, 107.0f, 22.0f });

    drawSvgCentredOn (g, localIcon, { 31.5f, 10.75f });
    drawSvgCentredOn (g, cloudIcon, { 139.1f, 11.0f });

    g.setColour (MONO_100);
    g.drawText ("Local", juce::Rectangle<float> (10.0f, 0.0f, 97.0f, 22.0f), juce::Justification::centred, true);
    g.drawText ("Cloud", juce::Rectangle<float> (125.0f, 0.0f, 87.0f, 22.0f), juce::Justification::centred, true);
}

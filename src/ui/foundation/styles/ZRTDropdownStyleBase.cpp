/*
 * Sets the shared dropdown defaults: grey arrows that turn purple when on, small white text and
 * the stock arrow icons. It also draws the overlay each look paints last, which is two separator
 * lines and the down arrow.
 */
#include "ui/foundation/styles/ZRTDropdownStyleBase.h"

#include "definitions/ZRTInterfaceDefines.h"

#include <BinaryData.h>

namespace Colors = ZRTInterfaceDefines::Colors;

ZRTDropdownStyleBase::ZRTDropdownStyleBase()
    : arrowColourOff (Colors::MONO_100),
      arrowColourOffHover (Colors::MONO_300),
      arrowColourOn (Colors::PURPS_200),
      arrowColourOnHover (Colors::PURPS_100),
      separatorColour (Colors::MONO_400),
      font (ZRTInterfaceDefines::Fonts::INTERTEXT_SM),
      textColour (Colors::MONO_000),
      leftArrowIcon { BinaryData::Arrow_Icon_Left_svg, (std::size_t) BinaryData::Arrow_Icon_Left_svgSize },
      rightArrowIcon { BinaryData::Arrow_Icon_Right_svg, (std::size_t) BinaryData::Arrow_Icon_Right_svgSize },
      downArrowIcon { BinaryData::Arrow_Down_svg, (std::size_t) BinaryData::Arrow_Down_svgSize }
{
}

ZRTDropdownStyleBase::~ZRTDropdownStyleBase() = default;

juce::Point<int> ZRTDropdownStyleBase::getSeparatorXs (int width) const noexcept
{
    // Each arrow area is the arrow plus padding on both sides. With the defaults it is 2 * 5 + 15
    // = 25, so a 200-wide dropdown gets lines at x = 25 and 175.
    const auto arrowArea = 2 * arrowPadding + arrowWidth;
    return { arrowArea, width - arrowArea };
}

juce::Point<int> ZRTDropdownStyleBase::getDownArrowCentre (int width, int height) const noexcept
{
    // With the defaults and width 200 this gives 200 - 30 - 9 - 1 + 4 = 164; a height of 30 gives
    // y = 15.
    return { width - 2 * arrowWidth - downArrowWidth - 1 + downArrowWidth / 2, height / 2 };
}

void ZRTDropdownStyleBase::paintOverlay (juce::Graphics& g, juce::Rectangle<int> bounds)
{
    const auto width = bounds.getWidth();
    const auto height = bounds.getHeight();

    if (showSeparators)
    {
        const auto xs = getSeparatorXs (width);
        // The lines span the middle 60% of the height.
        const auto top = 0.2f * (float) height;
        const auto bottom = 0.8f * (float) height;
        g.setColour (separatorColour);
        g.drawLine ((float) xs.x, top, (float) xs.x, bottom);
        g.drawLine ((float) xs.y, top, (float) xs.y, bottom);
    }

    if (showDownArrow)
    {
        // Data and colour are applied on every paint, so edits to downArrowIcon or arrowColourOff
        // show on the next repaint.
        downArrowSvg.setData (downArrowIcon.data, downArrowIcon.size);
        downArrowSvg.setColour (arrowColourOff, false);

        const auto centre = getDownArrowCentre (width, height).toFloat();
        // The huge square is centred on the computed point, so centred justification puts the
        // icon's middle there.
        downArrowSvg.paintSVG (g, { centre.x - 10000.0f, centre.y - 10000.0f, 20000.0f, 20000.0f },
                               juce::Justification::centred, 0.0f);
    }
}

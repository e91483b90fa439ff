#include "ui/foundation/ZRTButtonStyleBase.h"

#include "definitions/ZRTInterfaceColors.h"
#include "ui/foundation/ZRTButton.h"

juce::Colour ZRTButtonStyleBase::ZRTButtonColors::getColour (const ZRTButton* button, bool highlighted, bool down) const
{
    const auto isOn = button != nullptr && button->getToggleState();

    if (down)
        return isOn ? offHover : onHover;

    if (highlighted)
    {
        const auto togglesOnClick = button != nullptr && button->getClickingTogglesState();
        if (! togglesOnClick)
            return on;

        return isOn ? onHover : offHover;
    }

    return isOn ? on : off;
}

ZRTButtonStyleBase::ZRTButtonStyleBase (ZRTButton* ownerButton)
    : colours { ZRTInterfaceDefines::Colors::MONO_100, ZRTInterfaceDefines::Colors::MONO_300,
                ZRTInterfaceDefines::Colors::PURPS_200, ZRTInterfaceDefines::Colors::PURPS_100 },
      owner (ownerButton),
      ownerShadow (std::make_unique<ZRTComponentShadow> (ownerButton != nullptr ? ownerButton->processorInterface : nullptr))
{
}

// Members go in reverse order: the shadow leaves the owner's parent before anything else.
ZRTButtonStyleBase::~ZRTButtonStyleBase() = default;

float ZRTButtonStyleBase::measureIconWidth (const ZRTSvg& svg)
{
    if (svg.drawable == nullptr)
        return 0.0f;

    // The box the icon is drawn at, not the extent of its strokes: an icon's view box may hold
    // a margin that belongs to its size.
    if (const auto* composite = dynamic_cast<const juce::DrawableComposite*> (svg.drawable.get()))
    {
        const auto box = composite->getBoundingBox();
        return box.topLeft.getDistanceFrom (box.topRight);
    }

    return svg.drawable->getDrawableBounds().getWidth();
}

juce::Colour ZRTButtonStyleBase::getStateColour (bool highlighted) const
{
    if (owner != nullptr && owner->getToggleState())
        return highlighted ? colours.onHover : colours.on;

    return highlighted ? colours.offHover : colours.off;
}

void ZRTButtonStyleBase::castShadowWhileEnabled (ZRTNewShadowsMode mode)
{
    ownerShadow->attachToComponent (owner);
    ownerShadow->setShadowActive (true, true);
    ownerShadow->setShadowMode (mode);
}

void ZRTButtonStyleBase::drawIconCentredOn (juce::Graphics& g, juce::Point<float> centre) const
{
    drawSvgCentredOn (g, icon, centre);
}

void ZRTButtonStyleBase::drawSvgCentredOn (juce::Graphics& g, const ZRTSvg& svg, juce::Point<float> centre)
{
    // A huge square around the point with centred justification puts the icon's centre on it
    // whatever the icon's size.
    svg.paintSVG (g, { centre.x - 10000.0f, centre.y - 10000.0f, 20000.0f, 20000.0f }, juce::Justification::centred, 1.0f);
}

int ZRTButtonStyleBase::getOwnerWidth() const
{
    return owner != nullptr ? owner->getWidth() : 0;
}

int ZRTButtonStyleBase::getOwnerHeight() const
{
    return owner != nullptr ? owner->getHeight() : 0;
}

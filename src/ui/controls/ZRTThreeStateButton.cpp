/*
 * A round button that steps through three states, 0, 1 and 2, on each click and shows each with
 * its own gradient fill and outline. The shown state comes from a connected parameter first, then
 * a bound value-tree property, then a local value, and a click writes the next state to whichever
 * of these is bound. Parameter and value-tree updates only repaint, since paint reads the state
 * afresh. resized rebuilds the circle path that both paint and the component shadow use.
 */
#include "ui/controls/ZRTThreeStateButton.h"

#include "definitions/ZRTInterfaceColors.h"

#include <cmath>

namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

// Width and height the constructor gives the button.
constexpr int buttonSize = 24;
constexpr ZRTNewShadowsMode buttonShadowMode = 20;

/** Fill and outline of one shown value; equal outline ends mean a plain outline colour. */
struct StateLook
{
    juce::Colour fillFrom, fillTo;
    juce::Colour hoverOutline;
    juce::Colour outlineFrom, outlineTo;
};

const StateLook& lookFor (int value)
{
    // Indexed by state with no check of its own; paint calls lookFor only for 0..2, matching the
    // three entries.
    static const StateLook looks[] = {
        { Colors::MONO_700, Colors::MONO_800, Colors::PURPS_200, Colors::MONO_900, Colors::MONO_900 },
        { Colors::BLUE_300, Colors::PURPS_200, Colors::PURPS_100, Colors::PURPS_200, Colors::PURPS_400 },
        { Colors::RED_100, Colors::ORANGE_100, Colors::RED_100, Colors::ORANGE_100, Colors::RED_100 },
    };
    return looks[value];
}

juce::ColourGradient diagonalGradient (juce::Colour from, juce::Colour to, float width, float height)
{
    // Runs from (1, 1) to two pixels short of the far corner, with both colours forced opaque.
    return { from.withAlpha (1.0f), 1.0f, 1.0f, to.withAlpha (1.0f), width - 2.0f, height - 2.0f, false };
}
} // namespace

ZRTThreeStateButton::ZRTThreeStateButton (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTComponent (processorInterfaceToUse),
      ZRTParameterControlBase (processorInterfaceToUse),
      ZRTValueTreeControlBase (processorInterfaceToUse)
{
    // Buffered to an image, so every visual change goes through repaint, as the mouse and
    // enablement handlers do.
    setBufferedToImage (true);
    setOpaque (false);
    setRepaintsOnMouseActivity (true);
    setSize (buttonSize, buttonSize);
    componentShadow->setShadowActive (true);
    componentShadow->setShadowMode (buttonShadowMode);
    repaint();
}

ZRTThreeStateButton::~ZRTThreeStateButton()
{
    disconnectFromParameter();
    stopListeningToValueTree();
}

int ZRTThreeStateButton::toStateValue (float mappedValue) noexcept
{
    // A state written through a continuous mapping comes back a hair off (1 dB reads
    // 0.999999 dB); truncating that would show, and step from, the state below forever.
    constexpr float tolerance = 1.0e-3f;
    // E.g. 1.9995 rounds to 2; 1.6 lies outside the tolerance and truncates to 1; -0.5 truncates
    // to 0; NaN or infinity gives 0.
    const auto nearest = std::round (mappedValue);

    if (std::abs (mappedValue - nearest) < tolerance)
        return static_cast<int> (nearest);

    return std::isfinite (mappedValue) ? static_cast<int> (mappedValue) : 0;
}

int ZRTThreeStateButton::nextValue (int value) noexcept
{
    // Cycles 0, 1, 2, 0; any value of 2 or more goes to 0, and a negative value steps up by one.
    return value < 2 ? value + 1 : 0;
}

bool ZRTThreeStateButton::isBoundToProperty() const noexcept
{
    // Bound only with at least one node ID and a non-null property ID.
    return ! nodeIDs.isEmpty() && ! propertyID.isNull();
}

int ZRTThreeStateButton::getShownValue() const
{
    if (isConnected && connectedParameter != nullptr)
        return toStateValue (connectedParameter->getMappedValue());

    // The property value is truncated to an int, without the tolerance used for parameters.
    if (isBoundToProperty())
        return static_cast<int> (getCurrentPropertyValue());

    return mLocalState;
}

void ZRTThreeStateButton::applyToParameter (int value, bool asGesture)
{
    // Through the active mapping's own conversion (skew, custom curves, any range) rather than
    // a division by the range's span.
    const auto normalised = connectedParameter->convertMappedToNormalised (static_cast<float> (value));

    if (asGesture)
        connectedParameter->beginChangeGesture();

    // The value is set, then the same normalised value is sent to listeners.
    connectedParameter->setValue (normalised);
    connectedParameter->sendValueChangedMessageToListeners (normalised);

    if (asGesture)
        connectedParameter->endChangeGesture();
}

void ZRTThreeStateButton::mouseDown (const juce::MouseEvent&)
{
    if (! isEnabled())
        return;

    // The next state is worked out once from the shown value, before any write, so every write
    // below uses the same state.
    const auto next = nextValue (getShownValue());
    const auto boundToParameter = isConnected && connectedParameter != nullptr;

    if (boundToParameter)
        applyToParameter (next, true);

    if (isBoundToProperty())
        setCurrentPropertyValue (next);

    // Applied once more: a parameter outside a gesture, a property with no one told (the value
    // is already there).
    if (boundToParameter)
        applyToParameter (next, false);
    else if (isBoundToProperty())
        setCurrentPropertyValue (next);
    else
    {
        mLocalState = next;
        repaint();
    }
}

void ZRTThreeStateButton::mouseEnter (const juce::MouseEvent& event)
{
    mIsHovered = true;
    ZRTComponent::mouseEnter (event);
    repaint();
}

void ZRTThreeStateButton::mouseExit (const juce::MouseEvent& event)
{
    mIsHovered = false;
    ZRTComponent::mouseExit (event);
    repaint();
}

void ZRTThreeStateButton::enablementChanged()
{
    ZRTComponent::enablementChanged();
    repaint();
}

void ZRTThreeStateButton::resized()
{
    // The circle is inset half a pixel and made one pixel smaller, so its 1-pixel stroke stays
    // inside the bounds: 24 by 24 gives an ellipse at (0.5, 0.5) of 23 by 23.
    const auto width = static_cast<float> (juce::jmax (getWidth() - 1, 0));
    const auto height = static_cast<float> (juce::jmax (getHeight() - 1, 0));

    mCirclePath.clear();
    mCirclePath.addEllipse (0.5f, 0.5f, width, height);

    // The shadow keeps its cached image for an equal path.
    componentShadow->setCustomPath (mCirclePath);
    componentShadow->repaint();
}

void ZRTThreeStateButton::paint (juce::Graphics& g)
{
    const auto value = getShownValue();

    // A shown value outside 0..2 skips the fill, outline and icon colour, but the icon is still
    // drawn.
    if (value >= 0 && value <= 2)
    {
        const auto& look = lookFor (value);
        const auto width = static_cast<float> (getWidth());
        const auto height = static_cast<float> (getHeight());

        g.setGradientFill (diagonalGradient (look.fillFrom, look.fillTo, width, height));
        g.fillPath (mCirclePath);

        // Hover overrides the state's outline; otherwise equal ends give one colour and different
        // ends a diagonal gradient.
        if (mIsHovered)
            g.setColour (look.hoverOutline.withAlpha (1.0f));
        else if (look.outlineFrom == look.outlineTo)
            g.setColour (look.outlineFrom.withAlpha (1.0f));
        else
            g.setGradientFill (diagonalGradient (look.outlineFrom, look.outlineTo, width, height));

        g.strokePath (mCirclePath, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        mIcon.setColour (Colors::MONO_000, false);
    }

    // Centred on the button at the icon's own size.
    const auto centre = getLocalBounds().toFloat().getCentre();
    mIcon.paintSVG (g, { centre.x - 10000.0f, centre.y - 10000.0f, 20000.0f, 20000.0f }, juce::Justification::centred, 0.0f);
}

void ZRTThreeStateButton::updateFromParameter (float, float)
{
    // paint reads the new value itself, so a repaint is enough.
    repaint();
}

void ZRTThreeStateButton::updateFromValueTree (const juce::Identifier&)
{
    repaint();
}

#pragma once

// Drawing a button look in each state and probing what it drew: the rig, the states, test icons
// and image probes shared by the button look tests.
#include "definitions/ZRTInterfaceDefines.h"
#include "support/GuiTestSupport.h"

#include "ui/foundation/ZRTButton.h"

namespace pellix::test
{
enum class State
{
    off,
    offHover,
    on,
    onHover,
    pressedOff,
    pressedOn,
    disabledOff,
    disabledOn
};

inline const char* nameOf (State s)
{
    switch (s)
    {
        case State::off:         return "off";
        case State::offHover:    return "off hover";
        case State::on:          return "on";
        case State::onHover:     return "on hover";
        case State::pressedOn:   return "pressed on";
        case State::pressedOff:  return "pressed off";
        case State::disabledOff: return "disabled off";
        case State::disabledOn:  return "disabled on";
    }
    return "?";
}

/** A square icon of `size` filled white, so that its recoloured fill is easy to probe. */
inline juce::String squareIcon (int size)
{
    const auto s = juce::String (size);
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + s + "\" height=\"" + s + "\" viewBox=\"0 0 " + s + " " + s
           + "\" fill=\"none\"><rect width=\"" + s + "\" height=\"" + s + "\" fill=\"#FFFFFF\"/></svg>";
}

/** The colour of a linear two-stop gradient at the centre of pixel (x, y). */
inline juce::Colour gradientAt (juce::Colour first, juce::Point<float> from, juce::Colour second, juce::Point<float> to, int x, int y)
{
    const auto axis = to - from;
    const auto p = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - from;
    const auto t = juce::jlimit (0.0f, 1.0f, (p.x * axis.x + p.y * axis.y) / (axis.x * axis.x + axis.y * axis.y));
    return first.interpolatedWith (second, t);
}

/** A button in a parent of its own size, so that rendering the parent applies the button's
    dimming; the parent's other children are the style's shadow. */
struct LookRig
{
    explicit LookRig (int w, int h, ZRTButtonStyle style)
    {
        parent.setBounds (0, 0, w, h);
        parent.addAndMakeVisible (button);
        button.setBounds (0, 0, w, h);
        button.setButtonStyle (style);
    }

    void setIcon (const juce::String& svg)
    {
        iconText = svg;
        button.styleObject->icon.setData (iconText.toRawUTF8(), iconText.getNumBytesAsUTF8());
    }

    /** The look's style object as its class. */
    template <class Style>
    Style& look()
    {
        return dynamic_cast<Style&> (*button.styleObject);
    }

    /** Puts the button (and, for the disabled states, its parent) into `state`. */
    void setState (State state)
    {
        parent.setEnabled (state != State::disabledOff && state != State::disabledOn);
        button.setToggleState (state == State::on || state == State::onHover || state == State::pressedOn || state == State::disabledOn,
                               juce::dontSendNotification);
        button.setState (state == State::pressedOff || state == State::pressedOn ? juce::Button::buttonDown
                         : state == State::offHover || state == State::onHover ? juce::Button::buttonOver
                                                                             : juce::Button::buttonNormal);
        button.repaint();
    }

    juce::Image render (State state, const juce::String& snapshotName = {})
    {
        setState (state);
        auto image = renderComponent (parent);
        if (snapshotName.isNotEmpty())
            saveSnapshotIfRequested (renderComponent (parent, 4.0f), snapshotName + " " + nameOf (state));
        return image;
    }

    juce::Component parent;
    ZRTButton button { nullptr };
    juce::String iconText;
};

/** Expected colour in a state; disabled states see it at three quarters. */
inline juce::Colour seen (State state, juce::Colour colour)
{
    return state == State::disabledOff || state == State::disabledOn ? colour.withMultipliedAlpha (0.75f) : colour;
}

/** True when some pixel of `area` is within `tolerance` of `colour` (text ink). */
inline bool containsColour (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 6)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (pixelNear (image, x, y, colour, tolerance))
                return true;
    return false;
}

/** The bounds of every pixel with any ink in `area`. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
    return bounds;
}

/** The bounds of every pixel with any ink. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image)
{
    return inkBounds (image, image.getBounds());
}

inline bool sameImage (const juce::Image& a, const juce::Image& b)
{
    if (a.getWidth() != b.getWidth() || a.getHeight() != b.getHeight())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}
} // namespace pellix::test

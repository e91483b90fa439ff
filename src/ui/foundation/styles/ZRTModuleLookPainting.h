#pragma once

#include "ui/foundation/ZRTComponentShadow.h"
#include "ui/foundation/ZRTSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Drawing shared by the module, navigation and pop-up button looks. Message thread only. */
namespace ZRTModuleLookPainting
{
/** Attaches a style's shadow to its owner and leaves it switched off (hidden when disabled), so
    that code choosing the look may switch it on later. */
inline void attachInactiveShadow (ZRTComponentShadow& shadow, juce::Component* owner)
{
    shadow.attachToComponent (owner);
    shadow.setShadowActive (false, true);
}

/** Sets the colour of text and icon: on `g` and as the icon's recolouring. */
inline void setContentColour (juce::Graphics& g, ZRTSvg& icon, juce::Colour colour)
{
    g.setColour (colour);
    icon.setColour (colour, false);
}

/** Draws one line of `text` into the area (x, y, width, height) with ellipsis; a negative width
    or height, which a button smaller than the look's insets gives, counts as empty. */
inline void drawTextInto (juce::Graphics& g, const juce::String& text, float x, float y, float width, float height,
                          juce::Justification justification)
{
    g.drawText (text, juce::Rectangle<float> (x, y, juce::jmax (width, 0.0f), juce::jmax (height, 0.0f)), justification, true);
}

/** Strokes a path `thickness` wide with mitered joints and butt ends. */
inline void strokeOutline (juce::Graphics& g, const juce::Path& path, float thickness)
{
    g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

/** The outline of a distortion tab of `w` by `h` inside a one-pixel margin: straight on one
    side, the other flank a curve rising from the bottom corner to two fifths along the top.
    `curveOnRight` mirrors the left tab's shape. */
inline juce::Path distortionTabOutline (int w, int h, bool curveOnRight)
{
    const auto iw = (float) juce::jmax (w - 2, 0);
    const auto ih = (float) juce::jmax (h - 2, 0);
    // The left tab's x, mirrored about the middle of the inner area for the right one.
    const auto x = [&] (float leftX) { return curveOnRight ? iw + 2.0f - leftX : leftX; };

    juce::Path path;
    path.startNewSubPath (x (1.0f), ih + 1.0f);
    path.quadraticTo (x (1.0f + 0.15f * iw), -2.0f, x (1.0f + 0.4f * iw), 1.0f);
    path.lineTo (x (1.0f + iw), 1.0f);
    path.lineTo (x (1.0f + iw), 1.0f + ih);
    path.closeSubPath();
    return path;
}
} // namespace ZRTModuleLookPainting

#pragma once

#include "platform/compat/FontOptions.h"
#include "ui/foundation/ZRTComponentShadow.h"
#include "ui/foundation/ZRTSvg.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class ZRTButton;

/** The look of a `ZRTButton`: a strategy object the button owns and paints through. The button
    builds one from a `ZRTButtonStyle` value; callers that know the class may then set its
    colours, icons, font and flags directly (they take effect at the next paint).

    Every style gets a drop-shadow sibling for its owner; only styles that cast a shadow attach
    and activate it. Message thread only. */
class ZRTButtonStyleBase
{
public:
    /** The four state colours of a style. */
    struct ZRTButtonColors
    {
        juce::Colour off, offHover, on, onHover;

        /** The colour for the button's toggle state and the two paint flags: pressed shows the
            hover colour of the state the press leads to; hovering shows the hover colour of the
            present state, or plain `on` on a button whose clicks do not toggle. */
        juce::Colour getColour (const ZRTButton* button, bool highlighted, bool down) const;
    };

    explicit ZRTButtonStyleBase (ZRTButton* ownerButton);
    virtual ~ZRTButtonStyleBase();

    /** Draws the whole button; `highlighted` is mouse-over, `down` a press. */
    virtual void paint (juce::Graphics& g, bool highlighted, bool down) = 0;
    /** The owner was laid out (called at the end of every `ZRTButton::resized`). */
    virtual void resized() {}
    /** A style with a fixed size makes its button take `getButtonSize()` around its centre. */
    virtual bool hasFixedSize() { return false; }
    /** Only the width and height are used. */
    virtual juce::Rectangle<int> getButtonSize() { return {}; }
    /** A text and colour for styles that draw a label of their own. */
    virtual void setLabel (juce::String, juce::Colour) {}

    /** The width of an icon's bounding box (for a document, its view box), 0 for an icon without
        a drawable (no data yet, or data that did not parse), so that layouts measuring an icon
        never read a missing one. */
    static float measureIconWidth (const ZRTSvg& svg);

    /** Draws `svg` at its own size, centred on `centre`, turned by its rotation. */
    static void drawSvgCentredOn (juce::Graphics& g, const ZRTSvg& svg, juce::Point<float> centre);

    ZRTButtonColors colours;
    ZRTSvg icon;
    ZRTSvg secondIcon;
    ZRTButton* owner = nullptr;
    juce::Font font { juce::FontOptions (14.0f) };
    juce::Justification justification { juce::Justification::centred };
    std::unique_ptr<ZRTComponentShadow> ownerShadow;
    bool drawWithMusicalNotes = false;
    float cornerRadius = 0.0f;

protected:
    /** `colours.on` or `colours.off` for the toggle state, their hover variant when highlighted. */
    juce::Colour getStateColour (bool highlighted) const;

    /** Attaches the shadow to the owner and casts `mode` while the owner is enabled. */
    void castShadowWhileEnabled (ZRTNewShadowsMode mode);

    /** Draws `icon` at its own size, centred on `centre`, turned by its rotation. */
    void drawIconCentredOn (juce::Graphics& g, juce::Point<float> centre) const;

    int getOwnerWidth() const;
    int getOwnerHeight() const;

    JUCE_DECLARE_NON_COPYABLE (ZRTButtonStyleBase)
};

using ZRTButtonColors = ZRTButtonStyleBase::ZRTButtonColors;

#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 24: a rounded tab with a grey gradient face while on and an outline only while off; an
    optional icon sits to the left of the text, and icon and text are centred as a group. A press
    changes nothing. */
class ZRTBS_EngineTabs : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_EngineTabs (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Rebuilds the tab's outline. */
    void resized() override;

    /** Where the text starts and the icon's centre lie, for a text `textWidth` wide. */
    struct IconAndTextLayout
    {
        float textX;
        juce::Point<float> iconCentre;
    };

    /** The text starts a third of its width left of the tab's middle (never past the right
        edge) and the icon's centre lies 15 pixels left of the text. */
    static IconAndTextLayout layOutIconAndText (int w, int h, float textWidth);

    /** The width of `text` set on one line in `font`, over the glyphs that have ink or advance. */
    static float measureTextWidth (const juce::Font& font, const juce::String& text);

    juce::Path outline;
};

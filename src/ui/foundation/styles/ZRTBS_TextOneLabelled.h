#pragma once

#include "ui/foundation/styles/ZRTBS_TextOne.h"

/** Look 16: the button text preceded by a label of its own colour and two spaces, centred as one
    line. The text takes the state colour of look 15; that look's background, vertical and inset
    options are not used. */
class ZRTBS_TextOneLabelled : public ZRTBS_TextOne
{
public:
    explicit ZRTBS_TextOneLabelled (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Stores the label for the next paint; requests no repaint. */
    void setLabel (juce::String text, juce::Colour colour) override;

    juce::AttributedString attributedText;
    juce::String labelText;
    juce::Colour labelColour;
};

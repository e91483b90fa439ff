/*
 * Paints look 16: setLabel stores the label's text and colour, and each paint rebuilds one
 * attributed string from them, two spaces and the owner's text, then draws it centred across the
 * owner's local bounds.
 */
#include "ui/foundation/styles/ZRTBS_TextOneLabelled.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_TextOneLabelled::ZRTBS_TextOneLabelled (ZRTButton* ownerButton)
    : ZRTBS_TextOne (ownerButton),
      labelColour (ZRTInterfaceDefines::Colors::MONO_100)
{
}

void ZRTBS_TextOneLabelled::setLabel (juce::String text, juce::Colour colour)
{
    labelText = std::move (text);
    labelColour = colour;
}

void ZRTBS_TextOneLabelled::paint (juce::Graphics& g, bool highlighted, bool down)
{
    if (owner == nullptr)
        return;

    // Cleared and rebuilt on each paint, so a new label or button text shows at the next repaint
    // and no runs from earlier paints remain.
    attributedText.clear();
    attributedText.append (labelText, font, labelColour);
    // The spaces carry on the label's attributes (or the defaults when the label is empty).
    attributedText.append ("  ");
    // The button text takes the state colour from _getTextColor, the same as look 15.
    attributedText.append (owner->getButtonText(), font, _getTextColor (highlighted, down));
    attributedText.setJustification (juce::Justification::centred);
    attributedText.draw (g, owner->getLocalBounds().toFloat());
}

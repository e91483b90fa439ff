#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"

/** Look 23: a card of the pack browser: a dark rounded card with a border that thickens when on,
    the pack's icon on the left and its name in capitalised case, over a cast shadow. A press
    changes nothing. */
class ZRTBS_PackBrowserRow : public ZRTButtonStyleBase
{
public:
    explicit ZRTBS_PackBrowserRow (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;
    /** Hands the card's outline to the shadow (which re-renders only when it changed). */
    void resized() override;

    /** The name as the card shows it: capitalised, keeping the special words, with a two-letter
        maker prefix ("AB - Name") kept in capitals. */
    static juce::String getDisplayName (const juce::String& packName);
};

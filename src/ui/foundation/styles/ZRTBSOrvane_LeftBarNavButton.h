#pragma once

#include "ui/foundation/ZRTButtonStyleBase.h"
#include "ui/foundation/ZRTNewShadows.h"

/** Look 28: a navigation icon with its label below and, while on, a purple marker on the left
    edge. The plain look draws only these; the panel look adds a translucent face while on,
    separator lines, the owner's shadow while on and a shadow of its own under the marker. A
    label containing "Play" cuts the panel to a shape rounded at the top right, one containing
    "Stream" thickens its bottom line. A press changes nothing.

    The look paints outside a cached image: the owner's buffering is switched off. */
class ZRTBSOrvane_LeftBarNavButton : public ZRTButtonStyleBase
{
public:
    explicit ZRTBSOrvane_LeftBarNavButton (ZRTButton* ownerButton);

    void paint (juce::Graphics& g, bool highlighted, bool down) override;

    /** Switches between the plain and the panel look, with their colours, and repaints. */
    void togglePlainLook();

    bool isPlainLook() const noexcept { return plainLook; }

private:
    bool plainLook = false;
    ZRTNewShadows markerShadows;
};

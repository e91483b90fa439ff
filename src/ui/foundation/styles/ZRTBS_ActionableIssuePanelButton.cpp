/*
 * Paints the issue panel's action bar. The constructor sets the rest and hover fill colours and
 * stops a click from toggling the button. paint clips to a rounded rectangle whose bottom corners
 * follow roundBottomLeft and roundBottomRight, fills the clip, then draws the centred text. Only
 * hover or press changes the look, and the toggle state is never read.
 */
#include "ui/foundation/styles/ZRTBS_ActionableIssuePanelButton.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"

ZRTBS_ActionableIssuePanelButton::ZRTBS_ActionableIssuePanelButton (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    using namespace ZRTInterfaceDefines::Colors;
    colours.off = MONO_900;
    colours.offHover = PURPS_200;

    // With a null owner this call is skipped, and paint later returns without drawing.
    if (owner != nullptr)
        owner->setClickingTogglesState (false);
}

void ZRTBS_ActionableIssuePanelButton::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto w = owner->getWidth();
    const auto h = owner->getHeight();

    juce::Path shape;
    // The two false flags keep the top corners square; the bottom corners follow the flags that
    // the code placing the bar in its row sets.
    shape.addRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 7.0f, 7.0f, false, false, roundBottomLeft, roundBottomRight);

    // Restoring the saved state when paint returns removes the reduced clip, so later drawing with
    // g is not cut to this shape.
    const juce::Graphics::ScopedSaveState savedState (g);
    g.reduceClipRegion (shape);

    const auto active = highlighted || down;
    // fillAll fills only the current clip region, so only the rounded shape gets coloured.
    g.fillAll (active ? colours.offHover : colours.off);

    g.setColour (active ? MONO_000 : MONO_100);
    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_LG);
    g.drawText (owner->getButtonText(), 0, 0, w, h, juce::Justification::centred, true);
}

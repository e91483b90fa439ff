/*
 * Paints a collaboration text link as upper-case monospaced text with no background. Its colour
 * depends on whether it is active, meaning toggled on or pressed, and on hover.
 */
#include "ui/foundation/styles/ZRTBS_KeshCollabText.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTButton.h"
#include "ui/foundation/styles/ZRTKeshCollabPainting.h"

ZRTBS_KeshCollabText::ZRTBS_KeshCollabText (ZRTButton* ownerButton)
    : ZRTButtonStyleBase (ownerButton)
{
    font = ZRTInterfaceDefines::KeshCollab::A2RGMono12pt;
}

void ZRTBS_KeshCollabText::paint (juce::Graphics& g, bool highlighted, bool down)
{
    using namespace ZRTInterfaceDefines::Colors;

    if (owner == nullptr)
        return;

    const auto active = owner->getToggleState() || down;
    // An active link darkens white by 0.4 when hovered rather than brightening. An inactive one
    // uses white at alpha 0x4C at rest and 0x80 when hovered.
    const auto colour = active ? (highlighted ? MONO_000.darker (0.4f) : MONO_000)
                               : MONO_000.withAlpha ((juce::uint8) (highlighted ? 0x80 : 0x4C));

    g.setFont (font);
    g.setColour (colour);
    ZRTKeshCollabPainting::drawUpperCaseLabel (g, owner->getButtonText(), owner->getWidth(), owner->getHeight());
}

/*
 * Gives each floating panel its shared look and hiding. resized rebuilds the rounded card outline
 * from getCardBounds and marks the shadow for re-rendering; paint dims the whole panel, then draws
 * the shadow and backplate from the outline last built by resized. A broadcast "hide all" message
 * makes any listening panel invisible.
 */
#include "editor/ZRTFloatingPanelBase.h"

#include "definitions/ZRTInterfaceColors.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

ZRTFloatingPanelBase::ZRTFloatingPanelBase (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    listenToMessage (HIDE_ALL_FLOATING_PANELS);
}

ZRTFloatingPanelBase::~ZRTFloatingPanelBase() = default;

void ZRTFloatingPanelBase::resized()
{
    ZRTComponent::resized();

    mCardPath.clear();
    const auto corner = getCardCornerSize();
    mCardPath.addRoundedRectangle (getCardBounds().toFloat(), corner);
    mShadows.setShadowMode (CARD_SHADOW_MODE);
    // The shadow belongs to the outline: a card that moved or changed size casts a new one.
    mShadows.isRendered = false;
}

void ZRTFloatingPanelBase::paintFloatingPanelBase (juce::Graphics& g, bool, bool)
{
    g.fillAll (ZRTInterfaceDefines::Colors::MONO_900.withAlpha ((juce::uint8) 0x80));

    const auto card = getCardBounds();
    // A panel without a card, which is the default empty bounds, gets only the dimming layer.
    if (card.getWidth() < 1 || card.getHeight() < 1)
        return;

    mShadows.renderForPath (g, getLocalBounds(), mCardPath);
    ZRTGraphicHelpers::paintPopupPanelBackplate (g, card, getCardCornerSize(), false);
}

void ZRTFloatingPanelBase::messageReceived (const ZRTMessage* message)
{
    if (message != nullptr && message->name == HIDE_ALL_FLOATING_PANELS)
        setVisible (false);
}

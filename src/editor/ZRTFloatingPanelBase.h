#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTNewShadows.h"

/** The base of the main view's overlay panels: a layer over the whole view that dims everything
    below it and may draw a card with a shadow and a shaded backplate. Every floating panel hides
    on "HIDE_ALL_FLOATING_PANELS". Created hidden by its owner. Message thread only. */
class ZRTFloatingPanelBase : public ZRTComponent
{
public:
    static inline const juce::String HIDE_ALL_FLOATING_PANELS { "HIDE_ALL_FLOATING_PANELS" };
    static constexpr ZRTNewShadowsMode CARD_SHADOW_MODE = 21;

    explicit ZRTFloatingPanelBase (ZRTProcessorInterface* processorInterface);
    ~ZRTFloatingPanelBase() override;

    /** Corner radius of the card. */
    virtual float getCardCornerSize() const { return 8.0f; }
    /** The card's area in the panel's coordinates; empty: the panel has no card. */
    virtual juce::Rectangle<int> getCardBounds() const { return {}; }

    /** The common paint of a floating panel, for a subclass's `paint`: the dimming layer, then,
        when there is a card, its shadow and its backplate. The flags change nothing here. */
    void paintFloatingPanelBase (juce::Graphics& g, bool, bool);

    const juce::Path& getCardPath() const noexcept { return mCardPath; }
    const ZRTNewShadows& getCardShadows() const noexcept { return mShadows; }

    void resized() override;
    /** Hides the panel on "HIDE_ALL_FLOATING_PANELS". A subclass that overrides this calls it. */
    void messageReceived (const ZRTMessage* message) override;

private:
    juce::Path mCardPath;
    ZRTNewShadows mShadows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTFloatingPanelBase)
};

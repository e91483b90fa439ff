#pragma once

#include "ui/foundation/ZRTComponent.h"

#include <array>

/** The busy indicator: a ring of eight dots in which a bright head moves clockwise once per
    second, followed by a fading trail. It ignores the mouse; its owner places, shows, starts and
    stops it. The cycle advances by the nominal frame interval per refresh, and only while the
    animation is showing.

    Message thread only. */
class ZRTLoadingAnimation : public ZRTComponent
{
public:
    static constexpr int numDots = 8;
    static constexpr float cycleMilliseconds = 1000.0f;

    explicit ZRTLoadingAnimation (ZRTProcessorInterface* processorInterface);

    /** Takes effect at the next size change; set it before giving the component its bounds. */
    void setDotSize (float newDotSize) { dotSize = newDotSize; }
    float getDotSize() const noexcept { return dotSize; }

    /** Restarts the cycle with the head on the top dot and starts the per-frame refresh. */
    void startAnimation();
    /** Stops the refresh; the last frame stays drawn. */
    void stopAnimation();

    float getElapsedMilliseconds() const noexcept { return elapsedMs; }
    const juce::Rectangle<float>& getDotBounds (int index) const { return dotBounds[(size_t) index]; }

    /** The dot the head is on at `elapsedMilliseconds`. */
    static int getHeadIndex (float elapsedMilliseconds);
    /** The colour of dot `index` at `elapsedMilliseconds`: the head full MONO_100, the dots
        behind it fading towards MONO_400. */
    static juce::Colour getDotColour (int index, float elapsedMilliseconds);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void onVBlankCallback() override;

private:
    std::array<juce::Rectangle<float>, numDots> dotBounds;
    float dotSize = 12.0f;
    float elapsedMs = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTLoadingAnimation)
};

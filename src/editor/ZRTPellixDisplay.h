#pragma once

#include "audio/dsp/ZRTChorusDisplay.h"
#include "ui/foundation/ZRTComponent.h"

#include <array>
#include <cstddef>
#include <optional>

class ZRTPellixNode;

/** The tap display in the middle of the product view: every chorus voice's present left and
    right delay as a thin bar on a time axis (left channel in the upper half, right in the lower
    half), each with a fading tail as long as the feedback is strong.

    It reads only what the node publishes for it (the engine's display atomics), once per frame,
    and draws nothing before the node has been prepared or when there is no node. Message thread
    only. */
class ZRTPellixDisplay : public ZRTComponent
{
public:
    /** A copy of the engine's published values, taken in one piece per frame. */
    struct Snapshot
    {
        std::size_t numVoices = 0; // clamped to the engine's 24
        bool smoothMode = true;
        float feedback = 0.0f;
        float modDepth = 0.0f;
        float maxTapSeconds = 0.0f;
        std::array<float, ZRTChorusDisplayState::maxVoices> delayLeft {}, delayRight {};

        static Snapshot readFrom (const ZRTChorusDisplayState& state) noexcept;

        /** Whether two snapshots draw the same picture (voices beyond `numVoices` do not count). */
        bool drawsLike (const Snapshot& other) const noexcept;
    };

    /** The shortest tap the engine makes, where the time axis starts. */
    static constexpr float minimumTapSeconds = 0.002f;

    ZRTPellixDisplay (ZRTProcessorInterface* processorInterface, ZRTPellixNode* node);

    /** The tails' opacity: 0.25 for fewer than two voices, else 0.25 / sqrt((N + 1) / 2). */
    static float tailOpacityFor (std::size_t numVoices) noexcept;

    /** The time axis' stretch: 2 up to a depth of 0.5, then 3 - 2 x depth. */
    static float zoomFor (float modDepth) noexcept;

    /** The bar's x for a tap of `delaySeconds` on a display `width` wide. A longest tap at or
        below the shortest (no voices yet) puts every tap at the axis' start. */
    static float tapX (float delaySeconds, float maxTapSeconds, float modDepth, float width) noexcept;

    /** Where voice `voice` of `numVoices` sits on the colour ramp: 0 for the first, 1 for the
        middle ones. */
    static float rampPositionFor (std::size_t voice, std::size_t numVoices) noexcept;

    /** The tap colour of a voice in the mode's ramp. */
    juce::Colour tapColourFor (std::size_t voice, std::size_t numVoices, bool smoothMode) const;

    /** Whether there is anything to draw: a node that has been prepared. */
    bool hasLiveNode() const noexcept;

    /** The frame step the display refresh runs: takes this frame's values and repaints the
        areas of the taps that moved (where they were and where they are now); nothing when no
        value changed. Returns whether it repainted. */
    bool advanceFrame();
    /** The frame step for a display that is (or is not) showing. */
    bool stepFrame (bool showing);

    /** The areas the taps of `engine` cover on this display (bars, tails and a margin for
        their soft edges), one rectangle per tap. */
    juce::RectangleList<int> tapAreasFor (const Snapshot& engine) const;

    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void _paintTap (juce::Graphics& g, const Snapshot& engine, float delaySeconds, unsigned long channel,
                    unsigned long voice);

    juce::Path mClipPath;
    ZRTPellixNode* mNode = nullptr;
    // The values of the last frame step: what the display paints until the next one (read live
    // only before the first step).
    std::optional<Snapshot> mFrameSnapshot;
    // Where the taps of `mFrameSnapshot` are drawn: the next step repaints there without working
    // the areas out a second time.
    juce::RectangleList<int> mFrameTapAreas;
    float mTailOpacity = 0.25f;
    juce::ColourGradient mSmoothRamp, mGlassRamp;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixDisplay)
};

#pragma once

#include "ui/foundation/ZRTComponent.h"

#include <vector>

class ZRTPellixNode;

/** The filter section's picture: the magnitude response of the node's two band filters from
    20 Hz to 20 kHz on a -36 .. +12 dB axis, with a soft fill below it, and in multi-band mode
    also the complementary response (what the crossover passes around the chorus).

    The curves are recomputed only when the node raises its filter display flag (or before the
    first curve), from the coefficients and sample rate the node publishes; otherwise a frame only
    repaints. Nothing is drawn before the node has been prepared or when there is no node.
    Message thread only. */
class ZRTPellixFilterGraphic : public ZRTComponent
{
public:
    explicit ZRTPellixFilterGraphic (ZRTProcessorInterface* processorInterface);

    void setNode (ZRTPellixNode* node) noexcept { mNode = node; }

    /** Multi-band mode draws the complementary curve too; the product view follows its filter
        mode dropdown with it. */
    void setMultiBand (bool shouldShowComplement) noexcept
    {
        mNeedsRepaint = mNeedsRepaint || shouldShowComplement != mMultiBand;
        mMultiBand = shouldShowComplement;
    }
    bool isMultiBand() const noexcept { return mMultiBand; }

    /** The y of a linear magnitude on a graphic `height` tall: +12 dB at the top, 0 dB a quarter
        down, -36 dB (and anything lower, zero, negative or NaN) on the bottom edge. */
    static float magnitudeToY (double magnitude, float height) noexcept;

    /** `count` frequencies from 20 Hz to 20 kHz, evenly spaced on a log axis; a single column
        gets 20 Hz. */
    static std::vector<double> makeFrequencyTable (int count);

    /** The frame step the display refresh runs: recomputes the curves when the filters changed
        and says whether the graphic wants repainting: only when the curves changed (or the
        picture must appear, after a reset or a hidden stretch), while showing with a prepared node. */
    bool advanceFrame() { return stepFrame (isShowingInFrame()); }
    /** The frame step for a graphic that is (or is not) showing. */
    bool stepFrame (bool showing);

    const juce::Path& getResponseCurve() const noexcept { return mResponseCurve; }
    const juce::Path& getComplementCurve() const noexcept { return mComplementCurve; }
    const std::vector<double>& getFrequencies() const noexcept { return mFrequencies; }

    void onVBlankCallback() override;
    void paintOverChildren (juce::Graphics& g) override;
    void resized() override;

private:
    void _recomputeCurves();

    juce::Path mClipPath;
    juce::Path mResponseCurve, mComplementCurve;
    ZRTPellixNode* mNode = nullptr;
    bool mMultiBand = true;
    bool mNeedsRepaint = true;
    std::vector<double> mFrequencies, mMagnitudes;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixFilterGraphic)
};

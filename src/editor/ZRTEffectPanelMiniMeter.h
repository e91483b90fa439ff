#pragma once

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTMeterBallistics.h"

/** Which of a node's two level pairs a mini meter shows. */
enum class ZRTMiniMeterTarget : int
{
    Input = 0,
    Output = 1
};

/** The small two-bar level meter of the effect panel's bottom strip: one slanted bar per
    channel, leaning right for the input and left for the output, filled up to the channel's
    level on a -60 .. 0 dB scale in purple that turns red at a clip and fades back.

    Reads the node's published peaks once per frame through `ZRTMeterBallistics`; repaints only
    when a level moved. A meter that is not showing starts from silence when it shows again.
    Message thread only. */
class ZRTEffectPanelMiniMeter : public ZRTComponent
{
public:
    explicit ZRTEffectPanelMiniMeter (ZRTProcessorInterface* processorInterface);

    /** Points the meter at a node's input or output peaks; a missing node leaves the bars empty. */
    void setNodeAndIO (int nodeID, ZRTMiniMeterTarget side);

    /** The frame step the display refresh runs: one step of the ballistics while showing (a reset
        while not); whether the meter wants repainting. */
    bool advanceFrame() { return stepFrame (isShowingInFrame()); }
    /** The frame step for a meter that is (or is not) showing. */
    bool stepFrame (bool showing);

    /** The bar's top edge for a level: the whole height at -60 dB, 0 at 0 dB and above. */
    static int levelToY (float decibels, int height) noexcept;

    /** The fill colour for a clip mark of `clipAlpha` (0..1). */
    static juce::Colour fillColourFor (float clipAlpha) noexcept;

    ZRTMeterBallistics& getBallistics() noexcept { return mBallistics; }
    int getNodeID() const noexcept { return mNodeID; }
    ZRTMiniMeterTarget getSide() const noexcept { return mSide; }
    const juce::Path& getBar (int channel) const noexcept { return channel == 0 ? mLeftBar : mRightBar; }

    void onVBlankCallback() override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ZRTMeterBallistics mBallistics;
    int mNodeID = 0;
    ZRTMiniMeterTarget mSide = ZRTMiniMeterTarget::Input;
    juce::Path mLeftBar, mRightBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTEffectPanelMiniMeter)
};

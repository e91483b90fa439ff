// The level meter of the two meter sliders: its range from the parameter's mapping, the clip
// mark's fade over injected frames, resetting while hidden, and a knob without a parameter.
#include "ui/BindingTestRig.h"

#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTParameters.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTParameterKnob.h"
#include "ui/controls/ZRTSliderLayerGroups.h"

#include <gtest/gtest.h>

namespace pellix::test
{
namespace
{

// Builds a ZRTParameterKnob in a meter slider style and reaches through its layer group to the
// ZRTSliderMeter, then advances the meter one frame at a time with a manual clock. Each frame
// moves the clock by the meter's own interval before runVBlankStep, so the elapsed time is always
// a whole number of frames. Levels are injected as meter values on the rig's effect node. The
// tests read the ballistics state and bar rectangles directly. Static tests pin how the dB floor
// is derived from a parameter mapping and how a level becomes a proportion of that range.
class SliderMeter : public ::testing::Test
{
protected:
    ZRTSliderMeter& makeMeter (int parameter, ZRTParameterKnobStyle style = ZRTParameterKnobStyle::SliderHorizontalMeterLarge)
    {
        if (parameter >= 0)
            knob.connectToParameter (parameter);
        knob.setKnobStyle (style);
        auto& group = dynamic_cast<ZRTSliderLayerGroup&> (*knob.getLayerGroup());
        // These reference dynamic_casts throw std::bad_cast if the style did not build a slider
        // layer group with a meter track.
        return dynamic_cast<ZRTSliderMeterTrack&> (*group.mTrack).mMeter;
    }

    void show()
    {
        // Put on the desktop as a temporary window so the knob is actually showing; TearDown
        // removes it again.
        knob.addToDesktop (juce::ComponentPeer::windowIsTemporary);
        knob.setVisible (true);
    }

    /** One frame at the frame interval of the settings. */
    void frame (ZRTSliderMeter& meter)
    {
        clock.advance (meter.getFrameIntervalMilliseconds());
        meter.runVBlankStep (clock.now());
    }

    void TearDown() override
    {
        if (knob.isOnDesktop())
            knob.removeFromDesktop();
    }

    BindingTestRig rig;
    ZRTParameterKnob knob { &rig.services };
    ManualClock clock { 100000.0 };
};
} // namespace

TEST (SliderMeterRange, TheFloorIsTheMappingsSpanBelowZeroAndNeverEmpty)
{
    // The floor lies as far below 0 dB as the mapping spans: 12 - (-60) = 72 gives -72, and 24 -
    // (-24) = 48 gives -48.
    EXPECT_FLOAT_EQ (ZRTSliderMeter::floorForMapping (-60.0f, 12.0f, -60.0f), -72.0f);
    EXPECT_FLOAT_EQ (ZRTSliderMeter::floorForMapping (-24.0f, 24.0f, -60.0f), -48.0f);
    // Equal or reversed ends keep the fallback, so the range is never empty.
    EXPECT_FLOAT_EQ (ZRTSliderMeter::floorForMapping (3.0f, 3.0f, -60.0f), -60.0f);
    EXPECT_FLOAT_EQ (ZRTSliderMeter::floorForMapping (5.0f, -5.0f, -60.0f), -60.0f);
    EXPECT_FLOAT_EQ (ZRTSliderMeter::floorForMapping (std::numeric_limits<float>::quiet_NaN(), 0.0f, -60.0f), -60.0f);

    // (-36 - (-72)) / 72 = 0.5; a range with equal ends gives 0.
    EXPECT_FLOAT_EQ (ZRTSliderMeter::proportionOfRange (-36.0f, -72.0f, 0.0f), 0.5f);
    EXPECT_FLOAT_EQ (ZRTSliderMeter::proportionOfRange (-6.0f, 0.0f, 0.0f), 0.0f);
}

TEST_F (SliderMeter, AGainMappingFromMinusSixtyToTwelveGivesAFloorOfMinusSeventyTwo)
{
    auto& meter = makeMeter (ZRTParameters::OutputGain);
    show();
    frame (meter);

    EXPECT_EQ (meter.mBallistics.node, rig.node (effectNode));
    EXPECT_FLOAT_EQ (meter.mBallistics.minDecibels, -72.0f);
    EXPECT_FLOAT_EQ (meter.mBallistics.maxDecibels, 0.0f);
    EXPECT_FLOAT_EQ (meter.mBallistics.fastLevelLeft, -72.0f);
    // The two 5-pixel bars share the track's rows 9 to 21, with a 2-pixel gap between y 14 and 16.
    EXPECT_EQ (meter.mLeftBar, juce::Rectangle<float> (2, 9, 152, 5));
    EXPECT_EQ (meter.mRightBar, juce::Rectangle<float> (2, 16, 152, 5));
}

TEST_F (SliderMeter, TheClipMarkFadesOverOneSecondOfFramesAndAHiddenMeterResets)
{
    auto& meter = makeMeter (ZRTParameters::OutputGain);
    show();
    auto* node = rig.node (effectNode);
    ASSERT_NE (node, nullptr);

    node->setMeterValue (ZRTProcessorNodeBase::OUTPUT_AMP_LEFT, 1.5f);
    frame (meter);
    EXPECT_FLOAT_EQ (meter.mBallistics.clipAlphaLeft, 1.0f);
    // An input of 1.5 raises the clip mark fully and holds the fast level at the 0 dB ceiling.
    EXPECT_FLOAT_EQ (meter.mBallistics.fastLevelLeft, 0.0f);
    saveSnapshotIfRequested (renderComponent (knob, 3.0f), "slider-meter-clip");

    node->setMeterValue (ZRTProcessorNodeBase::OUTPUT_AMP_LEFT, 0.25f);
    // The number of frames in one second, rounded, at the meter's own interval, so the loop spans
    // a second whatever interval is set.
    const auto framesPerSecond = juce::roundToInt (1000.0 / meter.getFrameIntervalMilliseconds());
    float halfway = -1.0f;
    for (int i = 0; i < framesPerSecond; ++i)
    {
        frame (meter);
        // This is sampled at the middle frame; the bounds of 0.3 to 0.7 accept a roughly even fade
        // without fixing its exact curve.
        if (i == framesPerSecond / 2)
            halfway = meter.mBallistics.clipAlphaLeft;
    }
    EXPECT_GT (halfway, 0.3f);
    EXPECT_LT (halfway, 0.7f);
    // One frame past the second, the clip mark has gone, while the 0.25 input keeps the level
    // above the floor.
    frame (meter);
    EXPECT_FLOAT_EQ (meter.mBallistics.clipAlphaLeft, 0.0f);
    EXPECT_GT (meter.mBallistics.fastLevelLeft, -72.0f);

    // Hidden: back to the floor with no clip mark.
    node->setMeterValue (ZRTProcessorNodeBase::OUTPUT_AMP_LEFT, 1.5f);
    frame (meter);
    // The frame before hiding records a clip; the frame after hiding must bring both channels and
    // the clip mark back to the floor.
    knob.setVisible (false);
    frame (meter);
    EXPECT_FLOAT_EQ (meter.mBallistics.fastLevelLeft, -72.0f);
    EXPECT_FLOAT_EQ (meter.mBallistics.slowLevelRight, -72.0f);
    EXPECT_FLOAT_EQ (meter.mBallistics.clipAlphaLeft, 0.0f);
}

TEST_F (SliderMeter, AKnobWithoutAParameterSkipsTheFrame)
{
    auto& meter = makeMeter (-1, ZRTParameterKnobStyle::SliderVerticalMeterLarge);
    show();
    frame (meter);
    frame (meter);

    EXPECT_EQ (meter.mBallistics.node, nullptr);
    // With no node, the level stays at -60, the same value the range test passes as its fallback.
    EXPECT_FLOAT_EQ (meter.mBallistics.fastLevelLeft, -60.0f);
    EXPECT_FALSE (meter.mIsHorizontal) << "taller than wide: vertical bars";
    EXPECT_FALSE (isFullyTransparent (renderComponent (knob)));
}
} // namespace pellix::test

// The product view's live pictures against their formulas: the tap display, the filter graphic,
// the LFO scope and the mini meters, reading a real chorus node.
#include "ProductViewTestRig.h"

#include "definitions/ZRTInterfaceColors.h"
#include "BinaryData.h"
#include "editor/ZRTEffectMorphingLFODisplay.h"
#include "editor/ZRTEffectPanelBackplate.h"
#include "editor/ZRTEffectPanelMiniMeter.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
namespace Ids = ZRTPellixNodeInfo;

/** The y of every point of a curve at or right of x = 0 (the start at x = -5 left out). */
std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.x1 >= 0.0f)
            points.push_back ({ it.x1, it.y1 });
    return points;
}

float curveYAt (const juce::Path& path, float x)
{
    for (const auto& point : pointsOf (path))
        if (point.x == x)
            return point.y;
    ADD_FAILURE() << "no point at x = " << x;
    return std::numeric_limits<float>::quiet_NaN();
}
} // namespace

//==============================================================================
struct OpacityCase
{
    std::size_t voices;
    float expected;
};

TEST (TapDisplay, TailOpacityFollowsTheVoiceCount)
{
    for (const auto& c : { OpacityCase { 0, 0.25f }, OpacityCase { 1, 0.25f }, OpacityCase { 2, 0.2041241f },
                           OpacityCase { 4, 0.1581139f }, OpacityCase { 24, 0.0707107f } })
        EXPECT_NEAR (ZRTPellixDisplay::tailOpacityFor (c.voices), c.expected, 1.0e-6f) << c.voices << " voices";
}

struct TapCase
{
    const char* name;
    float delay, maxTap, depth, width, expectedX;
};

TEST (TapDisplay, TapPositionsFollowTheTimeAxisAndItsZoom)
{
    const float w = 457.0f;
    const TapCase cases[] = {
        { "shortest tap at any zoom", 0.002f, 0.075f, 1.0f, w, 7.0f },
        { "longest tap at depth 1 fits the width", 0.075f, 0.075f, 1.0f, w, w - 7.0f },
        { "depth 0 stretches twice", 0.075f, 0.075f, 0.0f, w, 7.0f + (w - 7.0f) * 2.0f - 7.0f },
        { "depth 0.5 stretches twice", 0.075f, 0.075f, 0.5f, w, 7.0f + (w - 7.0f) * 2.0f - 7.0f },
        { "depth 0.75 stretches by 1.5", 0.0385f, 0.075f, 0.75f, w, 7.0f + 0.5f * ((w - 7.0f) * 1.5f - 7.0f) },
        // No voices yet: the longest tap is the shortest, and nothing may divide by zero.
        { "longest tap at the minimum", 0.002f, 0.002f, 1.0f, w, 7.0f },
        { "longest tap below the minimum", 0.01f, 0.0f, 1.0f, w, 7.0f },
        { "a delay that is not a number", std::numeric_limits<float>::quiet_NaN(), 0.075f, 1.0f, w, 7.0f },
    };

    for (const auto& c : cases)
    {
        const auto x = ZRTPellixDisplay::tapX (c.delay, c.maxTap, c.depth, c.width);
        EXPECT_TRUE (std::isfinite (x)) << c.name;
        EXPECT_NEAR (x, c.expectedX, 1.0e-3f) << c.name;
    }

    EXPECT_FLOAT_EQ (ZRTPellixDisplay::zoomFor (0.0f), 2.0f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::zoomFor (0.5f), 2.0f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::zoomFor (1.0f), 1.0f);
}

TEST (TapDisplay, VoicesRunUpTheColourRampToTheMiddleAndBack)
{
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::rampPositionFor (0, 4), 0.0f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::rampPositionFor (1, 4), 0.5f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::rampPositionFor (2, 4), 1.0f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::rampPositionFor (3, 4), 0.5f);
    EXPECT_FLOAT_EQ (ZRTPellixDisplay::rampPositionFor (0, 0), 0.0f);

    CoreServicesHarness services;
    ZRTPellixDisplay display (&services, nullptr);
    display.setSize (457, 158);
    EXPECT_EQ (display.tapColourFor (0, 4, true), Colors::PURPS_200);
    EXPECT_EQ (display.tapColourFor (2, 4, true), Colors::BLUE_200);
    EXPECT_EQ (display.tapColourFor (0, 4, false), Colors::TEAL_100);
}

// A count published beyond the engine's voices (a torn or corrupt value) is read as 24.
TEST (TapDisplay, TheVoiceCountReadIsClampedToTheEngine)
{
    ZRTChorusDisplayState state;
    state.numVoices.store (1000);
    EXPECT_EQ (ZRTPellixDisplay::Snapshot::readFrom (state).numVoices, ZRTChorusDisplayState::maxVoices);
    state.numVoices.store (8);
    EXPECT_EQ (ZRTPellixDisplay::Snapshot::readFrom (state).numVoices, 8u);
}

TEST (TapDisplay, DrawsNothingBeforeTheNodeIsPreparedNorWithoutANode)
{
    ProductViewRig unprepared (false);
    auto* display = unprepared.view().getTapDisplay();
    ASSERT_NE (display, nullptr);
    EXPECT_FALSE (unprepared.node().isNodePrepared());
    EXPECT_TRUE (isFullyTransparent (renderComponent (*display)));

    CoreServicesHarness services;
    ZRTPellixDisplay orphan (&services, nullptr);
    orphan.setSize (457, 158);
    EXPECT_TRUE (isFullyTransparent (renderComponent (orphan)));
}

// With feedback at 0 only the two-pixel bars show, each at the x its delay gives, in the voice's
// colour; with feedback a tail fades out to the right of the bar.
TEST (TapDisplay, DrawsEveryVoicesBarsWhereTheirDelaysPutThem)
{
    ProductViewRig rig;
    rig.setMapped (ZRTParameters::Feedback, 0.0f);
    rig.runAudio();
    auto& display = *rig.view().getTapDisplay();
    ASSERT_EQ (display.getBounds(), juce::Rectangle<int> (196, 36, 457, 158));

    const auto engine = ZRTPellixDisplay::Snapshot::readFrom (rig.node().getEngineDisplay());
    ASSERT_EQ (engine.numVoices, 4u) << "the default voice count option 1";
    ASSERT_EQ (engine.feedback, 0.0f);

    const auto image = renderComponent (display);
    saveSnapshotIfRequested (image, "tap-display");
    const float w = 457.0f;

    for (std::size_t v = 0; v < engine.numVoices; ++v)
    {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto delay = channel == 0 ? engine.delayLeft[v] : engine.delayRight[v];
            const auto x = ZRTPellixDisplay::tapX (delay, engine.maxTapSeconds, engine.modDepth, w);
            if (x < 2.0f || x > w - 8.0f)
                continue; // stretched beyond the edge, clipped away
            const auto column = (int) std::ceil (x - 1.0f);
            const auto y = channel == 0 ? 40 : 79 + 40;
            // The bar of a later voice may lie over this one: it must be a voice colour at least.
            const auto expected = display.tapColourFor (v, engine.numVoices, engine.smoothMode);
            bool matchesSomeVoice = false;
            for (std::size_t other = 0; other < engine.numVoices; ++other)
                matchesSomeVoice = matchesSomeVoice
                                   || pixelNear (image, column, y, display.tapColourFor (other, engine.numVoices, true), 24);
            EXPECT_TRUE (matchesSomeVoice) << "voice " << v << " channel " << channel << " at x " << x << ": "
                                           << pixelNear (image, column, y, expected, 24).message();
        }
    }

    // Between the halves and above the bars nothing is drawn.
    EXPECT_EQ (image.getPixelAt (200, 79).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (200, 3).getAlpha(), 0);

    // Feedback adds the tails: to the right of a bar the picture is no longer empty.
    rig.setMapped (ZRTParameters::Feedback, 80.0f);
    rig.runAudio();
    const auto withTails = ZRTPellixDisplay::Snapshot::readFrom (rig.node().getEngineDisplay());
    ASSERT_GT (withTails.feedback, 0.0f);
    const auto x0 = ZRTPellixDisplay::tapX (withTails.delayLeft[0], withTails.maxTapSeconds, withTails.modDepth, w);
    const auto tailed = renderComponent (display);
    EXPECT_GT (tailed.getPixelAt ((int) x0 + 6, 40).getAlpha(), 0) << "a tail right of voice 0's bar";
}

//==============================================================================
struct DecibelCase
{
    double magnitude;
    float expectedY;
};

TEST (FilterGraphic, MagnitudesMapToTheDecibelAxis)
{
    const float h = 77.0f;
    const DecibelCase cases[] = {
        { 1.0, h / 4.0f },                         // 0 dB a quarter down
        { std::pow (10.0, 12.0 / 20.0), 0.0f },    // +12 dB at the top
        { 100.0, 0.0f },                           // above the axis: the top
        { std::pow (10.0, -12.0 / 20.0), h / 2.0f },
        { std::pow (10.0, -36.0 / 20.0), h },      // -36 dB at the bottom
        { 1.0e-4, h },                             // below the axis: the bottom
        { 0.0, h },
        { -1.0, h },
        { std::numeric_limits<double>::quiet_NaN(), h },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (ZRTPellixFilterGraphic::magnitudeToY (c.magnitude, h), c.expectedY, 1.0e-3f) << c.magnitude;
}

TEST (FilterGraphic, FrequenciesRunLogarithmicallyFrom20HzTo20kHzAtAnyWidth)
{
    const auto table = ZRTPellixFilterGraphic::makeFrequencyTable (168);
    ASSERT_EQ (table.size(), 168u);
    EXPECT_DOUBLE_EQ (table.front(), 20.0);
    EXPECT_NEAR (table.back(), 20000.0, 1.0e-6);
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_GT (table[i], table[i - 1]);
    EXPECT_NEAR (table[84], 20.0 + 19980.0 * (std::pow (1000.0, 84.0 / 167.0) - 1.0) / 999.0, 1.0e-9);

    for (const int width : { 0, 1, 2 })
    {
        const auto small = ZRTPellixFilterGraphic::makeFrequencyTable (width);
        ASSERT_EQ (small.size(), (size_t) width);
        for (const auto f : small)
            EXPECT_TRUE (std::isfinite (f)) << "width " << width;
    }
}

TEST (FilterGraphic, ShowsNothingBeforeTheNodeIsPrepared)
{
    ProductViewRig rig (false);
    auto& graphic = *rig.view().getFilterGraphic();
    EXPECT_FALSE (graphic.stepFrame (true));
    EXPECT_TRUE (graphic.getResponseCurve().isEmpty());
    EXPECT_TRUE (isFullyTransparent (renderComponent (graphic)));
}

// FilterBypass is on by default: the flat 0 dB line a quarter of the height down, and in
// multi-band mode the complement on the bottom edge.
TEST (FilterGraphic, BypassDrawsTheFlatLine)
{
    ProductViewRig rig;
    rig.runAudio();
    auto& graphic = *rig.view().getFilterGraphic();
    ASSERT_EQ (graphic.getBounds(), juce::Rectangle<int> (559, 236, 168, 77));
    ASSERT_TRUE (graphic.stepFrame (true));
    ASSERT_TRUE (graphic.isMultiBand()) << "CrossoverModeActive is on by default";

    const auto response = pointsOf (graphic.getResponseCurve());
    ASSERT_EQ (response.size(), 168u);
    for (const auto& point : response)
        ASSERT_FLOAT_EQ (point.y, 77.0f / 4.0f) << "x " << point.x;
    for (const auto& point : pointsOf (graphic.getComplementCurve()))
        ASSERT_FLOAT_EQ (point.y, 77.0f) << "x " << point.x;

    const auto image = renderComponent (graphic);
    saveSnapshotIfRequested (image, "filter-graphic-bypassed");
    EXPECT_TRUE (pixelNear (image, 84, 19, Colors::PURPS_200, 60)) << "the response line";
    EXPECT_GT (image.getPixelAt (84, 40).getAlpha(), 0) << "the fill below it";
}

// The curve follows the knobs: each change of the high-pass frequency reaches the picture at
// the next frame, and a frame without a change keeps the curve it has.
TEST (FilterGraphic, TheCurveFollowsTheHighPassFrequency)
{
    ProductViewRig rig;
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
    rig.setMapped (ZRTParameters::LPFreq, 20000.0f);
    rig.setMapped (ZRTParameters::HPFreq, 20.0f);
    rig.runAudio();
    auto& graphic = *rig.view().getFilterGraphic();
    graphic.stepFrame (true);

    // Column 38 lies near 100 Hz.
    const auto frequencies = graphic.getFrequencies();
    ASSERT_NEAR (frequencies[38], 100.0, 5.0);
    const auto lowCut = curveYAt (graphic.getResponseCurve(), 38.0f);
    EXPECT_NEAR (lowCut, 77.0f / 4.0f, 1.0f) << "100 Hz passes a 20 Hz high-pass";

    rig.setMapped (ZRTParameters::HPFreq, 1000.0f);
    rig.runAudio();
    graphic.stepFrame (true);
    const auto highCut = curveYAt (graphic.getResponseCurve(), 38.0f);
    const auto expected = ZRTPellixFilterGraphic::magnitudeToY (
        rig.node().getHighPassDisplayCoefficients().getMagnitudeForFrequency (frequencies[38], 44100.0)
            * rig.node().getLowPassDisplayCoefficients().getMagnitudeForFrequency (frequencies[38], 44100.0),
        77.0f);
    EXPECT_NEAR (highCut, expected, 1.0e-3f);
    EXPECT_GT (highCut, lowCut + 20.0f) << "a 1 kHz high-pass cuts 100 Hz by some 40 dB";

    // In filter mode the complement is not drawn.
    rig.setProperty (Ids::CrossoverModeActivePropertyIdentifier, false);
    rig.view().verifyEnablementStates();
    EXPECT_FALSE (graphic.isMultiBand());
}

//==============================================================================
// Every value the node pushed into both LFO queues scrolls the traces by one column; the
// queues are drained by the shorter one, and a missing node takes nothing.
TEST (LfoScope, EveryValuePushedScrollsTheTraceByOnePixel)
{
    ProductViewRig rig;
    auto& scope = *rig.view().getLfoScope();
    ASSERT_EQ (scope.getBounds(), juce::Rectangle<int> (19, 67, 159, 77));
    const auto midline = scope.getMidline();
    EXPECT_FLOAT_EQ (midline, (75.0f - 10.0f) * 0.5f + 1.0f + 5.0f);
    EXPECT_EQ (scope.getColumns (0).size(), 159u);

    auto& lanes = rig.node().mScopeLanes;
    ASSERT_EQ (lanes.size(), 2u);
    EXPECT_EQ (scope.pullQueuedValues(), 0) << "no audio yet";

    for (const int n : { 1, 5, 12 })
    {
        for (int i = 0; i < n; ++i)
        {
            lanes[0].push (1.0f);
            lanes[1].push (0.0f);
        }
        ASSERT_EQ (scope.pullQueuedValues(), n);
        const auto& left = scope.getColumns (0);
        const auto& right = scope.getColumns (1);
        for (int i = 0; i < n; ++i)
        {
            EXPECT_FLOAT_EQ (left[left.size() - 1 - (size_t) i], scope.valueToY (1.0f));
            EXPECT_FLOAT_EQ (right[right.size() - 1 - (size_t) i], scope.valueToY (0.0f));
        }
        EXPECT_FLOAT_EQ (left[left.size() - 1 - (size_t) n], n == 1 ? midline : scope.valueToY (0.5f)) << n;
        // Back to the middle for the next round.
        lanes[0].push (0.5f);
        lanes[1].push (0.5f);
        ASSERT_EQ (scope.pullQueuedValues(), 1);
    }

    EXPECT_FLOAT_EQ (scope.valueToY (1.0f), 6.0f);
    EXPECT_FLOAT_EQ (scope.valueToY (0.0f), 71.0f);

    // Uneven queues: only pairs are taken.
    lanes[0].push (0.2f);
    lanes[0].push (0.3f);
    lanes[1].push (0.4f);
    EXPECT_EQ (scope.pullQueuedValues(), 1);

    // Audio keeps pushing: the picture moves, the values stay inside the plot.
    rig.runAudio (4096);
    EXPECT_GT (scope.pullQueuedValues(), 0);
    for (const auto y : scope.getColumns (1))
        EXPECT_TRUE (y >= 6.0f && y <= 71.0f) << y;

    const auto image = renderComponent (scope);
    saveSnapshotIfRequested (image, "lfo-scope");
    EXPECT_FALSE (isFullyTransparent (image));

    // After a resize both traces restart flat.
    scope.setSize (100, 50);
    for (const auto y : scope.getColumns (0))
        EXPECT_FLOAT_EQ (y, scope.getMidline());

    ZRTEffectMorphingLFODisplay orphan (&rig.processor());
    orphan.setNodeID (99);
    orphan.setSize (159, 77);
    EXPECT_EQ (orphan.pullQueuedValues(), 0);
    renderComponent (orphan);
}

//==============================================================================
// A peak at 0 dBFS fills the bar and turns it the clip colour, which fades back to purple as
// the clip mark decays; a meter that is not showing starts from silence.
TEST (MiniMeter, AFullScalePeakTurnsTheClipColourAndFades)
{
    ProductViewRig rig;
    auto& meter = rig.view().getInputMeter();
    ASSERT_EQ (meter.getBounds(), juce::Rectangle<int> (174, 406, 29, 20));
    EXPECT_EQ (rig.view().getOutputMeter().getBounds(), juce::Rectangle<int> (543, 406, 29, 20));

    auto& node = rig.node();
    node.setMeterValue (ZRTProcessorNodeBase::INPUT_AMP_LEFT, 1.0f);
    node.setMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT, 1.0f);
    ASSERT_TRUE (meter.stepFrame (true));
    EXPECT_FLOAT_EQ (meter.getBallistics().fastLevelLeft, 0.0f);

    // Input bars lean right: the left bar's foot is at the left edge, its head near the right.
    const auto clipped = renderComponent (meter);
    saveSnapshotIfRequested (clipped, "mini-meter-clipped");
    EXPECT_TRUE (pixelNear (clipped, 3, 18, Colors::RED_100, 8)) << "the left bar's foot";
    EXPECT_TRUE (pixelNear (clipped, 20, 1, Colors::RED_100, 8)) << "the left bar's head: a full bar";

    node.setMeterValue (ZRTProcessorNodeBase::INPUT_AMP_LEFT, 0.5f);
    node.setMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT, 0.5f);
    for (int frame = 0; frame < 30; ++frame)
        meter.stepFrame (true);
    const auto clip = meter.getBallistics().clipAlphaLeft;
    EXPECT_GT (clip, 0.3f);
    EXPECT_LT (clip, 0.7f);
    const auto fading = ZRTEffectPanelMiniMeter::fillColourFor (clip);
    EXPECT_NE (fading, Colors::RED_100);
    EXPECT_NE (fading, Colors::PURPS_200);
    EXPECT_TRUE (pixelNear (renderComponent (meter), 3, 18, fading, 8)) << "half way back";

    for (int frame = 0; frame < 40; ++frame)
        meter.stepFrame (true);
    EXPECT_EQ (meter.getBallistics().clipAlphaLeft, 0.0f);
    EXPECT_TRUE (pixelNear (renderComponent (meter), 3, 18, Colors::PURPS_200, 8)) << "back to purple";

    // Not showing: reset to silence, nothing to repaint until it shows again.
    EXPECT_FALSE (meter.stepFrame (false));
    EXPECT_FLOAT_EQ (meter.getBallistics().fastLevelLeft, -60.0f);
    EXPECT_FLOAT_EQ (meter.getBallistics().slowLevelRight, -60.0f);
    EXPECT_TRUE (pixelNear (renderComponent (meter), 3, 18, Colors::MONO_400, 8)) << "an empty bar";
}

TEST (MiniMeter, LevelsMapToTheBarHeightAndSidesLeanApart)
{
    EXPECT_EQ (ZRTEffectPanelMiniMeter::levelToY (-60.0f, 20), 20);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::levelToY (-30.0f, 20), 10);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::levelToY (0.0f, 20), 0);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::levelToY (6.0f, 20), 0);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::levelToY (std::numeric_limits<float>::quiet_NaN(), 20), 20);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::fillColourFor (0.0f), Colors::PURPS_200);
    EXPECT_EQ (ZRTEffectPanelMiniMeter::fillColourFor (1.0f), Colors::RED_100);

    CoreServicesHarness services;
    ZRTEffectPanelMiniMeter meter (&services);
    meter.setSize (29, 20);
    EXPECT_TRUE (meter.getBar (0).contains (1.5f, 19.5f)) << "input: the left bar's foot on the left";
    meter.setNodeAndIO (3, ZRTMiniMeterTarget::Output);
    EXPECT_FALSE (meter.getBar (0).contains (1.5f, 19.5f));
    EXPECT_TRUE (meter.getBar (0).contains (29.0f - 6.5f, 19.5f)) << "output: the left bar's foot on the right";
    EXPECT_TRUE (meter.getBar (1).contains (29.0f - 1.5f, 19.5f));

    // No node (the harness has no graph node 3): the bars stay empty and nothing moves.
    EXPECT_TRUE (meter.stepFrame (true)) << "the first frame paints the empty bars";
    EXPECT_FALSE (meter.stepFrame (true));
    EXPECT_TRUE (pixelNear (renderComponent (meter), 25, 18, Colors::MONO_400, 8));
}
} // namespace pellix::test

namespace pellix::test
{
// The backplate is embedded at twice the design size and kept rescaled to what the screen
// needs: once per size and pixel scale, not once per paint.
TEST (EffectPanelBackplate, IsRescaledOnlyWhenTheSizeOrThePixelScaleChanges)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Pellix_Backplate_png", size);
    ASSERT_NE (data, nullptr);
    const auto artwork = juce::ImageFileFormat::loadFrom (data, (size_t) size);
    EXPECT_EQ (artwork.getWidth(), 1492);
    EXPECT_EQ (artwork.getHeight(), 862);

    CoreServicesHarness services;
    ZRTEffectPanelBackplate backplate (&services);
    backplate.setSize (746, 431);
    const auto& scaled = backplate.getScaledImage();
    EXPECT_FALSE (scaled.image.isValid()) << "nothing is decoded before the first paint";

    const auto once = renderComponent (backplate);
    ASSERT_TRUE (scaled.image.isValid());
    EXPECT_EQ (scaled.image.getWidth(), 746);
    const auto* firstPixels = juce::Image::BitmapData (scaled.image, juce::Image::BitmapData::readOnly).data;
    renderComponent (backplate);
    EXPECT_EQ (juce::Image::BitmapData (scaled.image, juce::Image::BitmapData::readOnly).data, firstPixels) << "kept";

    const auto twice = renderComponent (backplate, 2.0f);
    EXPECT_EQ (scaled.image.getWidth(), 1492);
    EXPECT_EQ (scaled.image.getHeight(), 862);

    // The artwork's dark tap-display well and its rounded corners, at both scales.
    EXPECT_LT (once.getPixelAt (400, 118).getBrightness(), 0.15f);
    EXPECT_TRUE (pixelNear (twice, 800, 236, once.getPixelAt (400, 118), 4));
    EXPECT_EQ (once.getPixelAt (0, 0).getAlpha(), 0) << "clipped to the panel's rounded corner";
    EXPECT_EQ (once.getPixelAt (373, 215).getAlpha(), 255);
}
} // namespace pellix::test

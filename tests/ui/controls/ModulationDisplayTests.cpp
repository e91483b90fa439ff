// What rotary rings and slider lines draw of a modulation connection, against scripted graph
// answers and real connection attributes: amount arcs and bands by probe, depth ranges with
// their ticks, the colours of designation and bypass, which bypass changes repaint the rings,
// and the value track at the live angle.
#include "ui/controls/KnobContainerTestRig.h"
#include "ui/controls/KnobTestParameters.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "support/GuiTestSupport.h"
#include "ui/controls/ZRTKnobContainer.h"
#include "ui/controls/ZRTRotaryKnobLayerGroups.h"
#include "ui/controls/ZRTSliderModulationLines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;
using Style = ZRTParameterKnobStyle;

// Every ring image in this file is rendered at this factor, and ringPixelIs multiplies component
// coordinates by it, so the two must change together.
constexpr float scale = 4.0f; // thin strokes probed well inside their width
// The colour a probe expects wherever nothing should be drawn.
const juce::Colour none = juce::Colours::transparentBlack;
// Where a depth range's tick crosses the YELLOW_200 range band, a probe finds this colour
// composited over it (yellowTick below). On a bare ring it finds this colour alone.
const juce::Colour tick { ZRTRotaryModulationRings::tickMarkColour };

/** Counts the repaints a component asks for, in place of its image cache. */
struct RepaintCounter final : juce::CachedComponentImage
{
    // An empty paint means the component draws nothing while this object is installed; only the
    // request count matters.
    void paint (juce::Graphics&) override {}
    // Component::repaint reaches the cached image through these two overrides: whole-component
    // requests through invalidateAll, area requests through invalidate. Each adds one to count, so
    // a partial and a full repaint weigh the same.
    bool invalidateAll() override { ++count; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return true; }
    void releaseResources() override {}
    // Tests zero this before each step they measure, because installing the object already asks
    // for a repaint.
    int count = 0;
};

// The reference dynamic_cast throws std::bad_cast when the knob's layer group is not a
// ZRTRotaryKnobLayerGroup. The rings returned stay owned by that group.
ZRTRotaryModulationRings& ringsOf (ZRTKnobContainer& container)
{
    return *dynamic_cast<ZRTRotaryKnobLayerGroup&> (*container.getParameterKnob().getLayerGroup()).mRings;
}

// Same cast as ringsOf, but it reaches the face layer, so its repaints can be counted apart from
// the rings'.
ZRTKnobLayerBase& faceOf (ZRTKnobContainer& container)
{
    return *dynamic_cast<ZRTRotaryKnobLayerGroup&> (*container.getParameterKnob().getLayerGroup()).mFace;
}

/** The pixel (of an image rendered at `scale`) on the circle of `radius` about the rings' centre
    at proportion q of the travel, or at an angle beyond it. */
::testing::AssertionResult ringPixelIs (const juce::Image& image, const ZRTRotaryModulationRings& rings, float radius, float q,
                                        juce::Colour expected, float extraAngle = 0.0f)
{
    // extraAngle lets a probe land past the end of the travel, where no proportion in 0..1
    // reaches.
    const auto angle = rings.angleForProportion (q) + extraAngle;
    // Angles run clockwise from straight up: angle 0 gives (cx, cy - radius) and a quarter turn
    // gives (cx + radius, cy), since screen y grows downwards. Multiplying by scale turns
    // component units into image pixels.
    const auto x = (rings.mCentre.x + radius * std::sin (angle)) * scale;
    const auto y = (rings.mCentre.y - radius * std::cos (angle)) * scale;
    // The coordinates are truncated, not rounded, to a pixel index.
    return pixelNear (image, static_cast<int> (x), static_cast<int> (y), expected, 3);
}

//==============================================================================
class RotaryRings : public ::testing::Test
{
protected:
    RotaryRings()
    {
        // The ring geometry the probes rely on comes from this style's layer group.
        container.setKnobStyle (Style::RotaryGear);
        container.connectToParameter (ZRTParameters::ModDepth); // value 0.5
    }

    // Only the rings layer is rendered, so face pixels never mix into the probes.
    juce::Image renderRings() { return renderComponent (ringsOf (container), scale); }

    // Declared before container, which is built with a pointer to rig.services. Members initialise
    // in declaration order, so the rig must come first.
    KnobContainerRig rig;
    ZRTKnobContainer container { &rig.services };
    // The index used both for the connection and for the highlight's selection.
    static constexpr int modulator = 2;
};

// One probed scenario: the connection attributes handed to rig.connect, whether the modulator is
// selected, and the expected colours at points of the travel.
struct RingCase
{
    const char* name;
    float amount;
    bool bipolar, bypassed, depth;
    float depthRange;
    // True selects the modulator in the highlight; false selects -1, meaning none.
    bool designate;
    std::vector<std::pair<float, juce::Colour>> probes; // proportion of the travel -> colour on the ring
};
} // namespace

TEST_F (RotaryRings, DrawTheShownConnectionsArcsInTheirColours)
{
    // overlaidWith composites the tick colour on top of YELLOW_200, the colour a probe finds where
    // a tick is drawn over the range band.
    const auto yellowTick = Colors::YELLOW_200.overlaidWith (tick);

    // The knob sits at 0.5, so an amount of 0.25 covers 0.5 to 0.75, -0.25 covers 0.25 to 0.5, and
    // bipolar 0.25 covers 0.25 to 0.75. With depth, a range of 0.1 adds 0.75 to 0.85 (and, when
    // bipolar, 0.15 to 0.25), with ticks near 0.755 and 0.855. Bypass greys the arc to MONO_300
    // and an unselected modulator shows PURPS_200, but with depth the arc stays yellow.
    const RingCase cases[] {
        { "unipolar", 0.25f, false, false, false, 0, true, { { 0.55f, Colors::YELLOW_100 }, { 0.7f, Colors::YELLOW_100 }, { 0.4f, none }, { 0.8f, none } } },
        { "negative", -0.25f, false, false, false, 0, true, { { 0.3f, Colors::YELLOW_100 }, { 0.45f, Colors::YELLOW_100 }, { 0.55f, none }, { 0.2f, none } } },
        { "bipolar", 0.25f, true, false, false, 0, true, { { 0.3f, Colors::YELLOW_100 }, { 0.7f, Colors::YELLOW_100 }, { 0.2f, none }, { 0.8f, none } } },
        { "bypassed", 0.25f, false, true, false, 0, true, { { 0.6f, Colors::MONO_300 } } },
        { "nothing designated", 0.25f, false, false, false, 0, false, { { 0.6f, Colors::PURPS_200 } } },
        // Depth: the amount arc, the range beyond it in the line colour, ticks at both ends.
        { "depth", 0.25f, false, false, true, 0.1f, true,
          { { 0.6f, Colors::YELLOW_100 }, { 0.8f, Colors::YELLOW_200 }, { 0.755f, yellowTick }, { 0.855f, tick }, { 0.9f, none } } },
        { "depth, nothing designated", 0.25f, false, false, true, 0.1f, false, { { 0.6f, Colors::YELLOW_100 }, { 0.8f, Colors::YELLOW_200 } } },
        { "depth, bypassed", 0.25f, false, true, true, 0.1f, true, { { 0.6f, Colors::MONO_300 }, { 0.8f, Colors::MONO_400 } } },
        { "depth bipolar", 0.25f, true, false, true, 0.1f, true,
          { { 0.6f, Colors::YELLOW_100 }, { 0.8f, Colors::YELLOW_200 }, { 0.2f, Colors::YELLOW_200 }, { 0.1f, none } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both graph sets are cleared so the previous case's connection and depth link cannot show
        // in this one.
        rig.graph.connections.clear();
        rig.graph.depthLinks.clear();
        rig.connect (ZRTParameters::ModDepth, modulator, c.amount, c.bipolar, c.bypassed, c.depth, c.depthRange);
        // -1 leaves no modulator selected, so designation colours are off for that case.
        rig.highlight().setSelectedModulator (c.designate ? modulator : -1);
        // Undesignated, the container would hide the connection; the rings draw what the slider holds.
        container.getModulationSlider().setModulatorIndex (modulator);

        const auto image = renderRings();
        // A snapshot of the whole container, written only on request, to inspect a failing case by
        // eye.
        saveSnapshotIfRequested (renderComponent (container, 4.0f), juce::String ("rings-") + c.name);
        // mRingRadius and angleForProportion are read from the same rings that were just rendered.
        auto& rings = ringsOf (container);
        for (const auto& [q, colour] : c.probes)
            EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, q, colour)) << "at " << q;
    }
}

TEST_F (RotaryRings, ClampTheArcAtTheEndsOfTheTravel)
{
    // From the value 0.5, an amount of 0.9 would reach 1.4, past the end of the travel.
    rig.connect (ZRTParameters::ModDepth, modulator, 0.9f);
    rig.highlight().setSelectedModulator (modulator);
    const auto image = renderRings();
    auto& rings = ringsOf (container);

    // Just inside the end, the arc is still drawn.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, 0.98f, Colors::YELLOW_100));
    // 0.2 radians beyond proportion 1 the ring is empty, so the arc stops at the end rather than
    // running on round the circle.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, 1.0f, none, 0.2f));
}

TEST_F (RotaryRings, DrawNoModulationWithoutAConnectionOrABinding)
{
    // The connection is made and selected first, so only the graph's missing connection can
    // explain an empty ring.
    rig.connect (ZRTParameters::ModDepth, modulator, 0.25f);
    rig.highlight().setSelectedModulator (modulator);
    rig.graph.connections.clear(); // the attributes stay, the graph has no connection
    auto image = renderRings();
    auto& rings = ringsOf (container);
    // 0.6 lies inside the 0.5 to 0.75 an amount of 0.25 would cover, yet nothing is drawn there.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, 0.6f, none));
    // The track and the tick are still there.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mTrackRadius, 0.2f, Colors::MONO_200));
    // Before the value of 0.5 the track shows MONO_200; past it, the unused colour MONO_400.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mTrackRadius, 0.8f, Colors::MONO_400));

    // A second container with no parameter bound at all.
    ZRTKnobContainer unbound (&rig.services);
    unbound.setKnobStyle (Style::RotaryGear);
    // Without a binding the value is set on the knob directly; dontSendNotification keeps its
    // listeners from being called.
    unbound.getParameterKnob().setValue (0.3, juce::dontSendNotification);
    image = renderComponent (ringsOf (unbound), scale);
    auto& unboundRings = ringsOf (unbound);
    // The proportion is taken from the knob itself, so the probes follow whatever range an unbound
    // knob has. The track splits there, checked 0.05 to either side, and the tick sits on it.
    const auto p = static_cast<float> (unbound.getParameterKnob().valueToProportionOfLength (0.3));
    EXPECT_TRUE (ringPixelIs (image, unboundRings, unboundRings.mTrackRadius, p - 0.05f, Colors::MONO_200));
    EXPECT_TRUE (ringPixelIs (image, unboundRings, unboundRings.mTrackRadius, p + 0.05f, Colors::MONO_400));
    EXPECT_TRUE (ringPixelIs (image, unboundRings, unboundRings.mRingRadius, p, Colors::MONO_200)); // the tick
}

TEST_F (RotaryRings, RepaintOnlyForABypassChangeOfTheirOwnConnection)
{
    rig.connect (ZRTParameters::ModDepth, modulator, 0.25f);
    rig.highlight().setSelectedModulator (modulator);
    auto& rings = ringsOf (container);
    // setCachedComponentImage hands ownership to the rings, which delete the counter. The raw
    // pointer stays usable as long as the rings exist.
    auto* counter = new RepaintCounter();
    rings.setCachedComponentImage (counter);

    struct Case
    {
        int parameter, modulator, repaints;
    };

    // Only a bypass change for this parameter and this modulator repaints, exactly once. Another
    // modulator on the same parameter, or the same modulator on another parameter, leaves the
    // rings alone.
    for (const auto& c : { Case { ZRTParameters::ModDepth, modulator, 1 }, Case { ZRTParameters::ModDepth, modulator + 1, 0 },
                           Case { ZRTParameters::DryWet, modulator, 0 } })
    {
        counter->count = 0;
        rig.modulation().sendConnectionBypassChangedMessage (c.parameter, c.modulator);
        EXPECT_EQ (counter->count, c.repaints) << c.parameter << "/" << c.modulator;
    }

    counter->count = 0;
    // A change of selection repaints the rings, matching the cases above, where designation
    // decides their colours.
    rig.highlight().setSelectedModulator (modulator + 1);
    EXPECT_GT (counter->count, 0);
}

TEST (RotaryRingArcs, AnAngleThatIsNotANumberDrawsNothing)
{
    KnobContainerRig rig;
    ZRTKnobContainer container (&rig.services);
    auto& rings = ringsOf (container);
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // A NaN at either end of the arc, or at both, must leave the whole 110 by 80 drawing
    // transparent.
    for (const auto& angles : { std::pair { 1.0f, nan }, std::pair { nan, 2.0f }, std::pair { nan, nan } })
        EXPECT_TRUE (isFullyTransparent (renderDrawing (110, 80, [&] (juce::Graphics& g)
                                                        { rings.strokeRingArc (g, 23.0f, angles.first, angles.second, Colors::YELLOW_100); })));

    // Finite angles of 4 to 5 radians at radius 23 do draw inside this area, so the transparent
    // results above are not just an arc that never reaches it.
    EXPECT_FALSE (isFullyTransparent (renderDrawing (110, 80, [&] (juce::Graphics& g)
                                                     { rings.strokeRingArc (g, 23.0f, 4.0f, 5.0f, Colors::YELLOW_100); })));
}

//==============================================================================
TEST (RotaryTrack, FollowsTheLiveValueWhileTheTickShowsTheKnobsOwn)
{
    // A parameter manager whose live values can be set apart from the stored value.
    TestParameterManager manager;
    // One mapping over 0..1 with default 0.5, so values and proportions coincide.
    auto& parameter = manager.add (ZRTParameters::DryWet, { makeTestMapping ("Test", { 0.0, 1.0 }, 0.5f) });
    ZRTKnobContainer container (&manager.harness);
    container.connectToParameter (ZRTParameters::DryWet);
    // Sets the stored value, which the tick follows.
    parameter.setValueNotifyingHost (0.3f);
    // The live value the track follows. It differs from the stored 0.3 so the two can be told
    // apart.
    manager.liveValues[ZRTParameters::DryWet] = 0.6f;

    const auto image = renderComponent (ringsOf (container), scale);
    auto& rings = ringsOf (container);

    // 0.1 and 0.45 lie before the live 0.6; 0.7 lies past it.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mTrackRadius, 0.1f, Colors::MONO_200));
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mTrackRadius, 0.45f, Colors::MONO_200)); // used up to the live value
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mTrackRadius, 0.7f, Colors::MONO_400));
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, 0.3f, Colors::MONO_200)); // the tick at the value
    // No tick at the live value: the ring at 0.6 is empty.
    EXPECT_TRUE (ringPixelIs (image, rings, rings.mRingRadius, 0.6f, none));
}

TEST (RotaryTrack, AMovingLiveValueRepaintsOnlyTheRings)
{
    TestParameterManager manager;
    manager.add (ZRTParameters::DryWet, { makeTestMapping ("Test", { 0.0, 1.0 }, 0.5f) });
    ZRTKnobContainer container (&manager.harness);
    container.connectToParameter (ZRTParameters::DryWet);
    // As the end of this test shows, a second call with an unchanged live value ends the
    // animation. These two calls therefore leave the container settled before counting starts.
    container.followLiveValue();
    container.followLiveValue();

    // Both counters become owned by their components once installed.
    auto* rings = new RepaintCounter();
    auto* face = new RepaintCounter();
    ringsOf (container).setCachedComponentImage (rings);
    faceOf (container).setCachedComponentImage (face);
    rings->count = face->count = 0; // installing them asked for one repaint each

    // Moving the live value to 0.8 and following it repaints the rings once, does not repaint the
    // face, and starts an animation.
    manager.liveValues[ZRTParameters::DryWet] = 0.8f;
    container.followLiveValue();
    EXPECT_EQ (rings->count, 1);
    EXPECT_EQ (face->count, 0);
    EXPECT_TRUE (container.isAnimating());

    // Following again with no change asks for no further repaint and ends the animation.
    container.followLiveValue();
    EXPECT_EQ (rings->count, 1);
    EXPECT_FALSE (container.isAnimating());
}

//==============================================================================
namespace
{
/** A lines layer of the container's knob with a 100-pixel horizontal track at (20, 20), its band
    above the track (y 15 to 18), clipped to the track's span. */
class SliderLines : public ::testing::Test
{
protected:
    SliderLines()
    {
        container.setKnobStyle (Style::SliderHorizontalTiny);
        container.connectToParameter (ZRTParameters::ModDepth); // value 0.5
        // The lines layer spans 140 by 40. The track runs x 20 to 120 and y 20 to 26, so one pixel
        // of track is one percent of the travel.
        lines.setBounds (0, 0, 140, 40);
        lines.mTrackBounds = { 20.0f, 20.0f, 100.0f, 6.0f };
        lines.mBandThickness = 3.0f;
        // Square corners keep band and track edges exactly where the probes expect them.
        lines.mBandCornerSize = 0.0f;
        lines.mTrackCornerSize = 0.0f;
        // Cuts the band to the track's span; the case that cuts an amount at the track's end
        // relies on it.
        lines.mClipToLayerSpan = true;
        // With this false, the band sits above the track instead of on its centre line.
        lines.mBandCentredOnTrack = false;
        // The colour the value bar is checked for in every case.
        lines.mValueBarColour = Colors::MONO_300;
    }

    /** At scale 2: pixel column 2x covers track offset x - 20 .. x - 19.5. */
    juce::Image render() { return renderComponent (lines, 2.0f); }

    // Probes component x 20 + trackOffset, doubled for scale 2, at image row 33. That is component
    // y 16.5, inside the band's rows 15 to 18. An offset of 51 probes image column 142.
    static ::testing::AssertionResult bandAt (const juce::Image& image, float trackOffset, juce::Colour expected)
    {
        return pixelNear (image, static_cast<int> ((20.0f + trackOffset) * 2.0f), 33, expected, 3);
    }

    // rig before container, container before lines: lines is built from the container's knob, so
    // this declaration order is the construction order they need.
    KnobContainerRig rig;
    ZRTKnobContainer container { &rig.services };
    ZRTSliderModulationLines lines { &container.getParameterKnob() };
    // Modulator 1 here, selected in every case.
    static constexpr int modulator = 1;
};

struct BandCase
{
    const char* name;
    float amount;
    bool bipolar, bypassed, depth;
    float depthRange;
    std::vector<std::pair<float, juce::Colour>> probes; // track offset in pixels -> colour in the band row
};
} // namespace

TEST_F (SliderLines, DrawTheAmountBandAndTheDepthRangeOfTheShownConnection)
{
    // The same composite as in the ring cases, here where the tick crosses the band.
    const auto yellowTick = Colors::YELLOW_200.overlaidWith (tick);

    // Offsets read as percent of the travel from the value at 50. An amount of 0.25 covers 50 to
    // 75, -0.25 covers 25 to 50, and bipolar covers 25 to 75. An amount of 0.8 would reach 130 and
    // is cut at 100. A depth range of 0.1 adds 75 to 85 (and, when bipolar, 15 to 25), with ticks
    // at 75 and at 15. Unlike the rings, a bypassed connection draws no band at all.
    const BandCase cases[] {
        { "unipolar", 0.25f, false, false, false, 0, { { 51, Colors::YELLOW_100 }, { 74, Colors::YELLOW_100 }, { 49, none }, { 76, none } } },
        { "negative", -0.25f, false, false, false, 0, { { 26, Colors::YELLOW_100 }, { 49, Colors::YELLOW_100 }, { 51, none }, { 24, none } } },
        { "bipolar", 0.25f, true, false, false, 0, { { 26, Colors::YELLOW_100 }, { 74, Colors::YELLOW_100 }, { 24, none }, { 76, none } } },
        { "bypassed", 0.25f, false, true, false, 0, { { 51, none }, { 60, none } } },
        { "cut at the track's end", 0.8f, false, false, false, 0, { { 99, Colors::YELLOW_100 }, { 101, none } } },
        { "depth", 0.25f, false, false, true, 0.1f,
          { { 60, Colors::YELLOW_100 }, { 80, Colors::YELLOW_200 }, { 75, yellowTick }, { 86, none }, { 49, none } } },
        { "depth bipolar", 0.25f, true, false, true, 0.1f,
          { { 30, Colors::YELLOW_100 }, { 80, Colors::YELLOW_200 }, { 20, Colors::YELLOW_200 }, { 15, yellowTick }, { 13, none } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Cleared so no earlier case's connection or depth link carries over.
        rig.graph.connections.clear();
        rig.graph.depthLinks.clear();
        rig.connect (ZRTParameters::ModDepth, modulator, c.amount, c.bipolar, c.bypassed, c.depth, c.depthRange);
        rig.highlight().setSelectedModulator (modulator);
        // The probes only mean something once the selection has set the slider's modulator index.
        ASSERT_EQ (container.getModulationSlider().getModulatorIndex(), modulator);

        const auto image = render();
        saveSnapshotIfRequested (image, juce::String ("lines-") + c.name);
        for (const auto& [offset, colour] : c.probes)
            EXPECT_TRUE (bandAt (image, offset, colour)) << "at " << offset;

        // The value bar on the track is drawn in every case.
        EXPECT_TRUE (pixelNear (image, 2 * 40, 2 * 22, Colors::MONO_300, 3));
    }
}

TEST_F (SliderLines, ABandBesideATrackWithoutTheSpanClipIsClippedAwayAndTheStateIsRestored)
{
    rig.connect (ZRTParameters::ModDepth, modulator, 0.25f);
    rig.highlight().setSelectedModulator (modulator);
    // Without the span clip, the band, which lies above the track, falls outside the area painted.
    lines.mClipToLayerSpan = false;

    // paint is called directly on the same Graphics as the red square, so any clip or state paint
    // left behind would cut the square.
    const auto image = renderDrawing (140, 40, [&] (juce::Graphics& g)
                                      {
                                          lines.paint (g);
                                          g.setColour (juce::Colours::red);
                                          g.fillRect (0, 30, 10, 10);
                                      });

    // This image is at scale 1: (80, 16) lies within the band's rows 15 to 18.
    EXPECT_TRUE (pixelNear (image, 80, 16, none)); // the band above the track is outside the clip
    // (5, 35) is outside the track's rows and span, so red there shows the Graphics state was
    // restored after paint.
    EXPECT_TRUE (pixelNear (image, 5, 35, juce::Colours::red)); // nothing of the clip stays behind
}

TEST_F (SliderLines, ABandOnTheTrackIsOutlined)
{
    rig.connect (ZRTParameters::ModDepth, modulator, 0.25f);
    rig.highlight().setSelectedModulator (modulator);
    lines.mClipToLayerSpan = false;
    lines.mBandCentredOnTrack = true; // the band runs on the track's centre line, y 21.5 to 24.5
    lines.mBandThickness = 4.0f;     // y 21 to 25

    const auto image = render();
    // x 80 lies within the amount's 70 to 95, on the band's rows.
    EXPECT_TRUE (pixelNear (image, 2 * 80, 2 * 23, Colors::YELLOW_100, 3));
    // The band ends at x 95, where an outline in MONO_800 is expected.
    EXPECT_TRUE (pixelNear (image, 2 * 95, 2 * 23, Colors::MONO_800, 40)); // the outline at the band's end
}
} // namespace pellix::test

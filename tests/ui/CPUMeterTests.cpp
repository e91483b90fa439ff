// The developer CPU read-out: tied to the profiling developer feature, reading the load once per
// frame with a one-point threshold, bar colours and text, and its information menu.
#include "ui/CPUMeterTestRig.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/InertAudioProcessor.h"
#include "support/TestSupportFolder.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "shell/ZRTProcessorProfiling.h"
#include "ui/foundation/ZRTCPUMeter.h"

namespace pellix::test
{
namespace
{
namespace Colors = ZRTInterfaceDefines::Colors;

/** Core services whose processor reports a load the test sets. */
struct LoadReportingHarness : CoreServicesHarness
{
    LoadReportingHarness() : CoreServicesHarness (Options { false, false }) {}
    // The meter's reading comes from here, so storing into load before a frame decides exactly
    // what that frame reads.
    float getCurrentCPUUsage() override { return load; }
    float load = 0.0f;
};

// Members are built in declaration order and destroyed in reverse, so processor outlives harness,
// which is handed a pointer to it. The constructor leaves developer mode on and the processor at
// 48 kHz, 256 samples and 64 samples of latency, which the menu tests read back.
struct CPUMeter : ::testing::Test
{
    CPUMeter() { prepareForProfiling (harness, processor); }

    /** What the settings menu does: flip the feature, then post the message. */
    void setProfilingFeature (bool on)
    {
        // The stored value is written before the message is posted, in the order the settings menu
        // uses, so a meter handling PROCESSOR_PROFILING_CHANGED finds the feature already set.
        harness.getGlobalInfoObject().setDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID, on);
        harness.getMessageManager().postMessage (ZRTCPUMeter::PROCESSOR_PROFILING_CHANGED, on);
    }

    /** One display frame with the load at `load`. */
    void frame (ZRTCPUMeter& meter, float load)
    {
        harness.load = load;
        // Advancing 20 ms makes every call a due frame in these tests; a step of only 1 ms is
        // shown below not to be.
        clock.advance (20.0);
        meter.runVBlankStep (clock.now());
    }

    static juce::Image paintOf (ZRTCPUMeter& meter)
    {
        // Paints straight into an image of the meter's size, so only the meter's own paint is
        // checked.
        return renderDrawing (meter.getWidth(), meter.getHeight(), [&] (juce::Graphics& g) { meter.paint (g); });
    }

    TemporarySupportFolder folder;
    InertAudioProcessor processor;
    LoadReportingHarness harness;
    ManualClock clock;
};
} // namespace

TEST_F (CPUMeter, WithTheFeatureOffItIsBlankInertAndNotMeasuring)
{
    ZRTCPUMeter meter (&harness);
    meter.setSize (64, 16);

    // With the feature off the meter neither profiles nor asks for frames, and its paint leaves
    // every pixel transparent.
    EXPECT_FALSE (meter.isProfilingOn());
    EXPECT_FALSE (harness.isCPUProfilingActive());
    EXPECT_FALSE (meter.isCallingVBlankCallback());
    EXPECT_TRUE (isFullyTransparent (paintOf (meter)));

    meter.mouseDown (MouseEvents::leftDown (meter, { 10.0f, 8.0f }));
    // dismissAllActiveMenus reports whether any menu was open, so false shows the left click
    // opened nothing.
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "no menu while the feature is off";

    // The feature alone is not enough outside developer mode.
    harness.getGlobalInfoObject().setSetting (ZRTGlobalInfoDefines::DEV_FEATURES_MODE, false);
    // Reloading applies the cleared developer mode before the feature is switched on.
    harness.getGlobalInfoObject().loadFromDisk();
    setProfilingFeature (true);
    EXPECT_FALSE (meter.isProfilingOn());
    EXPECT_FALSE (harness.isCPUProfilingActive());
}

TEST_F (CPUMeter, SwitchedOnItMeasuresAndShowsZeroPercent)
{
    ZRTCPUMeter meter (&harness);
    meter.setSize (64, 16);
    setProfilingFeature (true);

    EXPECT_TRUE (meter.isProfilingOn());
    EXPECT_TRUE (harness.isCPUProfilingActive());
    EXPECT_TRUE (meter.isCallingVBlankCallback());

    const auto image = paintOf (meter);
    // At zero load only the MONO_800 track shows at x = 3; (0, 0) stays clear because the outline
    // is rounded.
    EXPECT_TRUE (pixelNear (image, 3, 8, Colors::MONO_800, 1));
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colours::transparentBlack, 0)) << "rounded corner";
    EXPECT_EQ (ZRTCPUMeter::getPercentageText (meter.getCpuUsage()), "0%");

    // Switching on again after a reading restarts from zero.
    frame (meter, 0.4f);
    // Switching off stops the processor's profiling and blanks the paint again.
    setProfilingFeature (false);
    EXPECT_FALSE (harness.isCPUProfilingActive());
    EXPECT_TRUE (isFullyTransparent (paintOf (meter)));
    setProfilingFeature (true);
    // The 0.4 read before switching off is not carried over: the new session starts at 0.
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.0f);
}

TEST_F (CPUMeter, TakesANewReadingOnlyWhenItMovedByMoreThanOnePoint)
{
    ZRTCPUMeter meter (&harness);
    meter.setSize (64, 16);
    setProfilingFeature (true);

    frame (meter, 0.5f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.5f);
    // 0.505 differs from 0.5 by 0.005, under the one-point (0.01) threshold, so the old reading
    // stays.
    frame (meter, 0.505f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.5f);
    // 0.511 is 0.011 away, over the threshold, so it replaces the reading.
    frame (meter, 0.511f);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.511f);

    // Frames come at most once per frame interval.
    harness.load = 0.9f;
    // Only 1 ms after the last frame the step is not due, so the 0.9 load is never read.
    meter.runVBlankStep (clock.now() + 1.0);
    EXPECT_FLOAT_EQ (meter.getCpuUsage(), 0.511f);
}

TEST_F (CPUMeter, BarColoursAndTexts)
{
    struct Case
    {
        float level;
        juce::Colour colour;
        const char* text;
    };
    // Up to 0.75 the bar stays PURPS_200, above that it blends towards RED_100 and is fully red at
    // 1.0. The text rounds to whole percent: 0.125 gives 13%, 0.875 gives 88%.
    const Case cases[] = {
        { 0.0f, Colors::PURPS_200, "0%" },
        { 0.125f, Colors::PURPS_200, "13%" },
        { 0.5f, Colors::PURPS_200, "50%" },
        { 0.75f, Colors::PURPS_200, "75%" },
        { 0.875f, Colors::PURPS_200.interpolatedWith (Colors::RED_100, 0.70710678f), "88%" },
        { 1.0f, Colors::RED_100, "100%" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.level);
        const auto colour = ZRTCPUMeter::getBarColour (c.level);
        // A tolerance of 1 per channel allows for rounding in the colour blend.
        EXPECT_NEAR (colour.getRed(), c.colour.getRed(), 1);
        EXPECT_NEAR (colour.getGreen(), c.colour.getGreen(), 1);
        EXPECT_NEAR (colour.getBlue(), c.colour.getBlue(), 1);
        EXPECT_EQ (ZRTCPUMeter::getPercentageText (c.level), c.text);
    }
}

TEST_F (CPUMeter, BarFillsWithTheLoadAndAFallShowsOneFrameLate)
{
    ZRTCPUMeter meter (&harness);
    meter.setSize (64, 16);
    setProfilingFeature (true);

    frame (meter, 0.9f);
    const auto high = paintOf (meter);
    saveSnapshotIfRequested (high, "cpu-meter-90");
    const auto barAt90 = ZRTCPUMeter::getBarColour (0.9f);
    EXPECT_TRUE (pixelNear (high, 40, 2, barAt90, 2));
    // The bar fills 0.9 × 64 = 57.6 px, so x = 40 has the bar colour and x = 60 is past its end,
    // on the track.
    EXPECT_TRUE (pixelNear (high, 60, 8, Colors::MONO_800, 1)) << "0.9 x 64 = 57.6";

    frame (meter, 0.2f);
    // The paint right after the 0.2 frame still shows the 90 % bar; only the next paint reflects
    // the new reading.
    EXPECT_TRUE (pixelNear (paintOf (meter), 40, 2, barAt90, 2)) << "the first paint after a fall still shows 90 %";
    const auto low = paintOf (meter);
    // At 0.2 the bar is 0.2 × 64 = 12.8 px long, so x = 40 is track and x = 4 is bar.
    EXPECT_TRUE (pixelNear (low, 40, 2, Colors::MONO_800, 1));
    EXPECT_TRUE (pixelNear (low, 4, 2, Colors::PURPS_200, 1));

    meter.setSize (64, 16);
    frame (meter, 0.35f);
    saveSnapshotIfRequested (renderComponent (meter, 2.0f), "cpu-meter-35-at-2x");
}

TEST_F (CPUMeter, InformationMenuListsRateBlockSizeAndLatency)
{
    ZRTCPUMeter meter (&harness);

    // Every item in the information menu is text only: none enabled, none ticked.
    const auto menu = meter.createInfoMenu();
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        texts.add (item.text);
        EXPECT_FALSE (item.isEnabled) << item.text;
        EXPECT_FALSE (item.isTicked) << item.text;
    }

    // 1.3 ms is 64 / 48000 s = 1.333 ms, rounded to one decimal.
    EXPECT_EQ (texts, juce::StringArray ({ "Sample rate: 48000 Hz", "Block size: 256 samples", "Latency: 64 samples (1.3 ms)" }));
}

TEST_F (CPUMeter, LatencyTextIsAlwaysAFiniteTime)
{
    EXPECT_EQ (ZRTCPUMeter::getLatencyText (64, 48000.0), "Latency: 64 samples (1.3 ms)");
    EXPECT_EQ (ZRTCPUMeter::getLatencyText (0, 48000.0), "Latency: 0 samples (0.0 ms)");
    // A rate of 0 gives 0.0 ms instead of dividing by zero, whatever the latency.
    EXPECT_EQ (ZRTCPUMeter::getLatencyText (64, 0.0), "Latency: 64 samples (0.0 ms)");
    EXPECT_EQ (ZRTCPUMeter::getLatencyText (0, 0.0), "Latency: 0 samples (0.0 ms)");
    // 4410 / 44100 s is exactly 100.0 ms.
    EXPECT_EQ (ZRTCPUMeter::getLatencyText (4410, 44100.0), "Latency: 4410 samples (100.0 ms)");

    // A processor that was never prepared reports a rate of 0.
    InertAudioProcessor unprepared;
    unprepared.setLatencySamples (32);
    harness.setProcessor (&unprepared);
    ZRTCPUMeter meter (&harness);
    const auto menu = meter.createInfoMenu();
    juce::PopupMenu::MenuItemIterator items (menu);
    // The first two items are sample rate and block size; the third is the latency line.
    items.next();
    items.next();
    ASSERT_TRUE (items.next());
    EXPECT_EQ (items.getItem().text, "Latency: 32 samples (0.0 ms)");
}

TEST_F (CPUMeter, GoingAwaySwitchesTheMeasurementOff)
{
    {
        ZRTCPUMeter meter (&harness);
        setProfilingFeature (true);
        EXPECT_TRUE (harness.isCPUProfilingActive());
    }
    // Destroying the meter switches the processor's profiling off.
    EXPECT_FALSE (harness.isCPUProfilingActive());

    // A new meter switches it on again while the feature stays on.
    ZRTCPUMeter reopened (&harness);
    // The feature stayed on, so the new meter turns profiling on when it is constructed, with no
    // further message.
    EXPECT_TRUE (reopened.isProfilingOn());
    EXPECT_TRUE (harness.isCPUProfilingActive());
}
} // namespace pellix::test

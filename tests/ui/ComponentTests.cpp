// The widget base: per-frame refresh against a hand-moved clock, dimming under a disabled
// ancestor, bounds relative to the editor, the shadow sibling and named messages.
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/InertAudioProcessor.h"
#include "support/TestSupportFolder.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "editor/ZRTEditorBase.h"
#include "ui/foundation/ZRTComponent.h"

namespace pellix::test
{
namespace
{
const CoreServicesHarness::Options settingsOnly { false, false };

/** Counts its frames and its alpha changes (each of which repaints). */
struct CountingWidget : ZRTComponent
{
    using ZRTComponent::ZRTComponent;

    // Counts each callback, so a test can tell which refresh steps ran.
    void onVBlankCallback() override { ++frames; }
    void alphaChanged() override
    {
        ++alphaChanges;
        // Calls the base so its own alpha handling, including the repaint, still runs.
        ZRTComponent::alphaChanged();
    }
    // Records each message as name=value1 so a test can compare one joined string.
    void messageReceived (const ZRTMessage* message) override { received.add (message->name + "=" + message->value1.toString()); }
    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::red); }

    int frames = 0;
    int alphaChanges = 0;
    juce::StringArray received;
};

// folder is declared before harness, so it is built first and destroyed last.
struct WidgetBase : ::testing::Test
{
    void setFrameRateIndex (int index) { harness.getGlobalInfoObject().setSetting (ZRTGlobalInfoDefines::FRAME_RATE_INDEX, index); }

    TemporarySupportFolder folder;
    CoreServicesHarness harness { settingsOnly };
};

struct TestEditor : ZRTEditorBase
{
    TestEditor (juce::AudioProcessor& processor, ZRTProcessorInterface* processorInterface)
        : ZRTEditorBase (processor, processorInterface)
    {
        // The same 746 × 431 size the content component gets in the bounds test.
        setSize (746, 431);
    }
};
} // namespace

TEST_F (WidgetBase, RefreshStepRunsAtMostOncePerFrameIntervalWithTwoMillisecondsAllowance)
{
    constexpr double display60 = 1000.0 / 60.0;
    struct Case
    {
        const char* name;
        int frameRateIndex; // 0: 15, 1: 30, 2: 60 frames per second
        double refreshPeriod;
        const char* expected; // one character per display refresh: 1 = the callback ran
    };
    // A step runs when more than interval − 2 ms has passed since the last run. At 30 frames (33.3
    // ms) on a 16.7 ms display every other refresh runs; at 60 frames on a 144 Hz display (6.94
    // ms), 20.8 ms after a run is due but 13.9 ms is not, giving 1001001001.
    const Case cases[] = {
        { "interval of one refresh period", 2, display60, "1111111111" },
        { "interval of two refresh periods", 1, display60, "1010101010" },
        { "interval of four refresh periods", 0, display60, "1000100010" },
        { "144 Hz display, 60 frames", 2, 1000.0 / 144.0, "1001001001" },
        { "refresh 1.9 ms early still counts", 2, display60 - 1.9, "1111111111" },
        { "refresh 2.1 ms early waits a period", 2, display60 - 2.1, "1010101010" },
    };

    // 16.67 − 1.9 = 14.77 ms exceeds the 14.67 ms threshold, so every refresh runs; 16.67 − 2.1 =
    // 14.57 ms does not, so only every second refresh (29.1 ms) runs.
    for (const auto& c : cases)
    {
        setFrameRateIndex (c.frameRateIndex);
        // A fresh widget and clock for each case, so every pattern starts with a run.
        CountingWidget widget (&harness);
        widget.setCallVBlankCallback (true);
        ManualClock clock;

        juce::String pattern;
        for (int refresh = 0; refresh < 10; ++refresh)
        {
            const auto before = widget.frames;
            widget.runVBlankStep (clock.now());
            pattern << (widget.frames > before ? "1" : "0");
            // The clock moves after the step, so the first step happens at the starting time.
            clock.advance (c.refreshPeriod);
        }
        EXPECT_EQ (pattern, juce::String (c.expected)) << c.name;
    }
}

TEST_F (WidgetBase, RefreshStepReadsTheFrameRateAtEveryRefreshAndKeepsItsLastTimeAcrossSwitching)
{
    setFrameRateIndex (2);
    CountingWidget widget (&harness);
    ManualClock clock;

    // The frames counted after the clock moved on by `ms` and the display refreshed once.
    const auto framesAfter = [&] (double ms) {
        clock.advance (ms);
        widget.runVBlankStep (clock.now());
        return widget.frames;
    };

    widget.setCallVBlankCallback (true);
    // The first step after switching on runs at once.
    EXPECT_EQ (framesAfter (0.0), 1);

    // 30 frames per second from the next refresh on.
    setFrameRateIndex (1);
    // At 30 frames the threshold is 33.3 − 2 = 31.3 ms: 20 ms is too soon, 32 ms in total is due.
    EXPECT_EQ (framesAfter (20.0), 1);
    EXPECT_EQ (framesAfter (12.0), 2);

    // Off and on again: the last time is kept, so no extra call comes early.
    widget.setCallVBlankCallback (false);
    EXPECT_FALSE (widget.isCallingVBlankCallback());
    // Repeated calls with the same value change nothing, and switching off and on keeps the last
    // run time.
    widget.setCallVBlankCallback (false);
    widget.setCallVBlankCallback (true);
    widget.setCallVBlankCallback (true);
    EXPECT_TRUE (widget.isCallingVBlankCallback());
    // 10 ms after the last run is too soon; 35 ms is due.
    EXPECT_EQ (framesAfter (10.0), 2);
    EXPECT_EQ (framesAfter (25.0), 3);

    EXPECT_TRUE (ZRTComponent::isFrameDue (1000.0, 0.0, 1000.0 / 60.0));
    // The comparison is strict: 10 ms after the last run with a 12 ms interval equals 12 − 2 and
    // is not due, while 10.01 ms is.
    EXPECT_FALSE (ZRTComponent::isFrameDue (100.0, 90.0, 12.0));
    EXPECT_TRUE (ZRTComponent::isFrameDue (100.0, 89.99, 12.0));
}

TEST_F (WidgetBase, DimsUnderADisabledAncestorAndRepaintsOnlyOnAChange)
{
    juce::Component outer, inner;
    CountingWidget widget (&harness);
    outer.addAndMakeVisible (inner);
    inner.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getAlpha(), 1.0f);

    outer.setEnabled (false);
    // A disabled ancestor dims the widget to 191/255, with one alpha change.
    EXPECT_FLOAT_EQ (widget.getAlpha(), 191.0f / 255.0f);
    EXPECT_EQ (widget.alphaChanges, 1);

    // Disabling the widget itself while the ancestor is off changes nothing visible.
    widget.setEnabled (false);
    inner.setEnabled (false);
    // Already dimmed, further disabling leaves alpha as it is and reports no change.
    EXPECT_EQ (widget.alphaChanges, 1);

    outer.setEnabled (true);
    inner.setEnabled (true);
    // The widget's own disabled state keeps it dimmed with its ancestors enabled again.
    EXPECT_EQ (widget.alphaChanges, 1); // still disabled itself
    widget.setEnabled (true);
    EXPECT_EQ (widget.getAlpha(), 1.0f);
    EXPECT_EQ (widget.alphaChanges, 2);

    // Alpha set by other code is replaced at the next enablement change.
    widget.setAlpha (0.3f);
    widget.setEnabled (false);
    // An alpha set elsewhere is overwritten by the dimming value when enablement changes.
    EXPECT_FLOAT_EQ (widget.getAlpha(), 191.0f / 255.0f);

    // The dimmed widget draws at three quarters over its parent.
    widget.setBounds (0, 0, 10, 10);
    outer.setSize (10, 10);
    inner.setSize (10, 10);
    const auto image = renderComponent (outer);
    // Red at alpha 191 over a transparent parent, within one step of rounding.
    EXPECT_TRUE (pixelNear (image, 5, 5, juce::Colours::red.withAlpha ((juce::uint8) 191), 1));
}

TEST_F (WidgetBase, JoiningOrLeavingADisabledParentDimsOrRestores)
{
    juce::Component disabledPanel, enabledPanel;
    disabledPanel.setEnabled (false);
    CountingWidget widget (&harness);

    disabledPanel.addAndMakeVisible (widget);
    // Joining a disabled parent dims at once, with no enablement change.
    EXPECT_FLOAT_EQ (widget.getAlpha(), 191.0f / 255.0f);

    enabledPanel.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getAlpha(), 1.0f);

    // Moving between enabled parents leaves an alpha that other code set.
    juce::Component otherPanel;
    widget.setAlpha (0.5f);
    otherPanel.addAndMakeVisible (widget);
    // The 0.01 tolerance is there because the alpha read back need not equal 0.5 exactly.
    EXPECT_NEAR (widget.getAlpha(), 0.5f, 0.01f);
}

TEST_F (WidgetBase, BoundsRelativeToTheEditorInDesignCoordinatesAtEveryScale)
{
    InertAudioProcessor processor;

    for (const auto scale : { 1.0, 1.25 })
    {
        harness.getGlobalInfoObject().setSetting (ZRTGlobalInfoDefines::EDITOR_SCALE_FACTOR, scale);
        TestEditor editor (processor, &harness);
        juce::Component content, panel;
        CountingWidget widget (&harness);

        editor.addAndMakeVisible (content);
        content.setBounds (0, 0, 746, 431);
        // Only content is scaled; the widget's bounds are still expected in unscaled design
        // coordinates.
        content.setTransform (juce::AffineTransform::scale ((float) scale));
        content.addAndMakeVisible (panel);
        panel.setBounds (100, 50, 400, 300);
        panel.addAndMakeVisible (widget);
        widget.setBounds (30, 40, 50, 20);

        const auto bounds = widget.getBoundsRelativeToEditor();
        // 30 + 100 = 130 and 40 + 50 = 90 at both scales, with the 50 × 20 size unchanged.
        EXPECT_FLOAT_EQ (bounds.getX(), 130.0f) << scale;
        EXPECT_FLOAT_EQ (bounds.getY(), 90.0f) << scale;
        EXPECT_FLOAT_EQ (bounds.getWidth(), 50.0f) << scale;
        EXPECT_FLOAT_EQ (bounds.getHeight(), 20.0f) << scale;

        panel.removeChildComponent (&widget);
        // Once out of the editor's hierarchy the result is an empty rectangle.
        EXPECT_EQ (widget.getBoundsRelativeToEditor(), juce::Rectangle<float>()) << scale;
    }

    // Outside any editor.
    juce::Component plainParent;
    CountingWidget orphan (&harness);
    plainParent.addAndMakeVisible (orphan);
    orphan.setBounds (5, 5, 10, 10);
    // The result is the same empty rectangle when no editor is among the ancestors.
    EXPECT_EQ (orphan.getBoundsRelativeToEditor(), juce::Rectangle<float>());
}

TEST_F (WidgetBase, ShadowSiblingStaysInactiveBehindTheWidgetAndGoesWithIt)
{
    juce::Component parent;
    parent.setSize (200, 100);
    {
        CountingWidget widget (&harness);
        widget.setBounds (50, 30, 60, 20);
        auto& shadow = widget.getComponentShadow();
        // Each widget owns its shadow: the widget is its owner, and it starts inactive, in mode 10
        // and without a parent until the widget is added.
        EXPECT_EQ (shadow.getOwner(), &widget);
        EXPECT_EQ (shadow.getParentComponent(), nullptr);
        EXPECT_FALSE (shadow.isShadowActive());
        EXPECT_EQ (shadow.getShadowMode(), 10);

        parent.addAndMakeVisible (widget);
        // Adding the widget brings the shadow along, one index below it.
        EXPECT_EQ (parent.getIndexOfChildComponent (&shadow) + 1, parent.getIndexOfChildComponent (&widget));
        const auto image = renderComponent (parent);
        // (55, 55) is 5 px below the widget's bottom edge at 30 + 20.
        EXPECT_EQ (image.getPixelAt (55, 55).getAlpha(), 0); // below the widget: no shadow yet

        shadow.setShadowActive (true);
        EXPECT_GT (renderComponent (parent).getPixelAt (55, 55).getAlpha(), 0);
    }
    // Destroying the widget also took its shadow out of parent.
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

TEST_F (WidgetBase, ReceivesTheMessagesItSubscribedToUntilItIsGone)
{
    auto widget = std::make_unique<CountingWidget> (&harness);
    widget->listenToMessage ("PRESET_LOADED");

    harness.getMessageManager().postMessage ("PRESET_LOADED", 3);
    harness.getMessageManager().postMessage ("SOMETHING_ELSE", 4);
    // Only the subscribed name arrives, formatted as name=value1.
    EXPECT_EQ (widget->received.joinIntoString (","), "PRESET_LOADED=3");

    widget.reset();
    // The post must reach no destroyed widget; the test passes only if it runs through.
    harness.getMessageManager().postMessage ("PRESET_LOADED", 5); // nobody left to call
}

TEST (WidgetBaseWithoutServices, RefreshFallsBackToSixtyFrames)
{
    CountingWidget widget (nullptr);
    // Without services the interval falls back to 1000 / 60 ms.
    EXPECT_DOUBLE_EQ (widget.getFrameIntervalMilliseconds(), 1000.0 / 60.0);
    widget.runVBlankStep (1000.0);
    // 10 ms is below the 14.67 ms threshold, so only the first step runs.
    widget.runVBlankStep (1010.0);
    EXPECT_EQ (widget.frames, 1);
}
} // namespace pellix::test

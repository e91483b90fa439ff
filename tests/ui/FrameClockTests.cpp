// The frame clock against a hand-moved clock: one question per frame whether the window shows,
// whatever the number of widgets; nothing stepped while it does not; widgets follow the clock
// among their ancestors as they move between parents, and may leave or die during a step.
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/TestSupportFolder.h"

#include "ui/foundation/ZRTComponent.h"
#include "ui/foundation/ZRTFrameClock.h"

#include <memory>
#include <vector>

namespace pellix::test
{
namespace
{
constexpr double frame60 = 1000.0 / 60.0;

struct SteppedWidget : ZRTComponent
{
    using ZRTComponent::ZRTComponent;

    void onVBlankCallback() override
    {
        ++frames;
        showingAtStep = isShowingInFrame();
        firstAfterHidden = isFirstFrameAfterHidden();
        if (onFrame)
            onFrame();
    }

    int frames = 0;
    bool showingAtStep = false;
    bool firstAfterHidden = false;
    std::function<void()> onFrame;
};

/** A window stand-in whose showing state the test sets; counts the questions. */
struct TestClock : juce::Component, ZRTFrameClock
{
    TestClock() { setVisible (true); }

    bool isWindowShowing() const override
    {
        ++questions;
        return showing;
    }
    double getFrameIntervalMilliseconds() const override { return frame60; }

    bool showing = true;
    mutable int questions = 0;
};

struct FrameClock : ::testing::Test
{
    TemporarySupportFolder folder;
    CoreServicesHarness harness { CoreServicesHarness::Options { false, false } };
    ManualClock time;

    /** Runs `refreshes` display refreshes `period` apart. */
    void refresh (TestClock& clock, int refreshes, double period = frame60)
    {
        for (int i = 0; i < refreshes; ++i)
        {
            clock.stepFrame (time.now());
            time.advance (period);
        }
    }
};
} // namespace

TEST_F (FrameClock, AsksOncePerFrameAndStepsEveryWidgetOnlyWhileTheWindowShows)
{
    struct Case
    {
        const char* name;
        int widgets;
        bool showing;
        double refreshPeriod;
        int expectedFrames; // of 12 refreshes
    };
    const Case cases[] = {
        { "one widget, showing", 1, true, frame60, 12 },
        { "the editor's widget count, showing", 24, true, frame60, 12 },
        { "minimised", 24, false, frame60, 0 },
        { "a 120 Hz display at 60 frames", 24, true, frame60 / 2.0, 6 },
    };

    for (const auto& c : cases)
    {
        TestClock clock;
        clock.showing = c.showing;
        juce::Component panel;
        panel.setVisible (true);
        clock.addChildComponent (panel);
        std::vector<std::unique_ptr<SteppedWidget>> widgets;
        for (int i = 0; i < c.widgets; ++i)
        {
            widgets.push_back (std::make_unique<SteppedWidget> (&harness));
            widgets.back()->setCallVBlankCallback (true);
            panel.addAndMakeVisible (*widgets.back());
        }
        ASSERT_EQ (clock.getNumFrameClients(), c.widgets) << c.name;

        refresh (clock, 12, c.refreshPeriod);

        const auto dueFrames = c.refreshPeriod < frame60 ? 6 : 12;
        EXPECT_EQ (clock.questions, dueFrames) << c.name << ": one question per frame, not per widget";
        EXPECT_EQ (clock.getNumShowingQueries(), dueFrames) << c.name;
        for (auto& widget : widgets)
        {
            EXPECT_EQ (widget->frames, c.expectedFrames) << c.name;
            if (c.showing)
            {
                EXPECT_TRUE (widget->showingAtStep) << c.name;
            }
        }
    }
}

TEST_F (FrameClock, NoWidgetsNoQuestion)
{
    TestClock clock;
    SteppedWidget idle (&harness);
    clock.addAndMakeVisible (idle); // no per-frame callback
    refresh (clock, 5);
    EXPECT_EQ (clock.questions, 0);
}

TEST_F (FrameClock, AWidgetFollowsTheClockAmongItsAncestorsAsItMoves)
{
    TestClock first, second;
    juce::Component loose;
    SteppedWidget widget (&harness);

    // Switched on before it has a parent, as the views build their widgets.
    widget.setCallVBlankCallback (true);
    EXPECT_EQ (widget.getFrameClock(), nullptr);

    first.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getFrameClock(), &first);
    EXPECT_TRUE (first.hasFrameClient (widget));

    // Deeper: a parent chain moved under another clock takes the widget along.
    juce::Component panel;
    panel.addAndMakeVisible (widget);
    EXPECT_FALSE (first.hasFrameClient (widget));
    second.addAndMakeVisible (panel);
    EXPECT_EQ (widget.getFrameClock(), &second);
    EXPECT_TRUE (second.hasFrameClient (widget));
    EXPECT_FALSE (first.hasFrameClient (widget));

    refresh (second, 3);
    EXPECT_EQ (widget.frames, 3);

    // Switched off: no longer stepped, and on again registers again.
    widget.setCallVBlankCallback (false);
    EXPECT_FALSE (second.hasFrameClient (widget));
    refresh (second, 3);
    EXPECT_EQ (widget.frames, 3);
    widget.setCallVBlankCallback (true);
    EXPECT_TRUE (second.hasFrameClient (widget));

    // Outside every clock it leaves the clock.
    loose.addAndMakeVisible (widget);
    EXPECT_EQ (widget.getFrameClock(), nullptr);
    EXPECT_EQ (second.getNumFrameClients(), 0);
}

TEST_F (FrameClock, AHiddenWidgetIsNotShowingAndTheFirstFrameAfterAHiddenWindowIsMarked)
{
    TestClock clock;
    juce::Component panel;
    clock.addAndMakeVisible (panel);
    SteppedWidget widget (&harness);
    widget.setCallVBlankCallback (true);
    panel.addAndMakeVisible (widget);

    refresh (clock, 1);
    EXPECT_TRUE (widget.showingAtStep);
    EXPECT_TRUE (widget.firstAfterHidden) << "the first frame of all";
    refresh (clock, 1);
    EXPECT_FALSE (widget.firstAfterHidden);

    // A hidden panel: stepped (the window shows), but the widget knows it is not showing.
    panel.setVisible (false);
    refresh (clock, 1);
    EXPECT_FALSE (widget.showingAtStep);
    panel.setVisible (true);

    clock.showing = false;
    refresh (clock, 4);
    EXPECT_EQ (widget.frames, 3);
    clock.showing = true;
    refresh (clock, 1);
    EXPECT_EQ (widget.frames, 4);
    EXPECT_TRUE (widget.firstAfterHidden);
    refresh (clock, 1);
    EXPECT_FALSE (widget.firstAfterHidden);
}

TEST_F (FrameClock, WidgetsMaySwitchOffDieOrArriveDuringAStep)
{
    TestClock clock;
    auto victim = std::make_unique<SteppedWidget> (&harness);
    SteppedWidget killer (&harness), selfStopping (&harness), spawner (&harness);
    std::unique_ptr<SteppedWidget> newcomer;

    killer.onFrame = [&] { victim.reset(); };
    selfStopping.onFrame = [&] { selfStopping.setCallVBlankCallback (false); };
    spawner.onFrame = [&] {
        if (newcomer != nullptr)
            return;
        newcomer = std::make_unique<SteppedWidget> (&harness);
        newcomer->setCallVBlankCallback (true);
        clock.addAndMakeVisible (*newcomer);
    };

    for (auto* widget : { &killer, victim.get(), &selfStopping, &spawner })
    {
        widget->setCallVBlankCallback (true);
        clock.addAndMakeVisible (*widget);
    }

    refresh (clock, 1);
    EXPECT_EQ (victim, nullptr);
    EXPECT_EQ (selfStopping.frames, 1);
    ASSERT_NE (newcomer, nullptr);
    EXPECT_EQ (newcomer->frames, 0) << "a widget that arrives during a step waits for the next frame";

    refresh (clock, 2);
    EXPECT_EQ (killer.frames, 3);
    EXPECT_EQ (selfStopping.frames, 1);
    EXPECT_EQ (newcomer->frames, 2);
    EXPECT_EQ (clock.getNumFrameClients(), 3);
}

TEST_F (FrameClock, AWidgetOutlivingItsClockForgetsIt)
{
    SteppedWidget widget (&harness);
    {
        // The widget's parent dies without telling its children: the clock tells them instead.
        TestClock clock;
        widget.setCallVBlankCallback (true);
        clock.addAndMakeVisible (widget);
        EXPECT_EQ (widget.getFrameClock(), &clock);
    }
    EXPECT_EQ (widget.getFrameClock(), nullptr);
    widget.setCallVBlankCallback (false);
}
} // namespace pellix::test

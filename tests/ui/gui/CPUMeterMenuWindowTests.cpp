// Real windows: the CPU meter's information menu opens as a popup window and a meter destroyed
// while it is open leaves nothing behind; a showing spinner advances by the frame interval.
#include "ui/CPUMeterTestRig.h"
#include "support/CoreServicesHarness.h"
#include "support/GuiTestSupport.h"
#include "support/InertAudioProcessor.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"
#include "support/WindowFocus.h"

#include "core/ZRTGlobalInfoDefines.h"
#include "shell/ZRTProcessorProfiling.h"
#include "ui/foundation/ZRTCPUMeter.h"
#include "ui/foundation/ZRTLoadingAnimation.h"
#include "ui/foundation/ZRTLookAndFeel.h"

namespace pellix::test
{
namespace
{
// Fixture: enables CPU profiling on the harness, installs the editor look-and-feel as the default,
// and puts a 200x100 window on the desktop. Members are built in declaration order, so the folder,
// processor and harness exist before this body runs.
struct OnScreen : ::testing::Test
{
    OnScreen()
    {
        prepareForProfiling (harness, processor);
        // With the dev feature on, a new meter starts with profiling on, as the first test
        // asserts.
        harness.getGlobalInfoObject().setDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID, true);
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

        window.setSize (200, 100);
        window.addToDesktop (0);
        // Its menus stay open only while the window has the focus.
        EXPECT_TRUE (showFocused (window));
    }

    ~OnScreen() override
    {
        // Closing menus and pumping before the window leaves the desktop lets each menu finish
        // closing while its parent peer still exists.
        juce::PopupMenu::dismissAllActiveMenus();
        pumpMessagesFor (50);
        window.removeFromDesktop();
        // The default must be cleared here because `lookAndFeel` is destroyed with the fixture.
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    // An open popup menu registers as a modal component, so a count above zero means a menu is
    // showing.
    static int openMenus() { return juce::ModalComponentManager::getInstance()->getNumModalComponents(); }

    TemporarySupportFolder folder;
    InertAudioProcessor processor;
    CoreServicesHarness harness { CoreServicesHarness::Options { false, false } };
    ZRTLookAndFeel lookAndFeel;
    juce::Component window;
};
} // namespace

TEST_F (OnScreen, MeterMenuOpensAndSurvivesTheMeterGoingWhileOpen)
{
    auto meter = std::make_unique<ZRTCPUMeter> (&harness);
    meter->setBounds (20, 20, 64, 16);
    window.addAndMakeVisible (*meter);
    ASSERT_TRUE (meter->isProfilingOn());

    meter->mouseDown (MouseEvents::leftDown (*meter, { 10.0f, 8.0f }));
    ASSERT_TRUE (pumpMessagesUntil ([] { return openMenus() > 0; }));

    pumpMessagesFor (100);
    // The SafePointer goes null if pumping deletes the menu window, hence the check before the
    // snapshot.
    juce::Component::SafePointer<juce::Component> menuWindow (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    if (menuWindow != nullptr)
        saveSnapshotIfRequested (menuWindow->createComponentSnapshot (menuWindow->getLocalBounds()), "cpu-meter-menu");

    // Destroying the meter while its menu is open must also stop profiling on the harness.
    meter.reset();
    EXPECT_FALSE (harness.isCPUProfilingActive());

    // The menu closes (its target went, or we dismiss it) and its callback finds no meter.
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_TRUE (pumpMessagesUntil ([] { return openMenus() == 0; }));
    pumpMessagesFor (50);
}

TEST_F (OnScreen, AShowingSpinnerAdvancesByTheFrameIntervalAndResumesAfterHiding)
{
    ZRTLoadingAnimation spinner (&harness);
    spinner.setDotSize (2.5f);
    spinner.setBounds (10, 10, 14, 14);
    window.addAndMakeVisible (spinner);
    ASSERT_TRUE (spinner.isShowing());
    spinner.startAnimation();

    ManualClock clock;
    const auto interval = spinner.getFrameIntervalMilliseconds();
    // Each frame moves the manual clock by exactly one interval and hands that time to the
    // spinner's vblank step.
    const auto step = [&] (int frames) {
        for (int i = 0; i < frames; ++i)
        {
            clock.advance (interval);
            spinner.runVBlankStep (clock.now());
        }
    };

    step (8);
    EXPECT_NEAR (spinner.getElapsedMilliseconds(), 8.0 * interval, 1.0e-3);
    EXPECT_EQ (ZRTLoadingAnimation::getHeadIndex (spinner.getElapsedMilliseconds()), 1);

    const auto phase = spinner.getElapsedMilliseconds();
    // While hidden, steps must leave the elapsed time unchanged.
    spinner.setVisible (false);
    step (20);
    EXPECT_FLOAT_EQ (spinner.getElapsedMilliseconds(), phase);

    spinner.setVisible (true);
    step (60);
    // Only the 8 + 60 shown frames count, and elapsed wraps at 1000 ms; for example, an interval
    // of 20 ms gives 1360 ms, which wraps to 360 ms.
    EXPECT_NEAR (spinner.getElapsedMilliseconds(), std::fmod (68.0 * interval, 1000.0), 1.0e-2);
    EXPECT_LT (spinner.getElapsedMilliseconds(), 1000.0f);
}
} // namespace pellix::test

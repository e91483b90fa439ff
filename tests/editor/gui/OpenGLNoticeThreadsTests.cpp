// Notices arriving while the editor draws through OpenGL and the OpenGL switch changes: the
// render thread paints the bell (which asks whether issues are queued) under the framework's
// render lock, the message thread queues a notice (as a refused save does) and switches the
// context (which waits for that render lock), and a worker queues and takes away issues of its
// own. Under ThreadSanitizer every lock order these threads take is checked: a circle of them
// aborts the run.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"

#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTMessageNames.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEditorNotifications.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTOpenGLAvailability.h"
#include "editor/ZRTPellixView.h"
#include "editor/ZRTTopBarButtons.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNotification.h"

#include <atomic>
#include <thread>

namespace pellix::test
{
namespace
{
/** Generous: Mesa's software GL under ThreadSanitizer on a loaded machine is slow. */
constexpr int kBellPaintPatienceMs = 120000;

const juce::String kRefusedSaveNotice { "Preset not saved" };

void setOpenGLAndTell (EditorRig& rig, bool on)
{
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, on);
    rig.processor().getMessageManagerInterface()->postMessage (ZRTEditorBase::ENABLE_OPEN_GL_CHANGED);
}

/** Queues and takes away issues without a popup until stopped, as the update and connection
    checks do on their pool threads. */
class BackgroundIssues
{
public:
    explicit BackgroundIssues (ZRTProcessorInterface& processor) : mProcessor (processor), mThread ([this] { run(); }) {}

    ~BackgroundIssues() { stop(); }

    void stop()
    {
        mRunning = false;
        if (mThread.joinable())
            mThread.join();
    }

    int getRounds() const noexcept { return mRounds.load(); }

private:
    void run()
    {
        auto* issues = mProcessor.getActionableIssueManager();

        while (mRunning.load())
        {
            auto issue = std::make_shared<ZRTIssues::Notification> (&mProcessor, "Connection lost", juce::String (mRounds.load()), "");
            issues->addActionableIssue (issue, false, true);
            std::this_thread::sleep_for (std::chrono::milliseconds (3));
            issues->popActionableIssue (issue);
            ++mRounds;
        }
    }

    ZRTProcessorInterface& mProcessor;
    std::atomic<bool> mRunning { true };
    std::atomic<int> mRounds { 0 };
    std::thread mThread;
};
} // namespace

TEST (OpenGLNoticeThreads, SwitchingOpenGLWhileNoticesArriveAndTheBellPaintsEndsWithoutAHang)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";
    const auto& availability = ZRTOpenGLAvailability::canCreateContext();
    ASSERT_TRUE (availability.available) << "no OpenGL context on this display (" << availability.reason << ")";

    EditorRig rig;
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
    auto& editor = rig.openEditor();
    auto* view = editor.getProductView();
    ASSERT_NE (view, nullptr);
    auto* presetBar = dynamic_cast<ZRTEffectPanelPresetBar*> (view->getPresetBar());
    ASSERT_NE (presetBar, nullptr);
    auto* bell = dynamic_cast<ZRTTopBarNotificationButton*> (presetBar->getNotificationButton());
    ASSERT_NE (bell, nullptr);

    auto& processor = rig.processor();
    auto* issues = processor.getActionableIssueManager();
    auto* bus = processor.getMessageManagerInterface();
    editor.setTopLeftPosition (0, 0);

    // The red dot where the editor shows it on screen.
    const auto dot = editor.getLocalArea (bell, bell->getRedDotBounds()).getSmallestIntegerContainer().reduced (1);
    const auto showsTheDot = [dot] (const juce::Image& image)
    { return containsColour (image, dot, ZRTInterfaceDefines::Colors::RED_100, 24); };

    BackgroundIssues worker (processor);

    for (int cycle = 0; cycle < 4 && ! ::testing::Test::HasFailure(); ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));

        // Queued on the message thread: the popup and the bell hear of it at once.
        ZRTEditorNotifications::showUrgentNotification (&processor, kRefusedSaveNotice, "cycle " + juce::String (cycle));
        bus->postMessage (ZRTMessageNames::HideActionableIssuePopup);

        // The render thread has painted the bell while issues were queued.
        EXPECT_TRUE (showsTheDot (captureWhenReady (editor, kBellPaintPatienceMs, showsTheDot))) << "no red dot";
        EXPECT_TRUE (editor.isDrawingThroughOpenGL());

        // Off (the context leaves the render thread) and on again, with the notice queued.
        setOpenGLAndTell (rig, false);
        EXPECT_FALSE (editor.getOpenGLContext().isAttached());
        setOpenGLAndTell (rig, true);
        EXPECT_TRUE (editor.getOpenGLContext().isAttached());

        for (const auto& issue : issues->getAllIssues())
            if (issue->getMessageToUser() == kRefusedSaveNotice)
                issues->popActionableIssue (issue);
    }

    worker.stop();
    EXPECT_GT (worker.getRounds(), 0);

    // Everything delivered and the queue empty: the bell, through OpenGL, has no dot.
    host::runMessageLoopFor (200);
    for (const auto& issue : issues->getAllIssues())
        issues->popActionableIssue (issue);
    EXPECT_FALSE (issues->hasIssuesInQueue());
    EXPECT_FALSE (showsTheDot (captureWhenReady (editor, kBellPaintPatienceMs, [&] (const juce::Image& image)
                                                 { return ! showsTheDot (image); })));
    EXPECT_TRUE (editor.isDrawingThroughOpenGL());
    editor.removeFromDesktop();
}
} // namespace pellix::test

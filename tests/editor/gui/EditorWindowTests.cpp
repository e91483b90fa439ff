// The real editor in real windows on the (virtual) display: in this process, in the built VST3
// and LV2 loaded through the framework's hosting while audio runs on another thread, and in the
// built Standalone application.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"
#include "host/HostFixture.h"

#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueNoDiskAccess.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/SignalHelpers.h"
#include "support/TemporaryFolder.h"

#include "DisplayWindows.h"

#include <atomic>
#include <iostream>
#include <thread>

namespace pellix::test
{
namespace
{
const auto kBackground = ZRTInterfaceDefines::Colors::MONO_900;

/** How long one attempt waits for a window to paint: generous, since a loaded machine (tests
    run beside each other on two cores) may take seconds. A window that paints is seen at once. */
constexpr int kPaintPatienceMs = 30000;

/** The framework's LV2 embedding on X11 could leave the plug-in's window clipped by a 1 x 1
    parent (an empty black frame; host::EditorWindow fits it), and such a window never shows:
    waiting the full patience for it would only slow the test, so it is given less. */
constexpr int kLv2PaintPatienceMs = 5000;

/** Opens the editor of `processor` in a window, waits for the screen to show it, checks what it
    shows and closes it. A window that has not painted by `patienceMs` (slow, or lost by the
    embedding) is closed and the editor opened again, a few times at most; the test fails only
    when it never shows. Returns the number of attempts that did not show. */
int openCaptureAndClose (juce::AudioProcessor& processor, const std::string& where, int patienceMs = kPaintPatienceMs,
                         bool embeddedThroughLv2 = false)
{
    // Lost windows are seen quickly; slow ones get few but long attempts.
    const int maxAttempts = patienceMs < kPaintPatienceMs ? 8 : 3;
    juce::Image image;
    for (int attempt = 0; attempt < maxAttempts; ++attempt)
    {
        host::EditorWindow window;
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded()));
        auto* editor = window.getEditor();
        EXPECT_NE (editor, nullptr) << where;
        if (editor == nullptr)
            return attempt;

        // The dark background at the product view's rounded corner, where a generic parameter
        // editor would show its controls. (The view itself may lie under the notification popup
        // here; the product view's own window test looks at it.)
        const auto showsTheProductsBackground = [] (const juce::Image& shown) {
            return pixelNear (shown, 0, 0, kBackground, 3);
        };
        image = captureWhenReady (window, patienceMs, showsTheProductsBackground);
        const auto shown = image.isValid() && ! host::looksUnpainted (image) && showsTheProductsBackground (image);

        if (shown)
        {
            EXPECT_EQ (editor->getWidth(), 746) << where;
            EXPECT_EQ (editor->getHeight(), 431) << where;
            saveSnapshotIfRequested (image, juce::String (where).replaceCharacter (' ', '-'));
        }
        else
        {
            std::cout << where << ": attempt " << attempt << " not painted in " << patienceMs << " ms"
                      << (host::looksUnpainted (image) ? " (black)" : "") << std::endl;
        }

        // The framework's LV2 hosting (7.0.5) embeds the plug-in's window in an XEmbedComponent that,
        // on each ConfigureNotify of that window, posts `callAsync ([this] { ... })` and never
        // cancels it: deleting the host's editor while such a message is queued makes the message
        // loop call into the freed component (SIGSEGV in
        // XEmbedComponent::Pimpl::handleX11Event's lambda under host::runMessageLoopFor, seen
        // under load). The host's queue is emptied first; the plug-in's own editor lives in the
        // plug-in's copy of the framework and its own queue, which this does not touch.
        if (embeddedThroughLv2)
            host::dispatchPendingMessages();
        window.closeEditor();
        EXPECT_EQ (processor.getActiveEditor(), nullptr) << where;
        if (shown)
            return attempt;
    }

    ADD_FAILURE() << where << ": the editor never showed in " << maxAttempts << " attempts; last seen: "
                  << (image.isValid() ? pixelNear (image, 100, 200, kBackground, 3).message() : "nothing");
    return maxAttempts;
}

class EditorInHostedPlugin : public HostedPluginTest
{
};
} // namespace

TEST (EditorWindow, OpensPaintsAndClosesTwentyTimesWhileAudioRunsWithAnUnskippableIssueQueued)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    EditorRig rig;
    rig.processor().getActionableIssueManager()->addActionableIssue (
        std::make_shared<ZRTIssues::NoDiskAccess> (&rig.processor()), true, true);
    AudioThread audio (rig.processor());

    for (int cycle = 0; cycle < 20 && ! ::testing::Test::HasFailure(); ++cycle)
        openCaptureAndClose (rig.processor(), "cycle " + std::to_string (cycle));

    EXPECT_GT (audio.getBlocks(), 0);
}

TEST (EditorWindow, ThePeersOwnRenderingEngineIsKept)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    editor.addToDesktop (0);
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);

    const auto engines = peer->getAvailableRenderingEngines();
    ASSERT_FALSE (engines.isEmpty());
    EXPECT_EQ (peer->getCurrentRenderingEngine(), ZRTEditorBase::pickRenderingEngine (engines));

    // Asking for OpenGL keeps the peer's engine: the context draws over the window instead.
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
    rig.processor().getMessageManagerInterface()->postMessage ("ENABLE_OPEN_GL_CHANGED");
    EXPECT_EQ (peer->getCurrentRenderingEngine(), ZRTEditorBase::pickRenderingEngine (engines));
    EXPECT_LT (peer->getCurrentRenderingEngine(), engines.size());
    editor.removeFromDesktop();
}

TEST_P (EditorInHostedPlugin, OpensTheProductsEditorTwentyTimesWhileAudioRuns)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";

    auto instance = mPlugin.load (48000.0, 256);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    {
        AudioThread audio (*instance);
        const auto patience = GetParam() == BundleFormat::lv2 ? kLv2PaintPatienceMs : kPaintPatienceMs;
        int retries = 0;
        for (int cycle = 0; cycle < 20 && ! HasFailure(); ++cycle)
            retries += openCaptureAndClose (*instance, formatName (GetParam()) + " cycle " + std::to_string (cycle), patience,
                                           GetParam() == BundleFormat::lv2);
        EXPECT_GT (audio.getBlocks(), 0);
        std::cout << formatName (GetParam()) << ": " << retries << " windows opened again" << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, EditorInHostedPlugin, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2),
                          printFormat);

TEST (EditorWindow, TheStandaloneApplicationShowsTheProductsEditor)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";
    const juce::File application (PELLIX_STANDALONE_APP);
    ASSERT_TRUE (application.existsAsFile());

    juce::ChildProcess standalone;
    ASSERT_TRUE (standalone.start (juce::StringArray { application.getFullPathName() }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    // Another process: poll the display now and then (each look is a connection of its own).
    const auto pollUntil = [] (const std::function<bool()>& condition, int timeoutMs) {
        for (int waited = 0; waited < timeoutMs; waited += 200)
        {
            if (condition())
                return true;
            juce::Thread::sleep (200);
        }
        return condition();
    };

    std::vector<TopLevelWindow> windows;
    const auto appeared = pollUntil ([&] {
        windows = findWindowsNamed ("Pellix");
        return ! windows.empty() && windows.front().bounds.getWidth() >= 746;
    }, 30000);

    juce::Image image;
    if (appeared)
    {
        // Let it paint, then look at the middle of its window.
        pollUntil ([&] {
            image = host::captureScreenArea (windows.front().bounds);
            return image.isValid() && containsColour (image, image.getBounds(), ZRTInterfaceDefines::Colors::PURPS_200, 3);
        }, 15000);
    }

    const auto stillRunning = standalone.isRunning();
    standalone.kill();
    const auto output = standalone.readAllProcessOutput();

    ASSERT_TRUE (appeared) << "the Standalone showed no window named Pellix; it wrote:\n" << output;
    EXPECT_TRUE (stillRunning);
    ASSERT_TRUE (image.isValid());
    EXPECT_TRUE (containsColour (image, image.getBounds(), ZRTInterfaceDefines::Colors::PURPS_200, 3))
        << "the product view's purple power icon";
    saveSnapshotIfRequested (image, "standalone");
}
} // namespace pellix::test

namespace pellix::test
{
TEST (EditorWindow, TooltipsShowOnHoverOnlyWhileTheSettingIsOn)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    juce::TextButton control ("control");
    control.setTooltip ("A tip");
    control.setBounds (100, 100, 120, 40);
    editor.getMainView()->getContent()->addAndMakeVisible (control);

    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    editor.setVisible (true);
    ASSERT_NE (editor.getPeer(), nullptr);
    // The framework shows tips only while this application has the focus.
    editor.getPeer()->grabFocus();
    ASSERT_TRUE (pumpMessagesUntil ([] { return juce::Process::isForegroundProcess(); }, 10000));

    auto& tooltips = editor.getTooltipWindow();
    // Other window tests may share the display: keep the focus and the pointer where they belong.
    const auto hoverAndWait = [&] (juce::Point<int> at, int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 500)
        {
            if (! juce::Process::isForegroundProcess())
                editor.getPeer()->grabFocus();
            movePointerTo (at);
            if (pumpMessagesUntil ([&] { return tooltips.isVisible(); }, 500))
                return true;
        }
        return false;
    };

    rig.settings().setSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, false);
    rig.processor().getMessageManagerInterface()->postMessage ("TOOLTIP_STATE_CHANGED");
    movePointerTo ({ 600, 400 });
    pumpMessagesFor (300);
    EXPECT_FALSE (hoverAndWait ({ 150, 120 }, 2500)) << "a tip showed with tooltips off";

    rig.settings().setSetting (ZRTGlobalInfoDefines::TOOLTIP_STATE, true);
    rig.processor().getMessageManagerInterface()->postMessage ("TOOLTIP_STATE_CHANGED");
    movePointerTo ({ 600, 400 });
    pumpMessagesFor (300);
    EXPECT_TRUE (hoverAndWait ({ 160, 125 }, 10000)) << "no tip with tooltips on";
    EXPECT_EQ (tooltips.getTipFor (control), "A tip");

    movePointerTo ({ 600, 400 });
    editor.removeFromDesktop();
}
} // namespace pellix::test

namespace pellix::test
{
TEST (EditorWindow, TheHostToolSavesAScreenshotOfTheEditorOnAVirtualDisplayOfItsOwn)
{
    TemporaryFolder folder;
    const auto shot = folder.file ("editor.png");
    juce::ChildProcess tool;
    {
        // Without a display the tool starts a virtual one itself.
        ScopedEnvironment noDisplay ("DISPLAY", std::nullopt);
        ASSERT_TRUE (tool.start (juce::StringArray { PELLIX_HOST_TOOL, PELLIX_VST3_BUNDLE, "--screenshot", shot.getFullPathName() },
                                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (120000));
    EXPECT_EQ (tool.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("started a virtual display")) << output;
    EXPECT_TRUE (output.contains (shot.getFullPathName())) << output;

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << output;
    EXPECT_EQ (image.getWidth(), 746);
    EXPECT_EQ (image.getHeight(), 431);
    EXPECT_TRUE (pixelNear (image, 0, 0, kBackground, 3));
    EXPECT_TRUE (showsTheProductView (image));
    EXPECT_TRUE (folder.getRoot().getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles) == 1);
}
} // namespace pellix::test

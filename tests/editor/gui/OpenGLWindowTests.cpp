// The OpenGL switch with real windows on the (virtual) display, drawn through Mesa's software GL:
// what the screen shows through the context, switching it while audio runs, closing the editor
// while it draws through it, the settings item on the live editor, and a display without GLX
// where the editor must keep drawing with the software renderer.
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"
#include "host/DisplayCapture.h"

#include "core/ZRTLogger.h"
#include "core/ZRTMessageManagerInterface.h"
#include "definitions/ZRTInterfaceColors.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTOpenGLAvailability.h"
#include "editor/ZRTPellixView.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TemporaryFolder.h"

#include <iostream>

namespace pellix::test
{
namespace
{
const auto kEditorBackground = ZRTInterfaceDefines::Colors::MONO_900;

/** Generous: Mesa's software GL on a loaded machine may take seconds for its first frame. */
constexpr int kOpenGLPaintPatienceMs = 30000;

/** What the software screenshot test looks for: the dark background at the corner and the
    product view's purple power icon. */
bool showsTheEditor (const juce::Image& image)
{
    return image.isValid() && pixelNear (image, 0, 0, kEditorBackground, 3) && showsTheProductView (image);
}

void switchOpenGL (EditorRig& rig, bool on)
{
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, on);
    rig.processor().getMessageManagerInterface()->postMessage ("ENABLE_OPEN_GL_CHANGED");
}

::testing::AssertionResult openGLIsAvailable()
{
    const auto& availability = ZRTOpenGLAvailability::canCreateContext();
    if (availability.available)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no OpenGL context on this display (" << availability.reason
                                         << "): run under xvfb-run with Mesa (libgl1-mesa-dri, libglx-mesa0)";
}

/** Puts the editor on the desktop at the top left and waits until the screen shows it. */
juce::Image showAndWaitForTheEditor (PellixAudioProcessorEditor& editor)
{
    editor.setTopLeftPosition (0, 0);
    return captureWhenReady (editor, kOpenGLPaintPatienceMs, showsTheEditor);
}
} // namespace

TEST (OpenGLWindow, AScreenshotOfTheEditorDrawnThroughOpenGLShowsTheProductView)
{
    ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr)
        << "no display: run this test under xvfb-run";
    ASSERT_TRUE (openGLIsAvailable());

    EditorRig rig;
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
    auto& editor = rig.openEditor();

    const auto image = showAndWaitForTheEditor (editor);
    saveSnapshotIfRequested (image, "editor-through-opengl");

    EXPECT_TRUE (editor.isDrawingThroughOpenGL());
    EXPECT_EQ (editor.getOpenGLContext().getTargetComponent(), &editor);
    EXPECT_EQ (editor.getOpenGLContext().getImageCacheSize(), (size_t) 67108864);
    ASSERT_TRUE (image.isValid());
    EXPECT_FALSE (host::looksUnpainted (image)) << "a black window";
    EXPECT_TRUE (pixelNear (image, 0, 0, kEditorBackground, 3));
    EXPECT_TRUE (showsTheProductView (image));
    editor.removeFromDesktop();
}

TEST (OpenGLWindow, SwitchingOnAndOffTenTimesWhileAudioRunsAttachesAndDetachesTheOneContext)
{
    ASSERT_TRUE (openGLIsAvailable());

    EditorRig rig;
    auto& editor = rig.openEditor();
    AudioThread audio (rig.processor());
    auto* const context = &editor.getOpenGLContext();
    EXPECT_TRUE (showsTheEditor (showAndWaitForTheEditor (editor))) << "software, before any switch";
    EXPECT_FALSE (context->isAttached());

    for (int cycle = 0; cycle < 10 && ! ::testing::Test::HasFailure(); ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));

        switchOpenGL (rig, true);
        EXPECT_EQ (&editor.getOpenGLContext(), context);
        EXPECT_TRUE (context->isAttached());
        EXPECT_EQ (context->getTargetComponent(), &editor);
        const auto* drawing = editor.getCachedComponentImage();
        EXPECT_NE (drawing, nullptr) << "the context does not draw the editor";

        // Turning it on while it is on changes nothing: the context keeps its drawing.
        switchOpenGL (rig, true);
        EXPECT_EQ (editor.getCachedComponentImage(), drawing);
        EXPECT_TRUE (showsTheEditor (showAndWaitForTheEditor (editor))) << "through OpenGL";
        EXPECT_TRUE (editor.isDrawingThroughOpenGL());

        switchOpenGL (rig, false);
        EXPECT_FALSE (context->isAttached());
        EXPECT_EQ (context->getTargetComponent(), nullptr);
        EXPECT_EQ (editor.getCachedComponentImage(), nullptr);
        EXPECT_FALSE (editor.isDrawingThroughOpenGL());
        editor.repaint();
        EXPECT_TRUE (showsTheEditor (showAndWaitForTheEditor (editor))) << "software again";
    }

    EXPECT_GT (audio.getBlocks(), 0);
    editor.removeFromDesktop();
}

TEST (OpenGLWindow, TheEditorClosesCleanlyWhileItDrawsThroughOpenGL)
{
    ASSERT_TRUE (openGLIsAvailable());

    EditorRig rig;
    rig.settings().setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
    AudioThread audio (rig.processor());

    // Closed at once, and closed after it has drawn: the render thread may be in any frame.
    for (int cycle = 0; cycle < 6; ++cycle)
    {
        SCOPED_TRACE ("cycle " + std::to_string (cycle));
        host::EditorWindow window;
        window.setEditor (std::unique_ptr<juce::AudioProcessorEditor> (rig.processor().createEditorIfNeeded()));
        auto* editor = dynamic_cast<PellixAudioProcessorEditor*> (window.getEditor());
        ASSERT_NE (editor, nullptr);

        // The window is on the desktop already; odd cycles wait until it has drawn.
        if (cycle % 2 == 1)
        {
            EXPECT_TRUE (showsTheEditor (captureWhenReady (window, kOpenGLPaintPatienceMs, showsTheEditor)));
        }

        EXPECT_TRUE (editor->isDrawingThroughOpenGL());
        window.closeEditor();
        EXPECT_EQ (rig.processor().getActiveEditor(), nullptr);
        host::runMessageLoopFor (50);
    }

    EXPECT_GT (audio.getBlocks(), 0);
}

TEST (OpenGLWindow, TheSettingsItemSwitchesTheLiveEditor)
{
    ASSERT_TRUE (openGLIsAvailable());

    EditorRig rig;
    auto& editor = rig.openEditor();
    auto* view = editor.getProductView();
    ASSERT_NE (view, nullptr);
    auto* presetBar = dynamic_cast<ZRTEffectPanelPresetBar*> (view->getPresetBar());
    ASSERT_NE (presetBar, nullptr);
    auto& menu = presetBar->getSettingsMenu();

    int openGLItem = 0;
    for (const auto& record : menu.getRegisteredItems())
        if (const auto* item = menu.findItem (record.itemID); item != nullptr && item->text == "Enable OpenGL")
            openGLItem = record.itemID;
    ASSERT_NE (openGLItem, 0);

    EXPECT_TRUE (showsTheEditor (showAndWaitForTheEditor (editor)));
    ASSERT_FALSE (editor.isDrawingThroughOpenGL());

    ASSERT_TRUE (menu.triggerItem (openGLItem));
    EXPECT_TRUE ((bool) rig.settings().getSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, false));
    EXPECT_TRUE (editor.isDrawingThroughOpenGL());
    EXPECT_TRUE (showsTheEditor (showAndWaitForTheEditor (editor)));

    ASSERT_TRUE (menu.triggerItem (openGLItem));
    EXPECT_FALSE ((bool) rig.settings().getSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true));
    EXPECT_FALSE (editor.isDrawingThroughOpenGL());
    EXPECT_FALSE (editor.getOpenGLContext().isAttached());
    editor.removeFromDesktop();
}

namespace
{
/** An Xvfb of the test's own without the GLX extension, as a remote or minimal X server is. */
class DisplayWithoutGLX
{
public:
    DisplayWithoutGLX()
    {
        // Numbers well above those the host tool and xvfb-run take.
        for (int number = 420; number < 520 && mName.isEmpty(); ++number)
        {
            if (juce::File ("/tmp/.X" + juce::String (number) + "-lock").exists()
                || juce::File ("/tmp/.X11-unix/X" + juce::String (number)).exists())
                continue;

            const auto name = ":" + juce::String (number);
            if (! mServer.start (juce::StringArray { "Xvfb", name, "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                                                     "-extension", "GLX" },
                                 0))
                return;

            const juce::File socket ("/tmp/.X11-unix/X" + juce::String (number));
            for (int attempt = 0; attempt < 400 && mServer.isRunning() && ! socket.exists(); ++attempt)
                juce::Thread::sleep (25);

            if (mServer.isRunning() && socket.exists())
                mName = name;
        }
    }

    ~DisplayWithoutGLX()
    {
        if (mServer.isRunning())
        {
            mServer.kill();
            mServer.waitForProcessToFinish (5000);
        }
    }

    const juce::String& getName() const noexcept { return mName; }

private:
    juce::ChildProcess mServer;
    juce::String mName;
};
} // namespace

TEST (OpenGLWindow, WithoutGLXThePluginKeepsDrawingWithTheSoftwareRendererAndSaysSoOnce)
{
    DisplayWithoutGLX display;
    ASSERT_TRUE (display.getName().isNotEmpty()) << "no Xvfb could be started";

    const auto probe = ZRTOpenGLAvailability::probeDisplay (display.getName());
    EXPECT_FALSE (probe.available);
    EXPECT_TRUE (probe.reason.contains ("GLX")) << probe.reason;

    // The plug-in in another process reads the machine's settings from this support folder.
    TemporarySupportFolder support;
    juce::File logFile;
    {
        PellixAudioProcessor processor;
        processor.getGlobalInfo()->setSetting (ZRTGlobalInfoDefines::ENABLE_OPEN_GL, true);
        logFile = ZRTLogger::getLogFile();
    }
    const auto linesBefore = logFile.existsAsFile() ? juce::StringArray::fromLines (logFile.loadFileAsString()).size() : 0;

    TemporaryFolder folder;
    const auto shot = folder.file ("editor-without-glx.png");
    juce::ChildProcess tool;
    {
        ScopedEnvironment onThatDisplay ("DISPLAY", display.getName().toStdString());
        ASSERT_TRUE (tool.start (juce::StringArray { PELLIX_HOST_TOOL, PELLIX_VST3_BUNDLE, "--screenshot", shot.getFullPathName() },
                                 juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    }
    const auto output = tool.readAllProcessOutput();
    ASSERT_TRUE (tool.waitForProcessToFinish (120000));
    EXPECT_EQ (tool.getExitCode(), 0u) << output;

    const auto image = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (image.isValid()) << output;
    saveSnapshotIfRequested (image, "editor-without-glx");
    EXPECT_FALSE (host::looksUnpainted (image)) << "a black window";
    EXPECT_TRUE (pixelNear (image, 0, 0, kEditorBackground, 3));
    EXPECT_TRUE (showsTheProductView (image));

    auto lines = juce::StringArray::fromLines (logFile.loadFileAsString());
    lines.removeRange (0, linesBefore);
    int told = 0;
    for (const auto& line : lines)
        if (line.contains ("OpenGL is not available"))
            ++told;
    EXPECT_EQ (told, 1) << lines.joinIntoString ("\n");
}
} // namespace pellix::test

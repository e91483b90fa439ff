// Window-system events that Xlib reads while the editor waits on the X server are handled at
// once, not when some later event happens to reach the window: the area a closed save dialog
// covered shows the editor again, and a close request sent while the editor asks the server
// something is answered before the message loop goes idle. Nothing here moves the pointer: a
// pointer move is itself an event, which used to hide the fault.
#include "DesktopComponents.h"
#include "LiveEditorCapture.h"
#include "editor/EditorTestRig.h"

#include "core/ZRTFolderManager.h"
#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTTopBarSaveButton.h"
#include "platform/ZRTWindowEventQueueWatch.h"
#include "support/GuiTestSupport.h"
#include "support/MessagePump.h"

#include <X11/Xlib.h>

#include <functional>

namespace pellix::test
{
namespace
{
/** A second connection to the display, as another client (a window manager, a desktop panel)
    would have. The test executable names the window manager's atoms before the framework
    connects (tests/support/TestMain.cpp): the framework knows a close request only then. */
class OtherClient
{
public:
    OtherClient() : mDisplay (XOpenDisplay (nullptr))
    {
        if (mDisplay == nullptr)
            return;

        mProtocols = XInternAtom (mDisplay, "WM_PROTOCOLS", False);
        mDeleteWindow = XInternAtom (mDisplay, "WM_DELETE_WINDOW", False);
    }

    ~OtherClient()
    {
        if (mDisplay != nullptr)
            XCloseDisplay (mDisplay);
    }

    bool isOpen() const noexcept { return mDisplay != nullptr; }

    /** Asks `window` to close, as a window manager does when its close box is pressed, and waits
        until the server has passed the request on. */
    void requestClose (const juce::Component& window)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (Window) (juce::pointer_sized_uint) window.getPeer()->getNativeHandle();
        event.xclient.message_type = mProtocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) mDeleteWindow;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent (mDisplay, event.xclient.window, False, NoEventMask, &event);
        XSync (mDisplay, False);
    }

    OtherClient (const OtherClient&) = delete;
    OtherClient& operator= (const OtherClient&) = delete;

private:
    Display* mDisplay = nullptr;
    Atom mProtocols = 0;
    Atom mDeleteWindow = 0;
};

/** A host's window around the editor, in the middle of the screen, where a dialog centred on the
    screen lies over it. Counts the close requests it gets instead of closing. */
class CentredHostWindow : public juce::Component
{
public:
    explicit CentredHostWindow (juce::Component& editor) : mEditor (editor)
    {
        addAndMakeVisible (editor);
        setSize (editor.getWidth(), editor.getHeight());
        setOpaque (true);
        addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
        setCentrePosition (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea.getCentre());
        setVisible (true);
    }

    ~CentredHostWindow() override
    {
        removeChildComponent (&mEditor);
        removeFromDesktop();
    }

    void userTriedToCloseWindow() override
    {
        ++closeRequests;
        lastCloseRequestTime = juce::Time::getMillisecondCounterHiRes();
    }

    int closeRequests = 0;
    double lastCloseRequestTime = 0.0;

private:
    juce::Component& mEditor;
};

/** How many pixels of the two images differ by more than `tolerance` in any of R, G and B. */
int countDifferingPixels (const juce::Image& a, const juce::Image& b, int tolerance)
{
    if (a.getBounds() != b.getBounds())
        return std::max (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());

    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
        {
            const auto p = a.getPixelAt (x, y);
            const auto q = b.getPixelAt (x, y);
            if (std::abs (p.getRed() - q.getRed()) > tolerance || std::abs (p.getGreen() - q.getGreen()) > tolerance
                || std::abs (p.getBlue() - q.getBlue()) > tolerance)
                ++differing;
        }
    return differing;
}

class WindowEventQueue : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (other.isOpen()) << "no display: run this test under xvfb-run";
        ASSERT_NE (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay(), nullptr);
    }

    OtherClient other;
    EditorRig rig;
};
} // namespace

TEST_F (WindowEventQueue, AfterEachSaveThroughTheRealSaveDialogTheWindowShowsTheEditorAgain)
{
    auto& editor = rig.openEditor();
    CentredHostWindow window (editor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! host::looksUnpainted (host::captureScreenArea (window.getScreenBounds())); }, 30000));
    EXPECT_TRUE (ZRTWindowEventQueueWatch::isInstalled());

    auto* saveButton = findWithin<ZRTTopBarSaveButton> (editor);
    auto* presetBar = findWithin<ZRTEffectPanelPresetBar> (editor);
    ASSERT_NE (saveButton, nullptr);
    ASSERT_NE (presetBar, nullptr);
    const auto userFolder = ZRTFolderManager::getUserSubPresetsFolder (saveButton->getGroupName());

    // The fault showed in some saves only: several are made, by Return and by the Save button.
    for (int save = 0; save < 8; ++save)
    {
        const auto name = "Saved " + juce::String (save);
        SCOPED_TRACE (name);
        saveButton->openSaveDialog();
        juce::FileChooserDialogBox* dialog = nullptr;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return (dialog = findOpenSaveDialog()) != nullptr; }, 10000)) << "no save dialog";
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! host::looksUnpainted (host::captureScreenArea (dialog->getScreenBounds())); }, 10000));

        auto* nameBox = findWithin<juce::TextEditor> (*dialog);
        ASSERT_NE (nameBox, nullptr);
        nameBox->setText (name, true);

        if (save % 2 == 0)
        {
            // What the box does on Return (Xlib's headers name a macro after the framework's key class).
            ASSERT_TRUE (nameBox->onReturnKey != nullptr);
            nameBox->onReturnKey();
        }
        else
        {
            auto* saveInDialog = findWithin<juce::TextButton> (*dialog, [] (juce::TextButton& b) { return b.getButtonText() == "Save"; });
            ASSERT_NE (saveInDialog, nullptr);
            saveInDialog->triggerClick();
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return userFolder.getChildFile (name + ".xml").existsAsFile()
                                                     && presetBar->getCurrentSubPresetName() == name
                                                     && presetBar->getPresetNameButton().getButtonText() == name
                                                     && findOpenSaveDialog() == nullptr; }, 10000))
            << "the save did not finish";

        // What the screen shows must become what the editor paints now, without any further event.
        // Nothing reaches the window while this waits, so a stale area stays stale for the whole
        // bound: the bound only has to outlast a repaint on a busy machine.
        int differing = 0;
        juce::Image shown;
        const auto matches = [&]
        {
            shown = host::captureScreenArea (window.getScreenBounds());
            const auto painted = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
            differing = countDifferingPixels (shown, painted, 24);
            return differing < shown.getWidth() * shown.getHeight() / 200;
        };
        EXPECT_TRUE (pumpMessagesUntil (matches, 15000)) << differing << " pixels still differ from the editor long after the save";
        saveSnapshotIfRequested (shown, "after-save-" + juce::String (save));
    }
}

TEST_F (WindowEventQueue, ACloseRequestThatArrivesWhileTheEditorWaitsOnTheServerIsHandledAtOnce)
{
    auto& editor = rig.openEditor();
    CentredHostWindow window (editor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.getPeer() != nullptr && editor.getNumFrameClients() > 0 && editor.isShowing(); }, 30000));

    // A request that comes while nothing waits reaches the window: the protocol is in place.
    other.requestClose (window);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return window.closeRequests == 1; }, 10000))
        << "the framework does not know the close protocol: its display lacked the atom when it connected";

    for (int round = 0; round < 5; ++round)
    {
        SCOPED_TRACE (round);
        const auto before = window.closeRequests;
        const auto queriesBefore = editor.getNumShowingQueries();

        // The request is on its way before the editor asks the server whether its window shows:
        // the server answers after sending it, so Xlib reads it while waiting for that answer.
        other.requestClose (window);
        editor.requestShowingCheck();
        editor.stepFrame (juce::Time::getMillisecondCounterHiRes() + 1000.0 * (round + 1));
        ASSERT_EQ (editor.getNumShowingQueries(), queriesBefore + 1) << "the editor did not ask the server";

        // Nothing else reaches the window: the request must be handled before the loop goes idle.
        host::dispatchPendingMessages();
        const auto idle = juce::Time::getMillisecondCounterHiRes();
        EXPECT_EQ (window.closeRequests, before + 1) << "the close request waits in Xlib's queue";

        // Left waiting, it would be handled only when some later event reaches the window.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return window.closeRequests == before + 1; }, 2000));
        EXPECT_LE (window.lastCloseRequestTime, idle) << "handled only after the loop went idle";
    }
}
} // namespace pellix::test

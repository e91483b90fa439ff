// Entry point of every test executable: JUCE's message thread for the whole run and a
// temporary support folder, so that no test writes outside it.
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "support/TestSupportFolder.h"

#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>

namespace
{
// A test executable is not a JUCE application, so the framework leaves Xlib's default error
// handler in place, which ends the process. On a virtual display without a window manager the
// framework sets properties through atoms that do not exist there (they are looked up "only if
// they exist"); a host or the standalone would ignore those errors, and so do the tests.
int reportXErrorAndContinue (Display* display, XErrorEvent* event)
{
    static int reported = 0;
    if (reported++ < 5)
    {
        char text[128] = {};
        XGetErrorText (display, event->error_code, text, sizeof (text));
        std::fprintf (stderr, "X error ignored: %s (request %d)\n", text, (int) event->request_code);
    }
    return 0;
}

/** Names the window manager's protocol atoms on the display, as a desktop's window manager has
    long before any application starts. The framework looks them up only if they exist when it
    opens its connection, and handles close and focus requests only then; a virtual display
    without a window manager would otherwise never have them. */
void nameWindowManagerAtoms()
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;

    for (const auto* name : { "WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS" })
        XInternAtom (display, name, False);

    // Closing this connection would let a virtual display that reset when its last client leaves
    // forget them again before the framework connects: it stays open for the whole run.
    XSync (display, False);
}
} // namespace

int main (int argc, char** argv)
{
    // A write to a socket whose other end has gone (the framework's message-queue pair while it
    // shuts down, a symboliser child of a sanitizer run) must fail with EPIPE and be handled where
    // it happens, as it is in any host, instead of killing the test with SIGPIPE.
    std::signal (SIGPIPE, SIG_IGN);
    ::testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (reportXErrorAndContinue);
    nameWindowManagerAtoms();
    juce::ScopedJuceInitialiser_GUI juce;
    pellix::test::TemporarySupportFolder supportFolder;
    return RUN_ALL_TESTS();
}

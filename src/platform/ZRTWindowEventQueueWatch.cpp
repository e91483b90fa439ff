// Compiled alone (never batched, never over the precompiled headers): the framework's X11
// declarations come with Xlib's headers, whose macros (None, Bool, Status...) break other sources.
#include "platform/ZRTWindowEventQueueWatch.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#if (JUCE_LINUX || JUCE_BSD) && JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #include <juce_events/native/juce_linux_EventLoopInternal.h>

 #include <X11/Xproto.h>

 #include <array>
 #include <atomic>
 #include <cstdint>
 #include <sys/eventfd.h>
 #include <unistd.h>

namespace
{
using WireToEvent = Bool (*) (Display*, XEvent*, xEvent*);
using SetWireToEvent = WireToEvent (*) (Display*, int, WireToEvent);

// Xlib converts each event read from the wire through a per-display table indexed by the event
// type (0 and 1 are errors and replies; 64 and up belong to extensions).
constexpr int firstEventType = 2;
constexpr int eventTypeCount = 128;

/** The one hook of this library's copy of the framework: one display, one wake-up descriptor.
    Changed only with the message manager locked (the message thread, or a thread that holds the
    lock while the message thread waits), which orders every change with the message thread's
    reads. */
struct QueueHook
{
    juce::DynamicLibrary xlib;
    SetWireToEvent setWireToEvent = nullptr;
    Display* display = nullptr;
    int connectionFd = -1;
    int wakeFd = -1;
    int users = 0;
    std::atomic<bool> wakePending { false };
    // Written before the converters are put in place; read by them under Xlib's display lock,
    // which the installation takes too.
    std::array<WireToEvent, eventTypeCount> originals {};
};

QueueHook& queueHook()
{
    static QueueHook hook;
    return hook;
}

/** Xlib calls this with its display lock held, on whichever thread read the event, so it only
    converts and pokes the message thread; it must not call Xlib. */
Bool convertAndWake (Display* display, XEvent* event, xEvent* wire)
{
    auto& hook = queueHook();
    const auto original = hook.originals[(size_t) (wire->u.u.type & 0x7f)];
    const auto queued = original != nullptr && original (display, event, wire);

    if (queued && ! hook.wakePending.exchange (true))
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write (hook.wakeFd, &one, sizeof (one));
    }

    return queued;
}

/** On the message thread, after a wake-up: whatever is still in Xlib's queue goes through the
    framework's dispatch of the X connection, as if its socket had become readable. */
void dispatchQueuedEvents (int wakeFd)
{
    auto& hook = queueHook();

    // The framework calls the callbacks of one pass from a list taken before any of them runs:
    // an earlier one may have removed the hook and closed this descriptor, and the number may
    // belong to someone else's file by now. Only the hook's own descriptor of the moment is read.
    if (wakeFd != hook.wakeFd)
        return;

    std::uint64_t count = 0;

    while (::read (wakeFd, &count, sizeof (count)) > 0) {}

    // Cleared before the dispatch: events queued during it wake the thread again.
    hook.wakePending.store (false);

    if (hook.display == nullptr)
        return;

    int waiting = 0;

    {
        juce::XWindowSystemUtilities::ScopedXLock xLock;
        waiting = juce::X11Symbols::getInstance()->xEventsQueued (hook.display, QueuedAlready);
    }

    if (waiting > 0)
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (hook.connectionFd);
}

/** Leaves `hook.display` null when it cannot be done. */
void install (QueueHook& hook)
{
    // Opens the display when no window has yet; without a window system there is none.
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();

    if (display == nullptr)
        return;

    if (hook.setWireToEvent == nullptr)
    {
        // The framework loads Xlib at run time; this finds the same, already loaded library.
        if (! hook.xlib.open ("libX11.so.6"))
            return;

        hook.setWireToEvent = reinterpret_cast<SetWireToEvent> (hook.xlib.getFunction ("XESetWireToEvent"));

        if (hook.setWireToEvent == nullptr)
            return;
    }

    hook.wakeFd = ::eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (hook.wakeFd < 0)
        return;

    hook.display = display;
    hook.connectionFd = juce::X11Symbols::getInstance()->xConnectionNumber (display);
    hook.wakePending.store (false);
    juce::LinuxEventLoop::registerFdCallback (hook.wakeFd, dispatchQueuedEvents);

    // Another thread (the OpenGL renderer's) may be reading events: under the display lock none
    // is converted until every slot holds its original and ours.
    const juce::XWindowSystemUtilities::ScopedXLock xLock;

    for (int type = firstEventType; type < eventTypeCount; ++type)
        hook.originals[(size_t) type] = hook.setWireToEvent (display, type, convertAndWake);
}

void uninstall (QueueHook& hook)
{
    {
        const juce::XWindowSystemUtilities::ScopedXLock xLock;

        for (int type = firstEventType; type < eventTypeCount; ++type)
        {
            const auto replaced = hook.setWireToEvent (hook.display, type, hook.originals[(size_t) type]);

            // A converter put in place after ours (an extension set up later) stays.
            if (replaced != convertAndWake)
                hook.setWireToEvent (hook.display, type, replaced);
        }
    }

    juce::LinuxEventLoop::unregisterFdCallback (hook.wakeFd);
    ::close (hook.wakeFd);
    hook.wakeFd = -1;
    hook.display = nullptr;
    hook.connectionFd = -1;
}
} // namespace

ZRTWindowEventQueueWatch::ZRTWindowEventQueueWatch()
    : mCounted (juce::MessageManager::existsAndIsLockedByCurrentThread())
{
    // Without the lock the hook's state is not ours to touch: this watch stays out of the count.
    jassert (mCounted);

    if (! mCounted)
        return;

    auto& hook = queueHook();
    ++hook.users;

    // Tried again by each new watch while it failed: a display may have come since.
    if (hook.display == nullptr)
        install (hook);
}

ZRTWindowEventQueueWatch::~ZRTWindowEventQueueWatch()
{
    if (! mCounted)
        return;

    // Without the lock the hook stays as it is, counting this watch for ever: a hook left in
    // place only wakes the message thread now and then, a race on it could break the count.
    const auto locked = juce::MessageManager::existsAndIsLockedByCurrentThread();
    jassert (locked);

    if (! locked)
        return;

    auto& hook = queueHook();

    if (--hook.users == 0 && hook.display != nullptr)
        uninstall (hook);
}

bool ZRTWindowEventQueueWatch::isInstalled()
{
    return queueHook().display != nullptr;
}

#else

// Without X there is no queue to watch.
ZRTWindowEventQueueWatch::ZRTWindowEventQueueWatch() = default;
ZRTWindowEventQueueWatch::~ZRTWindowEventQueueWatch() = default;

bool ZRTWindowEventQueueWatch::isInstalled()
{
    return false;
}

#endif

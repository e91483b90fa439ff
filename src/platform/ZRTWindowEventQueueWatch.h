#pragma once

#include <juce_core/juce_core.h>

/** Lets the framework dispatch at once every window-system event that Xlib has already read
    into its queue.

    The framework's loop wakes for the X connection only when its socket has data. A call that
    waits for the X server's reply (a round trip: a window property, the pointer, a sync) or that
    reads the socket for one kind of event moves every event that arrived meanwhile into Xlib's
    queue, and there nothing looks at it until some later byte arrives: a closed dialog's area
    stays unpainted, a close request or a focus message waits. Such calls come from our code (the
    frame clock's "is the window showing"), from the framework (focus, window teardown, paint
    completion) and from the OpenGL render thread.

    While a watch exists, every event Xlib queues, on whatever thread, wakes the message thread,
    which hands the queue to the framework's own dispatch. Each editor holds one; the first
    installs the hook on the framework's display, the last removes it. Where there is no X
    display (no window system, another platform) a watch does nothing.

    Make and destroy a watch with the message manager locked: on the message thread, or on a
    thread that holds the message manager's lock (the VST3 wrapper builds the editor so, on the
    host's thread, before that thread becomes the message thread; our own code takes that lock
    with ZRTMessageThreadLock). A watch made elsewhere does
    nothing, and one destroyed elsewhere leaves the hook in place. Installing and removing the
    hook briefly take Xlib's display lock and the framework's run-loop lock. The hook itself runs
    on any thread that reads the X connection. */
class ZRTWindowEventQueueWatch
{
public:
    ZRTWindowEventQueueWatch();
    ~ZRTWindowEventQueueWatch();

    /** Whether the hook is in place on the framework's display now. With the message manager
        locked. */
    static bool isInstalled();

    ZRTWindowEventQueueWatch (const ZRTWindowEventQueueWatch&) = delete;
    ZRTWindowEventQueueWatch& operator= (const ZRTWindowEventQueueWatch&) = delete;

private:
    // Whether this watch counts among the hook's users (it was made with the lock held).
    bool mCounted = false;
};

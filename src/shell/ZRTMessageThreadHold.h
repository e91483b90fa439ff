#pragma once

#include "core/ZRTMessageThreadLock.h"

#include <optional>

/** Keeps the message thread still while a processor is destroyed from another thread.

    Plug-in wrappers on Linux run the framework's message thread beside the host's threads, and
    some hosts delete an instance from their own thread: a timer callback or queued message of
    the instance could then run against managers that are already gone. Taken first thing in the
    most derived destructor and derived from first, the hold lasts until the very last base has
    been destroyed. On the message thread itself (or without one) it does nothing. */
class ZRTMessageThreadHold
{
protected:
    ZRTMessageThreadHold() = default;
    ~ZRTMessageThreadHold() = default;

    /** Blocks until the message thread is between callbacks, then keeps it there until this
        object goes. Any thread; waits. */
    void holdMessageThread() { mHold.emplace(); }

private:
    // The message thread frees the lock itself, after it has let go of it: it is still inside
    // the lock when the holder sees it gained, and the holder here is freed right after the
    // release.
    std::optional<ZRTMessageThreadLock> mHold;

    JUCE_DECLARE_NON_COPYABLE (ZRTMessageThreadHold)
};

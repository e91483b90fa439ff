#pragma once

#include <juce_events/juce_events.h>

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
    void holdMessageThread()
    {
        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
            return;

        mHold.emplace();
    }

private:
    std::optional<juce::MessageManagerLock> mHold;

    JUCE_DECLARE_NON_COPYABLE (ZRTMessageThreadHold)
};

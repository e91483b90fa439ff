#pragma once

#include <juce_events/juce_events.h>

#include <memory>

/** The framework's message-manager lock, taken from a thread that is not the message thread and
    kept until this object goes; while it is held, the framework's "locked by this thread" checks
    pass on the holding thread, as under a juce::MessageManagerLock.

    Use this instead of juce::MessageManagerLock. That lock lives on the holder's stack, and the
    message thread can still be inside it after the holder has let it go and destroyed it: the
    message thread marks the lock gained before it signals the holder, so a holder that sees the
    mark without waiting can finish and free the lock while the message thread is still
    signalling its event. Here the message thread disposes of the lock itself, through a message
    posted after the release, which it can only reach once it has left the message that held it.

    On the message thread, on a thread that already holds the lock, or without a message manager,
    it does nothing. */
class ZRTMessageThreadLock
{
public:
    /** Waits until the message thread is between callbacks and keeps it there. Any thread; waits
        without limit for a message thread that runs no message loop; allocates. */
    ZRTMessageThreadLock();

    /** Lets the message thread go on. The lock itself goes on the message thread later; when
        that thread takes no more messages (it is shutting down), the lock is kept for the rest
        of the process rather than freed while it may still be in use. */
    ~ZRTMessageThreadLock();

    ZRTMessageThreadLock (const ZRTMessageThreadLock&) = delete;
    ZRTMessageThreadLock& operator= (const ZRTMessageThreadLock&) = delete;

private:
    std::unique_ptr<juce::MessageManager::Lock> mLock;
};

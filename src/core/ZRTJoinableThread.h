#pragma once

#include <chrono>
#include <functional>

#include <pthread.h>

/** A thread of ours that ends only by returning from its body and is always joined: never
    killed, cancelled or detached, so nothing ever unwinds it by force and its code has finished
    before anyone lets go of what it uses. Built on POSIX threads, whose joins can wait until a
    deadline or not at all. */
class ZRTJoinableThread
{
public:
    /** Starts `body` on a new thread named `name` (the system shows 15 characters). Any thread;
        allocates. When the system refuses a thread, isStarted() is false and a line is logged. */
    ZRTJoinableThread (const char* name, std::function<void()> body);

    /** Joins the thread, waiting without limit while it still runs. Owners that must not wait
        hand an unjoined thread to ZRTLingeringThreads instead. */
    ~ZRTJoinableThread();

    bool isStarted() const noexcept { return mStarted; }
    bool isJoined() const noexcept { return ! mStarted || mJoined; }

    /** Joins the thread if it has ended by `deadline`; false when it still runs then. Any
        thread but this one; one joiner at a time. Blocks until the deadline at most. */
    bool joinUntil (std::chrono::steady_clock::time_point deadline);

    /** Joins the thread if it has ended; never waits. */
    bool tryJoin();

    ZRTJoinableThread (const ZRTJoinableThread&) = delete;
    ZRTJoinableThread& operator= (const ZRTJoinableThread&) = delete;

private:
    pthread_t mHandle {};
    bool mStarted = false;
    bool mJoined = false;
};

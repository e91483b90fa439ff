/*
 * Wraps a POSIX thread that runs a std::function and is always joined. The constructor hands a
 * heap Start, holding the name and the body, to runThread, which owns and frees it. joinUntil
 * waits in short timed joins, and the destructor joins any thread not yet joined, without a limit.
 */
#include "core/ZRTJoinableThread.h"

#include "core/ZRTLogger.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>

namespace
{
struct Start
{
    std::string name;
    std::function<void()> body;
};

void* runThread (void* argument)
{
    // Taking ownership at once frees the name and the body whether the body returns or unwinds.
    const std::unique_ptr<Start> start (static_cast<Start*> (argument));
    // Linux thread names hold 15 characters plus a terminating zero, and a longer name makes the
    // call fail.
    pthread_setname_np (pthread_self(), start->name.substr (0, 15).c_str());
    start->body();
    return nullptr;
}
} // namespace

ZRTJoinableThread::ZRTJoinableThread (const char* name, std::function<void()> body)
{
    auto start = std::make_unique<Start> (Start { name != nullptr ? name : "", std::move (body) });
    const int error = pthread_create (&mHandle, nullptr, runThread, start.get());

    // On failure the Start is still owned here and freed, and mStarted stays false, so isJoined()
    // is true and the destructor joins nothing.
    if (error != 0)
    {
        ZRTLogger::writeToLogStatic ("Could not start a thread named " + juce::String (name) + ": "
                                         + juce::String (std::strerror (error)),
                                     ZRTLogLevel::Error);
        return;
    }

    start.release(); // the thread owns it now
    mStarted = true;
}

ZRTJoinableThread::~ZRTJoinableThread()
{
    if (! isJoined())
        pthread_join (mHandle, nullptr);
}

bool ZRTJoinableThread::tryJoin()
{
    if (isJoined())
        return true;

    // The non-waiting join fails while the thread still runs, so mJoined stays false.
    mJoined = pthread_tryjoin_np (mHandle, nullptr) == 0;
    return mJoined;
}

bool ZRTJoinableThread::joinUntil (std::chrono::steady_clock::time_point deadline)
{
    if (isJoined())
        return true;

    // The join waits on the wall clock; the remaining time is taken from the steady one, so a
    // clock change costs at most one step.
    for (;;)
    {
        const auto remaining = deadline - std::chrono::steady_clock::now();

        if (remaining <= std::chrono::steady_clock::duration::zero())
            return tryJoin();

        const auto step = std::min<std::chrono::steady_clock::duration> (remaining, std::chrono::milliseconds (200));
        timespec until {};
        clock_gettime (CLOCK_REALTIME, &until);
        // Example: tv_nsec of 900000000 plus a 200 ms step gives 1100000000 ns, so tv_sec gains 1
        // and tv_nsec becomes 100000000.
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds> (step).count() + until.tv_nsec;
        until.tv_sec += static_cast<time_t> (nanoseconds / 1000000000);
        until.tv_nsec = static_cast<long> (nanoseconds % 1000000000);

        const int result = pthread_timedjoin_np (mHandle, nullptr, &until);

        if (result == 0)
        {
            mJoined = true;
            return true;
        }

        // Any other error is reported as not joined, without waiting again.
        if (result != ETIMEDOUT && result != EINTR)
            return false;
    }
}

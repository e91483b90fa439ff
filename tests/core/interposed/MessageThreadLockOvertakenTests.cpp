// The message-thread lock when its holder overtakes the message thread: the holder is held back
// just after it posts its request, so that it finds the lock already gained and never waits,
// and the message thread is held back inside the signal that would wake the holder. The holder
// then lets go (and its lock object goes) before the message thread has finished signalling.
// With the framework's stack-held lock the message thread then signals a destroyed event, which
// the thread sanitizer reports every time; our lock must leave it nothing destroyed to touch.
//
// This executable replaces two calls for its whole process: write (the request's wake-up of the
// message thread) and pthread_cond_broadcast (the event's signal). Each does what the next
// definition does (the sanitizer's, else the C library's), and holds a thread back only while a
// test asks for it.

#include "core/ZRTMessageThreadLock.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

namespace
{
std::atomic<bool> overtaking { false };
thread_local bool isHolder = false;

// Holder's releases so far, and how often one happened while the message thread was held
// inside a signal.
std::atomic<int> releases { 0 };
std::atomic<int> overtaken { 0 };

template <typename Function>
Function nextDefinitionOf (const char* name)
{
    return reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
}

// The framework's message queue wakes the message thread with one byte of 0xff.
bool isMessageQueueWakeUp (const void* data, size_t size)
{
    return size == 1 && *static_cast<const unsigned char*> (data) == 0xff;
}
} // namespace

extern "C" ssize_t write (int fd, const void* data, size_t size)
{
    using Write = ssize_t (*) (int, const void*, size_t);
    static const auto next = nextDefinitionOf<Write> ("write");
    const auto written = next (fd, data, size);

    // Long enough for the message thread to take the request and mark the lock gained.
    if (overtaking.load() && isHolder && isMessageQueueWakeUp (data, size))
        std::this_thread::sleep_for (std::chrono::milliseconds (5));

    return written;
}

extern "C" int pthread_cond_broadcast (pthread_cond_t* condition)
{
    using Broadcast = int (*) (pthread_cond_t*);
    static const auto next = nextDefinitionOf<Broadcast> ("pthread_cond_broadcast");

    if (overtaking.load() && juce::MessageManager::existsAndIsCurrentThread())
    {
        // Long enough for a holder that found the lock gained to finish and let go.
        const int before = releases.load();
        std::this_thread::sleep_for (std::chrono::milliseconds (20));

        if (releases.load() != before)
            ++overtaken;
    }

    return next (condition);
}

using namespace pellix::test;

TEST (MessageThreadLockOvertakenThreads, AHolderThatLetsGoBeforeTheMessageThreadHasSignalledItLeavesItNothingDestroyed)
{
    constexpr int overtakesWanted = 5;
    std::atomic<bool> done { false };

    overtaking = true;
    std::thread holder ([&]
    {
        isHolder = true;

        // Rounds until the message thread has been overtaken often enough; a busy machine may
        // let the holder wait normally in some of them.
        for (int round = 0; round < 1000 && overtaken.load() < overtakesWanted; ++round)
        {
            {
                const ZRTMessageThreadLock lock;
            }
            ++releases;
        }

        done = true;
    });

    const bool finished = pumpMessagesUntil ([&] { return done.load(); }, 120000);
    holder.join();
    overtaking = false;

    ASSERT_TRUE (finished);
    EXPECT_GE (overtaken.load(), overtakesWanted) << "the holder never let go while the message thread was still signalling it";

    // The locks let go arrive on the message thread now, to be freed there.
    EXPECT_TRUE (pumpPostedMessages());
}

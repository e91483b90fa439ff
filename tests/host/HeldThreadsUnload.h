#pragma once

// Unloading a hosted instance while some of its threads cannot run, as on a machine so loaded
// (or beside a host's real-time audio threads) that a thread gets no processor for seconds.

#include "support/HeldThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace pellix::test
{
/** Unloads the instance while `held` keeps its threads from running, and lets them go only once
    the unload has returned, or after a bound that only an unload waiting for them reaches.
    Checks that the unload did not wait for them and that, let go, the threads named
    `threadName` leave on their own. */
template <typename Instance>
void unloadWhileHeld (Instance& instance, HeldThreads& held, const char* threadName)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool unloaded = false;
    std::atomic<bool> released { false };

    std::thread releaser ([&]
    {
        {
            std::unique_lock<std::mutex> lock (mutex);
            changed.wait_for (lock, std::chrono::seconds (60), [&] { return unloaded; });
        }
        released = true;
        held.release();
    });

    instance.reset();
    const bool unloadedWhileHeld = ! released.load();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        unloaded = true;
    }
    changed.notify_all();
    releaser.join();

    EXPECT_TRUE (unloadedWhileHeld) << "the unload waited for threads that could not run";

    for (int i = 0; i < 3000 && ! threadsNamed (threadName).empty(); ++i)
        juce::Thread::sleep (10);

    EXPECT_TRUE (threadsNamed (threadName).empty());
}
} // namespace pellix::test

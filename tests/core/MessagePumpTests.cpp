/*
 * Checks two test helpers: pumping the message loop delivers a callAsync posted from another
 * thread, and the allocation counter sees exactly one allocation made on the current thread.
 */
#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/MessagePump.h"

#include <atomic>
#include <thread>

TEST (MessagePump, DeliversCallAsyncPostedFromAnotherThread)
{
    std::atomic<bool> delivered { false };
    std::thread poster ([&] { juce::MessageManager::callAsync ([&] { delivered = true; }); });
    // Joining first means the message is already posted before pumping starts.
    poster.join();
    EXPECT_TRUE (pellix::test::pumpMessagesUntil ([&] { return delivered.load(); }));
}

#include "support/AllocationCounter.h"

TEST (AllocationCounter, SeesAnAllocationOnThisThread)
{
#if defined(PELLIX_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers own operator new";
#else
    pellix::test::AllocationCounter counter;
    // The volatile pointer keeps the allocation from being optimised away.
    int* volatile p = new int (3);
    delete p;
    EXPECT_EQ (counter.count(), 1u);
#endif
}

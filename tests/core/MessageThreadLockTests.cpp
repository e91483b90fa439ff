// The message thread held from other threads: while a lock is held nothing is delivered and the
// framework's own check sees the holder as locking it; the thread that already has it (the
// message thread, a holder taking it again) passes through; and locks taken and let go in quick
// rounds on several threads while the message thread is busy leave nothing behind that the
// message thread still touches (the thread sanitizer and the address sanitizer watch that).

#include "core/ZRTMessageThreadLock.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace pellix::test;

namespace
{
bool messageManagerLockedHere()
{
    return juce::MessageManager::getInstance()->currentThreadHasLockedMessageManager();
}
} // namespace

TEST (MessageThreadLockThreads, WhileHeldNothingIsDeliveredAndTheFrameworkSeesTheHolderLockingIt)
{
    std::atomic<bool> seenLocked { false }, seenLockedWhenNested { false }, stillLockedAfterNested { false };
    std::atomic<bool> delivered { false }, deliveredWhileHeld { true }, done { false };

    std::thread holder ([&]
    {
        {
            const ZRTMessageThreadLock lock;
            seenLocked = messageManagerLockedHere();

            {
                // Taken again on the thread that has it: passes through, and the outer hold stays.
                const ZRTMessageThreadLock nested;
                seenLockedWhenNested = messageManagerLockedHere();
            }

            stillLockedAfterNested = messageManagerLockedHere();

            // A message posted now may only run once the lock is let go; a wait that nothing
            // may end (a busy machine only makes it easier).
            juce::MessageManager::callAsync ([&] { delivered = true; });
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            deliveredWhileHeld = delivered.load();
        }

        done = true;
    });

    const bool finished = pumpMessagesUntil ([&] { return done.load() && delivered.load(); }, 60000);
    holder.join();
    ASSERT_TRUE (finished);

    EXPECT_TRUE (seenLocked.load()) << "the framework's check does not see the holder locking the message manager";
    EXPECT_TRUE (seenLockedWhenNested.load());
    EXPECT_TRUE (stillLockedAfterNested.load()) << "the nested lock let go of the outer one";
    EXPECT_FALSE (deliveredWhileHeld.load()) << "a message was delivered while the message thread was held";

    // On the message thread it does nothing and waits for nothing.
    const ZRTMessageThreadLock onTheMessageThread;
    EXPECT_TRUE (messageManagerLockedHere());
}

TEST (MessageThreadLockThreads, LocksTakenAndLetGoInQuickRoundsOnSeveralThreadsWhileTheMessageThreadIsBusy)
{
    constexpr int threads = 3;
    constexpr int rounds = 300;
    std::atomic<int> finished { 0 };
    std::atomic<int> lockedWithoutTheFrameworkKnowing { 0 };
    std::vector<std::thread> holders;

    BusyMessageThread busy;

    for (int t = 0; t < threads; ++t)
    {
        holders.emplace_back ([&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                const ZRTMessageThreadLock lock;

                if (! messageManagerLockedHere())
                    ++lockedWithoutTheFrameworkKnowing;
            }

            ++finished;
        });
    }

    const bool allFinished = pumpMessagesUntil ([&] { return finished.load() == threads; }, 120000);

    for (auto& holder : holders)
        holder.join();

    ASSERT_TRUE (allFinished);
    EXPECT_EQ (lockedWithoutTheFrameworkKnowing.load(), 0);
    EXPECT_GT (busy.deliveries(), 0) << "the message thread was never busy";

    // Every released lock is freed by the message thread: what it still holds arrives now.
    EXPECT_TRUE (pumpPostedMessages());
}

// The watch of Xlib's event queue against the framework's run loop and the threads that make it:
// a wake-up that the loop delivers after the watch is gone leaves the descriptor's new owner
// alone, and a watch made under the message manager's lock on another thread (as the VST3
// wrapper builds the editor on the host's thread) counts like one made on the message thread.
#include <gtest/gtest.h>

#include "core/ZRTMessageThreadLock.h"
#include "platform/ZRTWindowEventQueueWatch.h"
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace juce
{
// One pass of the framework's run loop (its own declaration is in the plug-in client's headers).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace pellix::test
{
namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** The descriptor a new watch registered with the framework's run loop, or -1. Message thread. */
int makeWatchAndFindItsWakeDescriptor (std::unique_ptr<ZRTWindowEventQueueWatch>& watch)
{
    auto before = juce::LinuxEventLoopInternal::getRegisteredFds();
    watch = std::make_unique<ZRTWindowEventQueueWatch>();
    auto after = juce::LinuxEventLoopInternal::getRegisteredFds();

    std::sort (before.begin(), before.end());
    std::sort (after.begin(), after.end());
    std::vector<int> added;
    std::set_difference (after.begin(), after.end(), before.begin(), before.end(), std::back_inserter (added));
    return added.size() == 1 ? added.front() : -1;
}

int bytesWaitingIn (int fd)
{
    int waiting = -1;
    return ::ioctl (fd, FIONREAD, &waiting) == 0 ? waiting : -1;
}

/** Ends a read that blocks on `pipeWriteEnd` (by closing it) if `finished` is not told within a
    generous bound, so that a fault shows as a failure instead of a hung test. */
class BlockedReadBreaker
{
public:
    explicit BlockedReadBreaker (int pipeWriteEnd)
        : mThread ([this, pipeWriteEnd]
                   {
                       std::unique_lock lock (mMutex);
                       if (! mCondition.wait_for (lock, std::chrono::seconds (60), [this] { return mFinished; }))
                       {
                           broke = true;
                           ::close (pipeWriteEnd);
                       }
                   })
    {
    }

    ~BlockedReadBreaker() { finished(); }

    void finished()
    {
        {
            const std::lock_guard lock (mMutex);
            mFinished = true;
        }
        mCondition.notify_all();

        if (mThread.joinable())
            mThread.join();
    }

    std::atomic<bool> broke { false };

private:
    std::mutex mMutex;
    std::condition_variable mCondition;
    bool mFinished = false;
    std::thread mThread;
};
} // namespace

TEST (WindowEventQueueWatch, AWakeUpDeliveredAfterTheLastWatchIsGoneLeavesTheDescriptorsNewOwnerAlone)
{
    ASSERT_TRUE (hasDisplay()) << "no display: run this test under xvfb-run";
    ASSERT_FALSE (ZRTWindowEventQueueWatch::isInstalled());

    // What the framework dispatches first in the pass: made before the watch, so its number is
    // lower than the watch's, and the loop calls a pass's callbacks in the order of the numbers.
    std::array<int, 2> trigger {};
    ASSERT_EQ (::pipe2 (trigger.data(), O_CLOEXEC | O_NONBLOCK), 0);
    // The pipe that gets the watch's number once the watch is gone: blocking, as most are.
    std::array<int, 2> otherOwner {};
    ASSERT_EQ (::pipe2 (otherOwner.data(), O_CLOEXEC), 0);

    std::unique_ptr<ZRTWindowEventQueueWatch> watch;
    const auto wakeFd = makeWatchAndFindItsWakeDescriptor (watch);
    ASSERT_TRUE (ZRTWindowEventQueueWatch::isInstalled());
    ASSERT_GE (wakeFd, 0) << "the watch registered no descriptor of its own";
    ASSERT_LT (trigger[0], wakeFd);

    // As when an X event closes the editor: within the pass, the last watch goes, and its number
    // is taken at once by another owner's pipe that holds data.
    const std::string otherOwnersData = "another owner's bytes, not a wake-up count";
    bool triggered = false;
    juce::LinuxEventLoop::registerFdCallback (trigger[0], [&] (int fd)
    {
        char drained[16];
        while (::read (fd, drained, sizeof (drained)) > 0) {}

        watch.reset();
        ASSERT_EQ (::dup2 (otherOwner[0], wakeFd), wakeFd);
        ASSERT_EQ (::write (otherOwner[1], otherOwnersData.data(), otherOwnersData.size()), (ssize_t) otherOwnersData.size());
        triggered = true;
    });

    // Both readable before the pass: Xlib queued an event (the wake-up) and the closing event
    // waits on its descriptor.
    const std::uint64_t one = 1;
    ASSERT_EQ (::write (wakeFd, &one, sizeof (one)), (ssize_t) sizeof (one));
    ASSERT_EQ (::write (trigger[1], "x", 1), 1);

    {
        BlockedReadBreaker breaker (otherOwner[1]);
        EXPECT_TRUE (juce::dispatchNextMessageOnSystemQueue (true));
        breaker.finished();
        EXPECT_FALSE (breaker.broke) << "the message thread blocked reading a pipe that is not the watch's";
        if (breaker.broke)
            otherOwner[1] = -1;
    }

    ASSERT_TRUE (triggered);
    EXPECT_FALSE (ZRTWindowEventQueueWatch::isInstalled());
    EXPECT_EQ (bytesWaitingIn (wakeFd), (int) otherOwnersData.size()) << "the wake-up read the new owner's data";

    juce::LinuxEventLoop::unregisterFdCallback (trigger[0]);
    for (auto fd : { trigger[0], trigger[1], otherOwner[0], otherOwner[1], wakeFd })
        if (fd >= 0)
            ::close (fd);
}

namespace
{
/** A thread other than the message thread, as a host's thread that builds the VST3 editor. */
class OtherThread
{
public:
    explicit OtherThread (std::function<void()> work)
        : mThread ([this, w = std::move (work)]
                   {
                       w();
                       done = true;
                   })
    {
    }

    ~OtherThread() { mThread.join(); }

    /** Pumps the message loop until the thread's work is done; a thread that takes the message
        manager's lock needs the loop running. Message thread. */
    bool finish() { return pumpMessagesUntil ([this] { return done.load(); }, 60000); }

    std::atomic<bool> done { false };

private:
    std::thread mThread;
};
} // namespace

TEST (WindowEventQueueWatchThreads, AWatchMadeAndDestroyedUnderTheMessageManagerLockOnAnotherThreadInstallsAndRemovesTheHook)
{
    ASSERT_TRUE (hasDisplay()) << "no display: run this test under xvfb-run";
    ASSERT_FALSE (ZRTWindowEventQueueWatch::isInstalled());
    const auto fdsBefore = juce::LinuxEventLoopInternal::getRegisteredFds().size();

    // Made and then destroyed on the thread, made on the thread and destroyed on the message
    // thread (a host's thread builds the editor, the message thread later closes it).
    for (const bool destroyOnMessageThread : { false, true })
    {
        SCOPED_TRACE (destroyOnMessageThread ? "destroyed on the message thread" : "destroyed on the thread");
        std::unique_ptr<ZRTWindowEventQueueWatch> watch;
        bool installedWithIt = false, removedAfterIt = false;
        std::size_t fdsWithIt = 0;

        {
            OtherThread thread ([&]
            {
                {
                    const ZRTMessageThreadLock lock;
                    watch = std::make_unique<ZRTWindowEventQueueWatch>();
                    installedWithIt = ZRTWindowEventQueueWatch::isInstalled();
                    fdsWithIt = juce::LinuxEventLoopInternal::getRegisteredFds().size();
                }

                if (! destroyOnMessageThread)
                {
                    const ZRTMessageThreadLock lock;
                    watch.reset();
                    removedAfterIt = ! ZRTWindowEventQueueWatch::isInstalled();
                }
            });
            ASSERT_TRUE (thread.finish());
        }

        if (destroyOnMessageThread)
        {
            watch.reset();
            removedAfterIt = ! ZRTWindowEventQueueWatch::isInstalled();
        }

        EXPECT_TRUE (installedWithIt) << "a watch made under the lock did not install the hook";
        EXPECT_EQ (fdsWithIt, fdsBefore + 1) << "its wake-up is not in the framework's run loop";
        EXPECT_TRUE (removedAfterIt);
        EXPECT_EQ (juce::LinuxEventLoopInternal::getRegisteredFds().size(), fdsBefore);
    }
}

TEST (WindowEventQueueWatchThreads, WatchesComingAndGoingOnTheMessageThreadAndUnderTheLockOnAnotherThreadShareOneHook)
{
    ASSERT_TRUE (hasDisplay()) << "no display: run this test under xvfb-run";
    ASSERT_FALSE (ZRTWindowEventQueueWatch::isInstalled());

    constexpr int rounds = 200;
    std::atomic<int> missedOnThread { 0 };
    OtherThread thread ([&]
    {
        for (int round = 0; round < rounds; ++round)
        {
            std::unique_ptr<ZRTWindowEventQueueWatch> watch;
            {
                const ZRTMessageThreadLock lock;
                watch = std::make_unique<ZRTWindowEventQueueWatch>();
                if (! ZRTWindowEventQueueWatch::isInstalled())
                    ++missedOnThread;
            }
            const ZRTMessageThreadLock lock;
            watch.reset();
        }
    });

    // Meanwhile the message thread makes and destroys its own, between its deliveries.
    int missedOnMessageThread = 0;
    std::unique_ptr<ZRTWindowEventQueueWatch> ownWatch;
    ASSERT_TRUE (pumpMessagesUntil ([&]
    {
        if (ownWatch == nullptr)
        {
            ownWatch = std::make_unique<ZRTWindowEventQueueWatch>();
            if (! ZRTWindowEventQueueWatch::isInstalled())
                ++missedOnMessageThread;
        }
        else
        {
            ownWatch.reset();
        }
        return thread.done.load();
    }, 120000));

    EXPECT_EQ (missedOnThread.load(), 0);
    EXPECT_EQ (missedOnMessageThread, 0);

    ownWatch.reset();
    EXPECT_FALSE (ZRTWindowEventQueueWatch::isInstalled()) << "the hook outlived every watch";

    // The count still starts from nothing.
    ownWatch = std::make_unique<ZRTWindowEventQueueWatch>();
    EXPECT_TRUE (ZRTWindowEventQueueWatch::isInstalled());
    ownWatch.reset();
    EXPECT_FALSE (ZRTWindowEventQueueWatch::isInstalled());
}

TEST (WindowEventQueueWatchThreads, AWatchMadeWhereTheMessageManagerIsNotLockedLeavesTheHookAndItsCountAlone)
{
    ASSERT_TRUE (hasDisplay()) << "no display: run this test under xvfb-run";
    ASSERT_FALSE (ZRTWindowEventQueueWatch::isInstalled());
    const auto fdsBefore = juce::LinuxEventLoopInternal::getRegisteredFds().size();

    // The message thread is idle meanwhile: nothing else touches the hook.
    std::size_t fdsWithIt = 0;
    {
        OtherThread thread ([&]
        {
            ZRTWindowEventQueueWatch unlocked;
            fdsWithIt = juce::LinuxEventLoopInternal::getRegisteredFds().size();
        });
        ASSERT_TRUE (thread.finish());
    }
    EXPECT_EQ (fdsWithIt, fdsBefore) << "a watch made without the lock registered a descriptor";
    EXPECT_FALSE (ZRTWindowEventQueueWatch::isInstalled());

    // Counted from nothing: one proper watch installs the hook, its end removes it.
    {
        ZRTWindowEventQueueWatch proper;
        EXPECT_TRUE (ZRTWindowEventQueueWatch::isInstalled());
    }
    EXPECT_FALSE (ZRTWindowEventQueueWatch::isInstalled());
    EXPECT_EQ (juce::LinuxEventLoopInternal::getRegisteredFds().size(), fdsBefore);
}
} // namespace pellix::test

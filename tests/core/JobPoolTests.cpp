// The job pool under the thread-pool manager: threads start on demand and leave when idle, and
// closing never kills a thread nor waits past its deadline for a job that will not stop.
#include <gtest/gtest.h>

#include "core/ZRTJobPool.h"
#include "core/ZRTLingeringThreads.h"
#include "core/ZRTLogger.h"
#include "support/MessagePump.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

using pellix::test::pumpMessagesUntil;

namespace
{
/** Waits, as a blocked read would, until released or (when it listens) asked to stop. */
class WaitingJob final : public ZRTThreadPoolJobBase
{
public:
    explicit WaitingJob (juce::String name = "Waiting", bool honoursExit = true)
        : ZRTThreadPoolJobBase (name), mHonoursExit (honoursExit) {}

    JobStatus runJob() override
    {
        started = true;

        {
            const BlockingSection waiting;

            while (! released.load() && ! (mHonoursExit && shouldExit()))
                juce::Thread::sleep (1);
        }

        finished = true;
        return jobHasFinished;
    }

    std::atomic<bool> started { false };
    std::atomic<bool> released { false };
    std::atomic<bool> finished { false };

private:
    bool mHonoursExit;
};

template <typename Jobs, typename Predicate>
bool allOf (const Jobs& jobs, Predicate&& predicate)
{
    return std::all_of (jobs.begin(), jobs.end(), [&predicate] (const auto& job) { return predicate (*job); });
}
} // namespace

TEST (JobPool, ThreadsStartOnDemandUpToTheLimitAndLeaveWhenIdle)
{
    ZRTJobPool pool (3, std::chrono::milliseconds (50));
    EXPECT_EQ (pool.getNumThreads(), 0);

    std::vector<std::shared_ptr<WaitingJob>> jobs;

    for (int i = 0; i < 5; ++i)
    {
        jobs.push_back (std::make_shared<WaitingJob>());
        ASSERT_TRUE (pool.addJob (jobs.back()));
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::count_if (jobs.begin(), jobs.end(), [] (auto& j) { return j->started.load(); }) == 3; }));
    EXPECT_EQ (pool.getNumThreads(), 3);
    EXPECT_EQ (pool.getNumJobs(), 5);

    for (auto& job : jobs)
        job->released = true;

    ASSERT_TRUE (pumpMessagesUntil ([&] { return allOf (jobs, [] (auto& j) { return j.finished.load(); }) && pool.getNumJobs() == 0; }));

    // Idle, they leave and are joined; a new job starts one thread afresh.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return pool.getNumThreads() == 0; }));

    auto next = std::make_shared<WaitingJob>();
    next->released = true;
    ASSERT_TRUE (pool.addJob (next));
    EXPECT_TRUE (pumpMessagesUntil ([&] { return next->finished.load(); }));
    EXPECT_LE (pool.getNumThreads(), 1);
}

TEST (JobPoolThreads, CloseLeavesAJobThatWillNotStopToFinishOnItsOwn)
{
    auto pool = std::make_unique<ZRTJobPool> (2);
    auto polite = std::make_shared<WaitingJob> ("Polite");
    auto stubborn = std::make_shared<WaitingJob> ("Stubborn", false);
    ASSERT_TRUE (pool->addJob (polite));
    ASSERT_TRUE (pool->addJob (stubborn));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return polite->started.load() && stubborn->started.load(); }));

    // Generous: the polite job's thread may wait long for a processor on a busy machine.
    auto left = pool->close (ZRTJobPool::Clock::now() + std::chrono::seconds (5));

    // The polite job stopped and its thread was joined; the stubborn one runs on, not killed.
    ASSERT_EQ (left.size(), 1u);
    EXPECT_EQ (left[0], stubborn);
    EXPECT_TRUE (polite->finished.load());
    EXPECT_FALSE (stubborn->finished.load());
    EXPECT_GE (ZRTLingeringThreads::getNumHeld(), 1);
    EXPECT_TRUE (pool->close (ZRTJobPool::Clock::now()).empty()) << "closing again does nothing";
    EXPECT_FALSE (pool->addJob (std::make_shared<WaitingJob>())) << "a closed pool takes no job";

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Job \"Stubborn\" did not stop in time; it is left to finish on its own")) << log;
    EXPECT_FALSE (log.contains ("Job \"Polite\" did not stop"));

    // The pool goes at once; the job's thread keeps what it uses and is joined once it ends.
    pool.reset();
    std::weak_ptr<WaitingJob> weakStubborn = stubborn;
    stubborn->released = true;
    stubborn.reset();
    left.clear();

    EXPECT_TRUE (pumpMessagesUntil ([&]
    {
        ZRTLingeringThreads::joinEnded();
        return weakStubborn.expired() && ZRTLingeringThreads::getNumHeld() == 0;
    }, 30000));
}

// A library that cannot be kept loaded for a lingering thread is named in the log: an unload
// may then wait for that thread. One that is loaded is kept.
TEST (LingeringThreads, ALibraryThatCannotBeKeptLoadedIsLogged)
{
    const char* const missing = "/nonexistent/libpellix-missing.so";
    EXPECT_FALSE (ZRTLingeringThreads::keepLibraryLoaded (missing));
    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("the library that holds its code (" + juce::String (missing) + ") could not be kept loaded: "))
        << log;

    EXPECT_TRUE (ZRTLingeringThreads::keepLibraryLoaded ("libc.so.6"));
    EXPECT_FALSE (ZRTLogger::getLogFile().loadFileAsString().contains ("(libc.so.6) could not be kept loaded"));
}

// The thread-pool manager: typed pools, finish messages, reaping, stopping, and job lifetimes.
#include <gtest/gtest.h>

#include "core/ZRTMessageListener.h"
#include "core/ZRTThreadPoolManager.h"
#include "support/ChildTestProcess.h"
#include "support/CoreServicesHarness.h"
#include "support/HeldThreads.h"
#include "support/MessagePump.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <pthread.h>
#include <thread>

using pellix::test::CoreServicesHarness;
using pellix::test::pumpMessagesUntil;

namespace
{
/** Tells another thread that a step is done; that thread waits for it at most a bound that only
    a fault reaches (it then goes on regardless, so that the fault fails the test instead of
    hanging it). */
class StepDone
{
public:
    void tell()
    {
        {
            const std::lock_guard<std::mutex> lock (mMutex);
            mDone = true;
        }
        mChanged.notify_all();
    }

    /** Returns whether the step was done within the bound. */
    bool waitAtMost (std::chrono::seconds bound)
    {
        std::unique_lock<std::mutex> lock (mMutex);
        return mChanged.wait_for (lock, bound, [this] { return mDone; });
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mDone = false;
};

/** The calling thread's name as the system shows it. */
juce::String currentThreadName()
{
    char name[32] = {};
    pthread_getname_np (pthread_self(), name, sizeof (name));
    return juce::String (name);
}

/** A job that runs until released (or asked to exit, when it listens), counting its runs. It
    waits as a blocked transfer would, outside its use of the instance. */
class GateJob : public ZRTThreadPoolJobBase
{
public:
    explicit GateJob (ZRTThreadPoolType type = ZRTThreadPoolType::PrimaryAction, bool honoursExit = true)
        : ZRTThreadPoolJobBase ("Gate Job", type), mHonoursExit (honoursExit) {}

    JobStatus runJob() override
    {
        ++runs;
        // Written before `started`, which readers wait for.
        threadName = currentThreadName();
        started = true;

        const BlockingSection waiting;

        while (! released.load() && ! (externalRelease != nullptr && externalRelease->load()))
        {
            if (mHonoursExit && shouldExit())
                break;

            juce::Thread::sleep (1);
        }

        finished = true;
        return jobHasFinished;
    }

    std::atomic<int> runs { 0 };
    std::atomic<bool> started { false };
    std::atomic<bool> released { false };
    std::atomic<bool> finished { false };
    std::shared_ptr<std::atomic<bool>> externalRelease;
    juce::String threadName;

private:
    bool mHonoursExit;
};

class SpecialGateJob final : public GateJob
{
public:
    using GateJob::GateJob;
};

/** Counts messages by name, on the message thread. */
class MessageCounter : public ZRTMessageListener
{
public:
    MessageCounter (ZRTProcessorInterface* pi, juce::StringArray names) : ZRTMessageListener (pi)
    {
        for (const auto& n : names)
            listenToMessage (n);
    }

    void messageReceived (const ZRTMessage* m) override { received.add (m->name); }

    juce::StringArray received;
};
} // namespace

TEST (ThreadPoolManager, ThreadCountsFollowTheCpuCount)
{
    struct Case
    {
        int cpus;
        int primary;
        int others;
    };

    const Case cases[] = { { 1, 4, 1 }, { 2, 4, 2 }, { 4, 4, 4 }, { 6, 6, 6 }, { 8, 8, 8 }, { 16, 8, 8 }, { 64, 8, 8 } };

    for (const auto& c : cases)
    {
        EXPECT_EQ (ZRTThreadPoolManager::getThreadCountForPool (ZRTThreadPoolType::PrimaryAction, c.cpus), c.primary) << c.cpus;

        for (int type = 1; type < numThreadPoolTypes; ++type)
            EXPECT_EQ (ZRTThreadPoolManager::getThreadCountForPool (static_cast<ZRTThreadPoolType> (type), c.cpus), c.others)
                << c.cpus << " type " << type;
    }
}

TEST (ThreadPoolManager, JobRunsInThePoolOfItsTypeAndPostsStartAndFinish)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    MessageCounter counter (&harness, { "JOB_STARTED", "JOB_FINISHED" });

    for (int type = 0; type < numThreadPoolTypes; ++type)
    {
        auto job = std::make_shared<GateJob> (static_cast<ZRTThreadPoolType> (type));
        counter.received.clear();

        manager.processJob (job, "JOB_STARTED", "JOB_FINISHED");
        EXPECT_EQ (counter.received, juce::StringArray ({ "JOB_STARTED" })); // posted on this thread: at once

        ASSERT_TRUE (pumpMessagesUntil ([&] { return job->started.load(); }));
        EXPECT_EQ (job->threadName, "Pool");
        EXPECT_TRUE (manager.containsJob (job));

        // Pools stay once made: the pools of the types run so far exist, no other.
        for (int other = 0; other < numThreadPoolTypes; ++other)
            EXPECT_EQ (manager.hasPool (static_cast<ZRTThreadPoolType> (other)), other <= type) << type << " " << other;

        job->released = true;
        ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.size() == 2; }));
        EXPECT_EQ (counter.received[1], "JOB_FINISHED");
        EXPECT_TRUE (job->finished.load());

        // The reaper stops once nothing is left to announce.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! manager.isReaperRunning(); }));
        EXPECT_EQ (manager.getNumRecordedJobs(), 0);
    }
}

TEST (ThreadPoolManager, FinishMessageComesFromTheReaperWhichThenStops)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    bool poolExistedAtFinish = false;
    bool reaperRunningAtFinish = false;
    int finishes = 0;

    ZRTMessageListener listener (&harness);
    listener.mCallback = [&] (const ZRTMessage*)
    {
        ++finishes;
        poolExistedAtFinish = manager.hasPool (ZRTThreadPoolType::LocalFileManipulation);
        reaperRunningAtFinish = manager.isReaperRunning();
    };
    listener.listenToMessage ("DONE");

    auto job = std::make_shared<GateJob> (ZRTThreadPoolType::LocalFileManipulation);
    job->released = true;
    manager.processJob (job, {}, "DONE");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return finishes == 1; }));
    // The message goes out first within the tick, then the timer stops; the pool stays for the
    // next job.
    EXPECT_TRUE (poolExistedAtFinish);
    EXPECT_TRUE (reaperRunningAtFinish);
    pellix::test::pumpMessagesFor (50);
    EXPECT_TRUE (manager.hasPool (ZRTThreadPoolType::LocalFileManipulation));
    EXPECT_FALSE (manager.isReaperRunning());
}

TEST (ThreadPoolManager, SameJobTwiceRunsOnceAndFinishesTwice)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    MessageCounter counter (&harness, { "TWICE" });

    auto job = std::make_shared<GateJob>();
    manager.processJob (job, {}, "TWICE");
    manager.processJob (job, {}, "TWICE");
    EXPECT_EQ (manager.getNumRecordedJobs(), 2);

    job->released = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.size() == 2; }));
    EXPECT_EQ (job->runs.load(), 1);
}

TEST (ThreadPoolManager, StopAllJobsInterruptsWaitsAndForgets)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    MessageCounter counter (&harness, { "NEVER" });

    std::vector<std::shared_ptr<GateJob>> jobs;

    for (int i = 0; i < 3; ++i)
    {
        jobs.push_back (std::make_shared<GateJob> (static_cast<ZRTThreadPoolType> (i)));
        manager.processJob (jobs.back(), {}, "NEVER");
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::all_of (jobs.begin(), jobs.end(), [] (auto& j) { return j->started.load(); }); }));

    manager.stopAllJobs();

    // Joined: every job has left its body by the time stopAllJobs returns.
    for (auto& job : jobs)
    {
        EXPECT_TRUE (job->finished.load());
        EXPECT_FALSE (manager.containsJob (job));
    }

    EXPECT_EQ (manager.getNumRecordedJobs(), 0);
    pellix::test::pumpMessagesFor (300);
    EXPECT_TRUE (counter.received.isEmpty());
}

TEST (ThreadPoolManager, StopAllJobsWithNothingQueuedReturnsAtOnce)
{
    CoreServicesHarness harness;
    harness.getThreadPoolManager()->stopAllJobs();
    EXPECT_EQ (harness.getThreadPoolManager()->getNumRecordedJobs(), 0);
    EXPECT_FALSE (harness.getThreadPoolManager()->isReaperRunning());
}

TEST (ThreadPoolManager, QueuedJobIsActiveOnlyOnceItRuns)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    const auto type = ZRTThreadPoolType::PrimaryDownload;
    const int threads = ZRTThreadPoolManager::getThreadCountForPool (type, juce::SystemStats::getNumCpus());

    std::vector<std::shared_ptr<GateJob>> blockers;

    for (int i = 0; i < threads; ++i)
    {
        blockers.push_back (std::make_shared<GateJob> (type));
        manager.processJob (blockers.back());
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::all_of (blockers.begin(), blockers.end(), [] (auto& j) { return j->started.load(); }); }));

    auto special = std::make_shared<SpecialGateJob> (type);
    manager.processJob (special);

    EXPECT_TRUE (manager.containsJob (special));
    EXPECT_FALSE (manager.anyActiveJobsMatchingType<SpecialGateJob>());
    EXPECT_TRUE (manager.anyActiveJobsMatchingType<GateJob>());

    blockers[0]->released = true;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return special->started.load(); }));
    EXPECT_TRUE (manager.anyActiveJobsMatchingType<SpecialGateJob>());

    special->released = true;

    for (auto& b : blockers)
        b->released = true;

    ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.getNumRecordedJobs() == 0; }));
    EXPECT_FALSE (manager.anyActiveJobsMatchingType<GateJob>());
}

TEST (ThreadPoolManager, RemoveJobsTakesQueuedJobsOutAndTheReaperAnnouncesThem)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    MessageCounter counter (&harness, { "REMOVED" });

    // A type without a pool: nothing happens.
    manager.removeJobs (ZRTThreadPoolType::BulkDownloadJob, {}, 100);
    EXPECT_FALSE (manager.hasPool (ZRTThreadPoolType::BulkDownloadJob));

    const auto type = ZRTThreadPoolType::BackgroundDownload;
    const int threads = ZRTThreadPoolManager::getThreadCountForPool (type, juce::SystemStats::getNumCpus());
    std::vector<std::shared_ptr<GateJob>> blockers;

    for (int i = 0; i < threads; ++i)
    {
        blockers.push_back (std::make_shared<GateJob> (type));
        manager.processJob (blockers.back());
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::all_of (blockers.begin(), blockers.end(), [] (auto& j) { return j->started.load(); }); }));

    auto queued = std::make_shared<GateJob> (type);
    manager.processJob (queued, {}, "REMOVED");
    manager.removeJobs (type, { queued }, 1000);

    EXPECT_FALSE (manager.containsJob (queued));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.size() == 1; }));
    EXPECT_EQ (queued->runs.load(), 0);

    // A running job is interrupted and waited for.
    manager.removeJobs (type, { blockers[0] }, -1);
    EXPECT_TRUE (blockers[0]->finished.load());

    for (auto& b : blockers)
        b->released = true;
}

TEST (ThreadPoolManager, ListenerOfAFinishMessageMayQueueTheNextJob)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    auto second = std::make_shared<GateJob>();
    second->released = true;

    ZRTMessageListener chain (&harness);
    chain.mCallback = [&] (const ZRTMessage* m)
    {
        if (m->name == "FIRST_DONE")
            manager.processJob (second, {}, "SECOND_DONE");
    };
    chain.listenToMessage ("FIRST_DONE");
    MessageCounter counter (&harness, { "SECOND_DONE" });

    auto first = std::make_shared<GateJob>();
    first->released = true;
    manager.processJob (first, {}, "FIRST_DONE");

    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.size() == 1; }));
    EXPECT_EQ (second->runs.load(), 1);
}

TEST (ThreadPoolManagerThreads, JobsQueuedFromManyThreadsAllRunAndFinish)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    MessageCounter counter (&harness, { "STARTED", "FINISHED" });

    constexpr int threads = 6;
    constexpr int jobsPerThread = 20;
    std::vector<std::thread> submitters;
    std::vector<std::shared_ptr<GateJob>> jobs (threads * jobsPerThread);

    for (auto& job : jobs)
    {
        job = std::make_shared<GateJob> (static_cast<ZRTThreadPoolType> (juce::Random::getSystemRandom().nextInt (numThreadPoolTypes)));
        job->released = true;
    }

    for (int t = 0; t < threads; ++t)
        submitters.emplace_back ([&, t]
        {
            for (int i = 0; i < jobsPerThread; ++i)
                manager.processJob (jobs[static_cast<size_t> (t * jobsPerThread + i)], "STARTED", "FINISHED");
        });

    for (auto& s : submitters)
        s.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return counter.received.size() == 2 * threads * jobsPerThread; }, 30000));

    for (auto& job : jobs)
        EXPECT_EQ (job->runs.load(), 1);

    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! manager.isReaperRunning(); }));
}

TEST (ThreadPoolManagerThreads, JobsQueuedFromInsideAJobWhileStoppingAreStoppedToo)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();

    // Children run until told to exit; `running` counts those inside their body.
    auto running = std::make_shared<std::atomic<int>>(0);

    class CountedJob final : public ZRTThreadPoolJobBase
    {
    public:
        explicit CountedJob (std::shared_ptr<std::atomic<int>> r)
            : ZRTThreadPoolJobBase ("Child", ZRTThreadPoolType::LocalFileManipulation), counter (std::move (r)) {}

        JobStatus runJob() override
        {
            ++*counter;

            while (! shouldExit())
                juce::Thread::sleep (1);

            --*counter;
            return jobHasFinished;
        }

        std::shared_ptr<std::atomic<int>> counter;
    };

    class SpawningJob final : public ZRTThreadPoolJobBase
    {
    public:
        SpawningJob (ZRTThreadPoolManager& m, std::shared_ptr<std::atomic<int>> r)
            : ZRTThreadPoolJobBase ("Spawner"), manager (m), counter (std::move (r)) {}

        JobStatus runJob() override
        {
            // Keeps queueing after it was asked to exit, as a job finishing its step would.
            while (! shouldExit())
            {
                manager.processJob (std::make_shared<CountedJob> (counter));
                juce::Thread::sleep (1);
            }

            for (int i = 0; i < 3; ++i)
                manager.processJob (std::make_shared<CountedJob> (counter));

            return jobHasFinished;
        }

        ZRTThreadPoolManager& manager;
        std::shared_ptr<std::atomic<int>> counter;
    };

    auto spawner = std::make_shared<SpawningJob> (manager, running);
    manager.processJob (spawner);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return running->load() > 0; }));

    manager.stopAllJobs();

    // Nothing runs any more, also not the children queued while the stop waited for the spawner
    // (a pool that still ran them would hold jobs nobody keeps alive).
    EXPECT_FALSE (manager.containsJob (spawner));
    EXPECT_EQ (running->load(), 0);
    EXPECT_EQ (manager.getNumRecordedJobs(), 0);
}

TEST (ThreadPoolManagerThreads, StopAllJobsAlsoStopsThePoolThatRemoveJobsIsWaitingOn)
{
    CoreServicesHarness harness;
    auto& manager = *harness.getThreadPoolManager();
    const auto type = ZRTThreadPoolType::PrimaryDownload;

    // `slow` keeps running after being asked to exit until `stopAllJobs` has reached its pool
    // (it asks `other` to exit), so `removeJobs` is still waiting on the pool when the stop
    // comes; `other` would run until asked to exit.
    auto slow = std::make_shared<GateJob> (type, false);
    auto gate = std::make_shared<std::atomic<bool>> (false);
    slow->externalRelease = gate;
    auto other = std::make_shared<GateJob> (type);
    manager.processJob (slow);
    manager.processJob (other);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return slow->started.load() && other->started.load(); }));

    std::thread remover ([&] { manager.removeJobs (type, { slow }, -1); });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return slow->shouldExit(); }));

    std::thread releaser ([gate, other]
    {
        // The bound lets a stop that never reaches the pool end, and fail below.
        const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (! other->shouldExit() && ! other->finished.load() && std::chrono::steady_clock::now() < bound)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        *gate = true;
    });

    manager.stopAllJobs();
    const bool otherStopped = other->finished.load();
    other->released = true; // lets the job go even if the stop missed it

    releaser.join();
    remover.join();

    EXPECT_TRUE (otherStopped);
    EXPECT_TRUE (slow->finished.load());
    EXPECT_EQ (manager.getNumRecordedJobs(), 0);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! manager.isReaperRunning(); }));
    EXPECT_FALSE (manager.hasPool (type));
}

TEST (ThreadPoolManagerThreads, DestroyingTheManagerStopsAndJoinsTheJobsThatUseIt)
{
    CoreServicesHarness harness;
    auto manager = std::make_unique<ZRTThreadPoolManager> (&harness);

    // Each job keeps using the manager (queueing finished children, asking about them) until it
    // is asked to exit.
    class BusyJob final : public ZRTThreadPoolJobBase
    {
    public:
        BusyJob (ZRTThreadPoolManager* m, ZRTThreadPoolType type) : ZRTThreadPoolJobBase ("Busy", type), manager (m) {}

        JobStatus runJob() override
        {
            started = true;

            while (! shouldExit())
            {
                auto child = std::make_shared<GateJob> (ZRTThreadPoolType::LocalFileManipulation);
                child->released = true;
                manager->processJob (child, "CHILD_STARTED", "CHILD_FINISHED");
                juce::ignoreUnused (manager->containsJob (child));
                juce::Thread::sleep (1);
            }

            finished = true;
            return jobHasFinished;
        }

        ZRTThreadPoolManager* manager;
        std::atomic<bool> started { false };
        std::atomic<bool> finished { false };
    };

    std::vector<std::shared_ptr<BusyJob>> jobs;

    for (int type = 0; type < numThreadPoolTypes; ++type)
    {
        jobs.push_back (std::make_shared<BusyJob> (manager.get(), static_cast<ZRTThreadPoolType> (type)));
        manager->processJob (jobs.back(), "BUSY_STARTED", "BUSY_FINISHED");
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::all_of (jobs.begin(), jobs.end(), [] (auto& j) { return j->started.load(); }); }));

    manager.reset();

    for (auto& job : jobs)
        EXPECT_TRUE (job->finished.load());

    // Messages the jobs posted before the manager went still arrive safely.
    pellix::test::pumpMessagesFor (200);
}

TEST (ThreadPoolManagerThreads, JobThatIgnoresExitOutlivesStopAndIsKeptAliveForItsThread)
{
    // The job keeps running past stopAllJobs' wait; the manager must keep it alive (a pool holds a
    // plain pointer) and must not be touched by it after it is gone.
    std::weak_ptr<GateJob> weakJob;

    {
        CoreServicesHarness harness;
        auto& manager = *harness.getThreadPoolManager();

        auto stubborn = std::make_shared<GateJob> (ZRTThreadPoolType::PrimaryAction, false);
        auto gate = std::make_shared<std::atomic<bool>> (false);
        stubborn->externalRelease = gate;
        weakJob = stubborn;
        manager.processJob (stubborn);
        ASSERT_TRUE (pumpMessagesUntil ([&] { return stubborn->started.load(); }));

        // The job goes on until the checks below are done; a stop that waited for it would wait
        // until the bound and then find it finished.
        StepDone checked;
        std::thread releaser ([gate, &checked]
        {
            checked.waitAtMost (std::chrono::seconds (60));
            *gate = true;
        });

        stubborn.reset();
        manager.stopAllJobs(); // gives up after its wait; the job still runs
        EXPECT_FALSE (weakJob.expired()); // only the manager holds it now
        if (const auto job = weakJob.lock())
        {
            EXPECT_FALSE (job->finished.load());
        }
        checked.tell();
        releaser.join();
    }

    // Its thread lets go of it once it has ended, without anyone waiting for that.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return weakJob.expired(); }, 30000));
}

namespace
{
constexpr const char* heldPoolThreadsChildFlag = "PELLIX_TEST_HELD_POOL_THREADS_CHILD";
} // namespace

// The body of the test below, in a process of its own: a forced kill aborts the process.
TEST (ThreadPoolManagerThreadsChild, OwnerGoesWhileItsPoolThreadsCannotRun)
{
    if (! pellix::test::isChildTestProcess (heldPoolThreadsChildFlag))
        GTEST_SKIP() << "runs only as the child of ThreadPoolManagerThreads.PoolThreadsThatCannotRunWhenTheirOwnerGoesAreNotKilled";

    CoreServicesHarness harness;
    auto owner = std::make_unique<ZRTThreadPoolManager> (&harness);

    // Jobs at once on two pools, so that each has threads; then they go idle.
    std::vector<std::shared_ptr<GateJob>> jobs;

    for (auto type : { ZRTThreadPoolType::PrimaryAction, ZRTThreadPoolType::BackgroundDownload })
    {
        for (int i = 0; i < 2; ++i)
        {
            jobs.push_back (std::make_shared<GateJob> (type));
            owner->processJob (jobs.back());
        }
    }

    ASSERT_TRUE (pumpMessagesUntil ([&] { return std::all_of (jobs.begin(), jobs.end(), [] (auto& j) { return j->started.load(); }); }));

    for (auto& job : jobs)
        job->released = true;

    // Not pumping messages: the pools stay as they are, whatever the reaper would do. Each thread
    // is held once it waits for work: caught on its way there, it could hold its pool's lock.
    for (int i = 0; i < 30000 && ! std::all_of (jobs.begin(), jobs.end(), [] (auto& j) { return j->finished.load(); }); ++i)
        juce::Thread::sleep (1);

    ASSERT_TRUE (pellix::test::waitUntilAllWaitOnACondition ("Pool"));

    // Every pool thread is held past both the framework's 500 ms and our own wait.
    pellix::test::HeldThreads held ("Pool");
    ASSERT_GE (held.count(), 2);
    ASSERT_EQ (held.count(), held.sent());

    // Held until the owner has gone: an owner that waited for them would wait until the bound,
    // far past its own wait and the framework's.
    StepDone ownerGone;
    std::atomic<bool> released { false };
    std::thread releaser ([&held, &ownerGone, &released]
    {
        ownerGone.waitAtMost (std::chrono::seconds (60));
        released = true;
        held.release();
    });

    owner.reset();
    const bool heldWhenOwnerWent = ! released.load();
    ownerGone.tell();
    releaser.join();

    EXPECT_TRUE (heldWhenOwnerWent) << "the owner waited for pool threads that could not run";

    // Released, the threads leave on their own.
    EXPECT_TRUE (pumpMessagesUntil ([] { return pellix::test::threadsNamed ("Pool").empty(); }, 30000));
}

TEST (ThreadPoolManagerThreads, PoolThreadsThatCannotRunWhenTheirOwnerGoesAreNotKilled)
{
    const auto child = pellix::test::runChildTests ("ThreadPoolManagerThreadsChild.OwnerGoesWhileItsPoolThreadsCannotRun",
                                                    heldPoolThreadsChildFlag);
    EXPECT_TRUE (child.passed()) << child.output;
    EXPECT_FALSE (child.output.contains ("killing thread by force")) << child.output;
}

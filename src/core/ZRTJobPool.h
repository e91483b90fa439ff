#pragma once

#include "core/ZRTJoinableThread.h"
#include "core/ZRTThreadPoolJobBase.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

/** Runs jobs in queue order on up to `maxThreads` threads named "Pool". Threads start when a job
    finds none idle and leave after a while without work. No thread is ever killed: each is
    joined, by the pool, or, when the pool closes while a job will not stop, by
    ZRTLingeringThreads once the job has ended. The pool's queue and the jobs are shared with the
    threads, so a thread that outlives the pool object touches nothing freed. */
class ZRTJobPool
{
public:
    using Clock = std::chrono::steady_clock;

    /** How long a thread waits for work before it leaves, unless the pool is told otherwise. */
    static constexpr std::chrono::milliseconds defaultIdleThreadLifetime { 5000 };

    explicit ZRTJobPool (int maxThreads, std::chrono::milliseconds idleThreadLifetime = defaultIdleThreadLifetime);

    /** Closes the pool without waiting (see close). */
    ~ZRTJobPool();

    /** Queues the job and starts a thread when none is free and the pool has room; a job already
        queued or running is not queued again. False once the pool is closed. Any thread;
        allocates; takes the pool's lock. */
    bool addJob (std::shared_ptr<ZRTThreadPoolJobBase> job);

    /** Whether the job is queued or running here. Any thread. */
    bool contains (const ZRTThreadPoolJobBase* job) const;

    /** Jobs queued or running. Any thread. */
    int getNumJobs() const;

    /** Threads running (idle ones included), after joining those that left. Any thread; never
        waits for a thread. */
    int getNumThreads();

    /** Takes the selected queued jobs out, asks the selected running ones to stop and waits for
        them up to `timeoutMs` (negative: without limit). True when none of them runs any more.
        Any thread but a pool thread; blocks. */
    bool removeJobs (const std::function<bool (const ZRTThreadPoolJobBase&)>& isSelected, int timeoutMs);

    /** Starts ending the pool without waiting: takes the queued jobs out, asks the running ones
        to stop, and refuses new ones. Idempotent. Any thread. */
    void requestClose();

    /** Ends the pool: takes the queued jobs out, asks the running ones to stop and waits until
        `deadline` for them and for every thread, joining each. The threads still running then
        go, with their jobs, to ZRTLingeringThreads, and one line per job is logged. Returns the
        jobs left running. Idempotent. Any thread but a pool thread; blocks until the deadline
        at most. */
    std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> close (Clock::time_point deadline);

    ZRTJobPool (const ZRTJobPool&) = delete;
    ZRTJobPool& operator= (const ZRTJobPool&) = delete;

private:
    /** What the threads share with the pool; each thread holds it. */
    struct Queue
    {
        std::mutex lock;
        std::condition_variable workArrived;
        std::condition_variable jobEnded;
        std::deque<std::shared_ptr<ZRTThreadPoolJobBase>> waiting;
        std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> running;
        std::vector<int> leftIds; // threads that left idle and await their join
        std::chrono::milliseconds idleThreadLifetime;
        int idleThreads = 0;
        int startingThreads = 0;
        bool closing = false;
    };

    struct Worker
    {
        int id;
        std::unique_ptr<ZRTJoinableThread> thread;
    };

    static void _runThread (const std::shared_ptr<Queue>& queue, int id);
    static ZRTThreadPoolJobBase::JobStatus _runGuarded (ZRTThreadPoolJobBase& job);

    /** Joins the threads that left idle, if they have ended. Under the queue's lock. */
    void _joinLeftThreadsLocked();
    bool _containsLocked (const ZRTThreadPoolJobBase* job) const;

    const int mMaxThreads;
    const std::shared_ptr<Queue> mQueue;
    std::vector<Worker> mWorkers; // under mQueue->lock
    int mNextWorkerId = 0;
};

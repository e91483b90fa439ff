/*
 * Runs queued jobs on worker threads that start when needed and leave when idle. addJob queues a
 * job under the shared Queue's lock and starts a ZRTJoinableThread when waiting jobs outnumber
 * idle and starting threads. Each thread, in _runThread, takes the front waiting job, lists it as
 * running while running it without the lock, and queues it again when it asks to run once more.
 * Threads that time out idle record their id in leftIds, and the pool joins them at a later addJob
 * or getNumThreads. close stops everything, joins each thread until a deadline and hands the rest
 * to ZRTLingeringThreads.
 */
#include "core/ZRTJobPool.h"

#include "core/ZRTLingeringThreads.h"
#include "core/ZRTLogger.h"

#include <algorithm>
#include <cxxabi.h>

ZRTJobPool::ZRTJobPool (int maxThreads, std::chrono::milliseconds idleThreadLifetime)
    : mMaxThreads (juce::jmax (1, maxThreads)), mQueue (std::make_shared<Queue>())
{
    mQueue->idleThreadLifetime = idleThreadLifetime;
}

ZRTJobPool::~ZRTJobPool()
{
    // A deadline of now makes each join a single check without waiting, so the destructor never
    // blocks on a busy thread; unfinished threads go to ZRTLingeringThreads.
    close (Clock::now());
}

bool ZRTJobPool::addJob (std::shared_ptr<ZRTThreadPoolJobBase> job)
{
    if (job == nullptr)
        return false;

    const std::lock_guard<std::mutex> lock (mQueue->lock);

    if (mQueue->closing)
        return false;

    // A duplicate still counts as accepted, since the job is already queued or running; it is
    // never held twice.
    if (_containsLocked (job.get()))
        return true;

    mQueue->waiting.push_back (std::move (job));
    _joinLeftThreadsLocked();

    // Example: with 2 idle, 0 starting and 3 waiting (this job included), 3 > 2, so a thread
    // starts if fewer than mMaxThreads live. With 1 waiting and 1 idle, none starts. Threads that
    // left but are not yet joined take no work, so they are not counted as live.
    const auto free = mQueue->idleThreads + mQueue->startingThreads;
    const auto live = static_cast<int> (mWorkers.size() - mQueue->leftIds.size());

    if (static_cast<int> (mQueue->waiting.size()) > free && live < mMaxThreads)
    {
        const int id = mNextWorkerId++;
        auto thread = std::make_unique<ZRTJoinableThread> ("Pool", [queue = mQueue, id] { _runThread (queue, id); });

        // A refused thread leaves the job to the threads already there (the refusal is logged).
        if (thread->isStarted())
        {
            // The new thread counts as free until it takes the lock in _runThread, so a burst of
            // addJob calls before it runs does not start one thread per job.
            ++mQueue->startingThreads;
            mWorkers.push_back ({ id, std::move (thread) });
        }
    }

    // Notified even when a thread was just started, since an idle thread may take the job first.
    mQueue->workArrived.notify_one();
    return true;
}

bool ZRTJobPool::contains (const ZRTThreadPoolJobBase* job) const
{
    const std::lock_guard<std::mutex> lock (mQueue->lock);
    return _containsLocked (job);
}

bool ZRTJobPool::_containsLocked (const ZRTThreadPoolJobBase* job) const
{
    // Jobs match by object identity, not by equality.
    const auto isJob = [job] (const auto& held) { return held.get() == job; };
    return std::any_of (mQueue->waiting.begin(), mQueue->waiting.end(), isJob)
           || std::any_of (mQueue->running.begin(), mQueue->running.end(), isJob);
}

int ZRTJobPool::getNumJobs() const
{
    const std::lock_guard<std::mutex> lock (mQueue->lock);
    return static_cast<int> (mQueue->waiting.size() + mQueue->running.size());
}

int ZRTJobPool::getNumThreads()
{
    const std::lock_guard<std::mutex> lock (mQueue->lock);
    _joinLeftThreadsLocked();
    return static_cast<int> (mWorkers.size());
}

bool ZRTJobPool::removeJobs (const std::function<bool (const ZRTThreadPoolJobBase&)>& isSelected, int timeoutMs)
{
    // Both vectors outlive the locked block, so the destructors of the removed jobs run without
    // the lock.
    std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> taken; // let go of outside the lock
    std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> awaited;
    bool noneRunning = true;

    {
        std::unique_lock<std::mutex> lock (mQueue->lock);
        auto& waiting = mQueue->waiting;

        for (auto it = waiting.begin(); it != waiting.end();)
        {
            if (isSelected (**it))
            {
                taken.push_back (std::move (*it));
                it = waiting.erase (it);
            }
            else
            {
                ++it;
            }
        }

        for (const auto& job : mQueue->running)
        {
            if (isSelected (*job))
            {
                // Running jobs are only asked to stop; one that ignores the request keeps running,
                // and the wait below may time out.
                job->signalJobShouldExit();
                awaited.push_back (job);
            }
        }

        // A signalled job leaves running for good: _runThread does not queue it again once
        // shouldExit() is true.
        const auto allEnded = [this, &awaited]
        {
            return std::none_of (awaited.begin(), awaited.end(), [this] (const auto& job)
                                 { return std::find (mQueue->running.begin(), mQueue->running.end(), job) != mQueue->running.end(); });
        };

        if (timeoutMs < 0)
            mQueue->jobEnded.wait (lock, allEnded);
        else
            mQueue->jobEnded.wait_for (lock, std::chrono::milliseconds (timeoutMs), allEnded);

        // Evaluated again under the lock, so the result is true exactly when none of the awaited
        // jobs still runs.
        noneRunning = allEnded();
    }

    return noneRunning;
}

void ZRTJobPool::requestClose()
{
    std::deque<std::shared_ptr<ZRTThreadPoolJobBase>> dropped; // let go of outside the lock

    {
        const std::lock_guard<std::mutex> lock (mQueue->lock);

        if (mQueue->closing)
            return;

        mQueue->closing = true;
        dropped.swap (mQueue->waiting);

        for (const auto& job : mQueue->running)
            job->signalJobShouldExit();

        // Wakes every idle thread, so each sees closing and returns instead of waiting out its
        // idle lifetime.
        mQueue->workArrived.notify_all();
    }
}

std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> ZRTJobPool::close (Clock::time_point deadline)
{
    requestClose();

    std::vector<Worker> workers;

    {
        const std::lock_guard<std::mutex> lock (mQueue->lock);
        // The workers are joined outside the lock: a thread needs the lock to finish its loop, so
        // joining while holding it would deadlock.
        workers.swap (mWorkers);
        mQueue->leftIds.clear();
    }

    std::vector<std::unique_ptr<ZRTJoinableThread>> lingering;

    // All joins share one deadline, so the whole close waits until the deadline at most, not once
    // per thread.
    for (auto& worker : workers)
        if (! worker.thread->joinUntil (deadline))
            lingering.push_back (std::move (worker.thread));

    if (lingering.empty())
        return {};

    std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> stillRunning;

    {
        const std::lock_guard<std::mutex> lock (mQueue->lock);
        stillRunning = mQueue->running;
    }

    for (const auto& job : stillRunning)
        ZRTLogger::writeToLogStatic ("Job \"" + job->getJobName() + "\" did not stop in time; it is left to finish on its own",
                                     ZRTLogLevel::Warn);

    // Lingering threads still hold the shared Queue, so it stays alive after the pool is gone.
    ZRTLingeringThreads::adopt (std::move (lingering));
    return stillRunning;
}

void ZRTJobPool::_joinLeftThreadsLocked()
{
    auto& left = mQueue->leftIds;

    for (auto id = left.begin(); id != left.end();)
    {
        auto worker = std::find_if (mWorkers.begin(), mWorkers.end(), [id] (const Worker& w) { return w.id == *id; });

        // An id whose worker is no longer listed is dropped.
        if (worker == mWorkers.end())
        {
            id = left.erase (id);
        }
        else if (worker->thread->tryJoin())
        {
            mWorkers.erase (worker);
            id = left.erase (id);
        }
        else
        {
            ++id;
        }
    }
}

ZRTThreadPoolJobBase::JobStatus ZRTJobPool::_runGuarded (ZRTThreadPoolJobBase& job)
{
    try
    {
        return job.runOnThisThread();
    }
    catch (const abi::__forced_unwind&)
    {
        // glibc unwinds a thread that is cancelled or exits with this exception; it must be
        // rethrown, because swallowing it terminates the process.
        throw; // a thread being unwound must be let go
    }
    catch (const std::exception& e)
    {
        ZRTLogger::writeToLogStatic ("Job \"" + job.getJobName() + "\" ended with an exception: " + juce::String (e.what()),
                                     ZRTLogLevel::Error);
    }
    catch (...)
    {
        ZRTLogger::writeToLogStatic ("Job \"" + job.getJobName() + "\" ended with an exception", ZRTLogLevel::Error);
    }

    // A job that threw counts as finished, so it is never queued again.
    return ZRTThreadPoolJobBase::jobHasFinished;
}

void ZRTJobPool::_runThread (const std::shared_ptr<Queue>& queue, int id)
{
    std::unique_lock<std::mutex> lock (queue->lock);
    // From here the thread counts as idle or busy instead of starting.
    --queue->startingThreads;

    for (;;)
    {
        ++queue->idleThreads;
        // hasWork is false only when the idle lifetime passes with no close and nothing queued.
        const bool hasWork = queue->workArrived.wait_for (lock, queue->idleThreadLifetime,
                                                          [&queue] { return queue->closing || ! queue->waiting.empty(); });
        --queue->idleThreads;

        if (queue->closing)
            return;

        if (! hasWork)
        {
            // The pool joins it at its next job, or when it closes.
            queue->leftIds.push_back (id);
            return;
        }

        auto job = std::move (queue->waiting.front());
        queue->waiting.pop_front();
        // The job stays in running while it runs, so contains, getNumJobs and removeJobs still see
        // it.
        queue->running.push_back (job);
        lock.unlock();

        const auto status = _runGuarded (*job);

        lock.lock();
        queue->running.erase (std::find (queue->running.begin(), queue->running.end(), job));

        // The job goes to the back, so the other waiting jobs run before it runs again.
        if (status == ZRTThreadPoolJobBase::jobNeedsRunningAgain && ! queue->closing && ! job->shouldExit())
            queue->waiting.push_back (job);

        // Every waiter wakes, because each removeJobs call checks only its own jobs.
        queue->jobEnded.notify_all();

        // The job may go with this reference; its destructor runs without the lock.
        lock.unlock();
        job.reset();
        lock.lock();
    }
}

#pragma once

#include "core/ZRTThreadPoolJobBase.h"

#include <memory>
#include <utility>
#include <vector>

/** Runs background jobs in pools chosen by their pool type and announces their start and end on
    the message bus. All operations may be called from any thread. */
class ZRTThreadPoolManagerInterface
{
public:
    virtual ~ZRTThreadPoolManagerInterface() = default;

    /** Queues the job; `startMessage` is posted now and `finishMessage` once the job has left its
        pool (each only when not empty). */
    virtual void processJob (std::shared_ptr<ZRTThreadPoolJobBase> job,
                             juce::String startMessage = {},
                             juce::String finishMessage = {}) = 0;

    /** Removes every job from every pool, asking running ones to exit and waiting for them, and
        forgets all recorded jobs (their finish messages are not posted). Blocks the caller for a
        bounded time: a job that will not stop by then is left to finish on its own, and from
        then on no longer reaches the instance. */
    virtual void stopAllJobs() = 0;

    /** True while the job is queued or running in one of the pools. */
    virtual bool containsJob (std::shared_ptr<ZRTThreadPoolJobBase> job) = 0;

    /** Removes the listed jobs from the pool of `type`, interrupting running ones and waiting up
        to `timeoutMs` (negative: without limit). The reaper posts their finish messages. */
    virtual void removeJobs (ZRTThreadPoolType type,
                             const std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>& jobs,
                             int timeoutMs) = 0;

    /** True when a recorded job of dynamic type T (or derived from it) is running right now;
        queued jobs that have not started do not count. */
    template <typename T>
    bool anyActiveJobsMatchingType()
    {
        const juce::ScopedLock sl (mJobsLock);

        for (const auto& entry : mJobs)
            if (auto* typed = dynamic_cast<T*> (entry.first.get()))
                if (typed->isRunning())
                    return true;

        return false;
    }

protected:
    juce::Array<std::pair<std::shared_ptr<ZRTThreadPoolJobBase>, juce::String>> mJobs;
    juce::CriticalSection mJobsLock;
};

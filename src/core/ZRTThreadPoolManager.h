#pragma once

#include "core/ZRTJobPool.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_events/juce_events.h>

#include <array>

/** The thread-pool manager of one processor instance: a pool per type, created on first use and
    kept until `stopAllJobs`; its threads start on demand and leave when idle. The reaper (a
    100 ms message-thread timer) posts the finish messages of the jobs that left their pools.

    No thread is ever killed. Stopping waits a bounded time for the running jobs; a job that will
    not stop is left to finish on its own: its pool's threads and everything they use outlive the
    manager (ZRTLingeringThreads joins them), and the job is told that its instance let go of it,
    so it never touches the instance again. */
class ZRTThreadPoolManager final : public ZRTThreadPoolManagerInterface,
                                   public ZRTProcessorAccess,
                                   private juce::Timer
{
public:
    explicit ZRTThreadPoolManager (ZRTProcessorInterface* processorInterface);
    ~ZRTThreadPoolManager() override;

    void processJob (std::shared_ptr<ZRTThreadPoolJobBase> job, juce::String startMessage = {},
                     juce::String finishMessage = {}) override;
    void stopAllJobs() override;
    bool containsJob (std::shared_ptr<ZRTThreadPoolJobBase> job) override;
    void removeJobs (ZRTThreadPoolType type, const std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>& jobs,
                     int timeoutMs) override;

    /** Threads a new pool of `type` gets on a machine with `numCpus` logical CPUs. */
    static int getThreadCountForPool (ZRTThreadPoolType type, int numCpus) noexcept;

    /** Whether the pool of `type` exists right now (for tests and diagnostics). */
    bool hasPool (ZRTThreadPoolType type) const;
    /** Threads of the pool of `type` that have not left; 0 without the pool. */
    int getNumPoolThreads (ZRTThreadPoolType type) const;
    int getNumRecordedJobs() const;
    bool isReaperRunning() const;

    /** How long `stopAllJobs` waits, for all pools together, before it leaves the jobs that will
        not stop to finish on their own. Well inside what an unload may take. */
    static constexpr int stopTimeoutMs = 3000;

private:
    void timerCallback() override;
    void _startReaperIfNeeded();

    bool _isInAnyPool (const ZRTThreadPoolJobBase* job) const;

    // All guarded by mJobsLock. Shared, so that `removeJobs` can wait on a pool outside the lock
    // while `stopAllJobs` closes it.
    std::array<std::shared_ptr<ZRTJobPool>, numThreadPoolTypes> mPools;
    bool mReaperRunning = false;

    JUCE_DECLARE_NON_COPYABLE (ZRTThreadPoolManager)
};

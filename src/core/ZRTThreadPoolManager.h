#pragma once

#include "core/ZRTThreadPoolManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_events/juce_events.h>

#include <array>

/** The thread-pool manager of one processor instance: a pool per type, created on first use and
    deleted by the reaper (a 100 ms message-thread timer) once idle. */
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
    int getNumRecordedJobs() const;
    bool isReaperRunning() const;

    /** How long `stopAllJobs` waits for the running jobs of each pool. */
    static constexpr int stopTimeoutMs = 5500;

private:
    void timerCallback() override;
    void _startReaperIfNeeded();

    bool _isInAnyPool (const ZRTThreadPoolJobBase* job) const;

    // All guarded by mJobsLock.
    std::array<std::unique_ptr<juce::ThreadPool>, numThreadPoolTypes> mPools;
    std::array<int, numThreadPoolTypes> mPoolUsers {}; // callers waiting on a pool outside the lock
    // Pools whose jobs would not stop in time, and those jobs: kept alive until the pool has
    // let go of them, because a pool holds plain pointers.
    std::vector<std::unique_ptr<juce::ThreadPool>> mAbandonedPools;
    juce::Array<std::shared_ptr<ZRTThreadPoolJobBase>> mAbandonedJobs;
    bool mReaperRunning = false;

    JUCE_DECLARE_NON_COPYABLE (ZRTThreadPoolManager)
};

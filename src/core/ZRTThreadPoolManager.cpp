#include "core/ZRTThreadPoolManager.h"

#include "core/ZRTLingeringThreads.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorInterface.h"

namespace
{
constexpr int reaperIntervalMs = 100;

size_t slotOf (ZRTThreadPoolType type) noexcept
{
    return static_cast<size_t> (juce::jlimit (0, numThreadPoolTypes - 1, static_cast<int> (type)));
}
} // namespace

ZRTThreadPoolManager::ZRTThreadPoolManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTThreadPoolManager::~ZRTThreadPoolManager()
{
    // Also closes pools that jobs queued after an earlier stop.
    stopAllJobs();
    stopTimer();

    const juce::ScopedLock sl (mJobsLock);
    mReaperRunning = false;
    mJobs.clear();
}

int ZRTThreadPoolManager::getThreadCountForPool (ZRTThreadPoolType type, int numCpus) noexcept
{
    const int minimum = type == ZRTThreadPoolType::PrimaryAction ? 4 : 1;
    return juce::jmax (juce::jmin (numCpus, 8), minimum);
}

void ZRTThreadPoolManager::processJob (std::shared_ptr<ZRTThreadPoolJobBase> job, juce::String startMessage,
                                       juce::String finishMessage)
{
    if (job == nullptr)
        return;

    const juce::ScopedLock sl (mJobsLock);

    mJobs.add ({ job, finishMessage });

    if (startMessage.isNotEmpty() && mProcessorInterface != nullptr)
        if (auto* bus = mProcessorInterface->getMessageManagerInterface())
            bus->postMessage (startMessage, {}, {}, {}, {});

    auto& pool = mPools[slotOf (job->getPoolType())];

    if (pool == nullptr)
        pool = std::make_shared<ZRTJobPool> (getThreadCountForPool (job->getPoolType(), juce::SystemStats::getNumCpus()));

    if (! _isInAnyPool (job.get()))
        pool->addJob (job);

    _startReaperIfNeeded();
}

void ZRTThreadPoolManager::_startReaperIfNeeded()
{
    // Started only when stopped: restarting the countdown for every new job would postpone
    // reaping for as long as jobs keep arriving.
    if (! mReaperRunning)
    {
        mReaperRunning = true;
        startTimer (reaperIntervalMs);
    }
}

bool ZRTThreadPoolManager::containsJob (std::shared_ptr<ZRTThreadPoolJobBase> job)
{
    if (job == nullptr)
        return false;

    const juce::ScopedLock sl (mJobsLock);
    return _isInAnyPool (job.get());
}

void ZRTThreadPoolManager::removeJobs (ZRTThreadPoolType type, const std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>& jobs,
                                       int timeoutMs)
{
    std::shared_ptr<ZRTJobPool> pool;

    {
        const juce::ScopedLock sl (mJobsLock);
        pool = mPools[slotOf (type)];
    }

    if (pool == nullptr)
        return;

    // Waits outside the lock: a running job may queue another one meanwhile.
    pool->removeJobs ([&jobs] (const ZRTThreadPoolJobBase& candidate)
                      {
                          for (const auto& job : jobs)
                              if (job.get() == &candidate)
                                  return true;

                          return false;
                      },
                      timeoutMs);
}

void ZRTThreadPoolManager::stopAllJobs()
{
    // Pools are stopped in rounds: a running job may queue another job while we wait, which then
    // lands in a fresh pool that the next round stops. Once the jobs of a round have ended no
    // new ones appear, so a few rounds suffice. All rounds share one deadline.
    constexpr int maxRounds = 4;
    const auto deadline = ZRTJobPool::Clock::now() + std::chrono::milliseconds (stopTimeoutMs);
    std::vector<std::shared_ptr<ZRTThreadPoolJobBase>> leftRunning;

    for (int round = 0; round < maxRounds; ++round)
    {
        std::array<std::shared_ptr<ZRTJobPool>, numThreadPoolTypes> taken;
        bool anyPool = false;

        {
            const juce::ScopedLock sl (mJobsLock);

            for (size_t i = 0; i < taken.size(); ++i)
            {
                anyPool = anyPool || mPools[i] != nullptr;
                taken[i] = std::move (mPools[i]);
            }
        }

        if (! anyPool)
            break;

        // Every pool is told first, so that their jobs stop side by side.
        for (auto& pool : taken)
            if (pool != nullptr)
                pool->requestClose();

        for (auto& pool : taken)
            if (pool != nullptr)
                for (auto& job : pool->close (deadline))
                    leftRunning.push_back (std::move (job));
    }

    // The jobs that would not stop run on without this instance: once each is outside its use of
    // the instance, it is told that the instance let go of it. A job that stops the pools itself
    // holds its own use; it returns to code that still has the instance.
    for (const auto& job : leftRunning)
        if (job.get() != ZRTThreadPoolJobBase::getCurrentJob())
            job->letGoOfInstance();

    juce::Array<std::pair<std::shared_ptr<ZRTThreadPoolJobBase>, juce::String>> released;

    {
        const juce::ScopedLock sl (mJobsLock);
        released.swapWith (mJobs);
    }

    // Jobs may go here; their destructors run without the lock.
    released.clear();
    leftRunning.clear();
    ZRTLingeringThreads::joinEnded();
}

bool ZRTThreadPoolManager::_isInAnyPool (const ZRTThreadPoolJobBase* job) const
{
    for (const auto& pool : mPools)
        if (pool != nullptr && pool->contains (job))
            return true;

    return false;
}

void ZRTThreadPoolManager::timerCallback()
{
    const juce::ScopedLock sl (mJobsLock);

    for (int i = mJobs.size(); --i >= 0;)
    {
        const auto entry = mJobs[i];

        if (_isInAnyPool (entry.first.get()))
            continue;

        mJobs.remove (i);

        if (entry.second.isNotEmpty() && mProcessorInterface != nullptr)
            if (auto* bus = mProcessorInterface->getMessageManagerInterface())
                bus->postMessage (entry.second, {}, {}, {}, {});
    }

    if (mJobs.isEmpty())
    {
        mReaperRunning = false;
        stopTimer();
    }
}

bool ZRTThreadPoolManager::hasPool (ZRTThreadPoolType type) const
{
    const juce::ScopedLock sl (mJobsLock);
    return mPools[slotOf (type)] != nullptr;
}

int ZRTThreadPoolManager::getNumPoolThreads (ZRTThreadPoolType type) const
{
    const juce::ScopedLock sl (mJobsLock);
    const auto& pool = mPools[slotOf (type)];
    return pool != nullptr ? pool->getNumThreads() : 0;
}

int ZRTThreadPoolManager::getNumRecordedJobs() const
{
    const juce::ScopedLock sl (mJobsLock);
    return mJobs.size();
}

bool ZRTThreadPoolManager::isReaperRunning() const
{
    const juce::ScopedLock sl (mJobsLock);
    return mReaperRunning;
}

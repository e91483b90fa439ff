#include "core/ZRTThreadPoolManager.h"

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
    stopAllJobs();

    for (int i = numThreadPoolTypes; --i >= 0;)
    {
        std::unique_ptr<juce::ThreadPool> pool;

        {
            const juce::ScopedLock sl (mJobsLock);
            pool = std::move (mPools[static_cast<size_t> (i)]);
        }

        pool.reset();
    }

    std::vector<std::unique_ptr<juce::ThreadPool>> abandoned;

    {
        const juce::ScopedLock sl (mJobsLock);
        abandoned.swap (mAbandonedPools);
    }

    abandoned.clear(); // waits for (or, past the framework's limit, stops) their threads

    stopTimer();

    const juce::ScopedLock sl (mJobsLock);
    mReaperRunning = false;
    mJobs.clear();
    mAbandonedJobs.clear();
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
        pool = std::make_unique<juce::ThreadPool> (getThreadCountForPool (job->getPoolType(), juce::SystemStats::getNumCpus()));

    if (! _isInAnyPool (job.get()))
        pool->addJob (job.get(), false);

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
    const auto slot = slotOf (type);
    juce::ThreadPool* pool = nullptr;

    {
        const juce::ScopedLock sl (mJobsLock);
        pool = mPools[slot].get();

        if (pool == nullptr)
            return;

        // Waiting happens outside the lock (a running job may queue another one meanwhile);
        // the reaper leaves a pool alone while someone uses it.
        ++mPoolUsers[slot];
    }

    struct Selector final : public juce::ThreadPool::JobSelector
    {
        explicit Selector (const std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>& j) : list (j) {}

        bool isJobSuitable (juce::ThreadPoolJob* candidate) override
        {
            auto* typed = dynamic_cast<ZRTThreadPoolJobBase*> (candidate);

            if (typed == nullptr)
                return false;

            for (const auto& job : list)
                if (job.get() == typed)
                    return true;

            return false;
        }

        const std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>& list;
    } jobSelector (jobs);

    pool->removeAllJobs (true, timeoutMs, &jobSelector);

    const juce::ScopedLock sl (mJobsLock);
    --mPoolUsers[slot];
}

void ZRTThreadPoolManager::stopAllJobs()
{
    // Pools are stopped in rounds: a running job may queue another job while we wait, which then
    // lands in a fresh pool that the next round stops. Once the jobs of a round have ended no
    // new ones appear, so a few rounds suffice.
    constexpr int maxRounds = 4;
    std::vector<std::unique_ptr<juce::ThreadPool>> stopped;

    for (int round = 0; round < maxRounds; ++round)
    {
        std::array<std::unique_ptr<juce::ThreadPool>, numThreadPoolTypes> taken;
        std::array<juce::ThreadPool*, numThreadPoolTypes> inUse {};
        bool anyPool = false;

        {
            // Take the pools out so that neither the reaper nor `removeJobs` touches them while
            // we wait. A pool that `removeJobs` is waiting on stays where it is (its caller holds
            // it) and is stopped in place, kept from the reaper by counting us as a user.
            const juce::ScopedLock sl (mJobsLock);

            for (size_t i = 0; i < taken.size(); ++i)
            {
                if (mPools[i] == nullptr)
                    continue;

                anyPool = true;

                if (mPoolUsers[i] == 0)
                {
                    taken[i] = std::move (mPools[i]);
                }
                else
                {
                    inUse[i] = mPools[i].get();
                    ++mPoolUsers[i];
                }
            }
        }

        if (! anyPool)
            break;

        for (auto& pool : taken)
            if (pool != nullptr)
                pool->removeAllJobs (true, stopTimeoutMs);

        for (size_t i = 0; i < inUse.size(); ++i)
        {
            if (inUse[i] == nullptr)
                continue;

            inUse[i]->removeAllJobs (true, stopTimeoutMs);

            const juce::ScopedLock sl (mJobsLock);
            --mPoolUsers[i];
        }

        for (auto& pool : taken)
            if (pool != nullptr)
                stopped.push_back (std::move (pool));
    }

    juce::Array<std::pair<std::shared_ptr<ZRTThreadPoolJobBase>, juce::String>> released;

    {
        const juce::ScopedLock sl (mJobsLock);
        released.swapWith (mJobs);

        // Jobs that would not stop in time stay alive, with their pool, until they end: a pool
        // holds plain pointers.
        for (auto& pool : stopped)
            if (pool->getNumJobs() > 0)
                mAbandonedPools.push_back (std::move (pool));

        for (const auto& entry : released)
            if (_isInAnyPool (entry.first.get()))
                mAbandonedJobs.addIfNotAlreadyThere (entry.first);

        if (! mAbandonedPools.empty() || ! mAbandonedJobs.isEmpty())
            _startReaperIfNeeded();
    }

    // Idle pools go now; their threads stop here.
    stopped.clear();
    released.clear();
}

bool ZRTThreadPoolManager::_isInAnyPool (const ZRTThreadPoolJobBase* job) const
{
    auto* framework = const_cast<ZRTThreadPoolJobBase*> (job);

    for (const auto& pool : mPools)
        if (pool != nullptr && pool->contains (framework))
            return true;

    for (const auto& pool : mAbandonedPools)
        if (pool->contains (framework))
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

    bool anyPoolBusy = false;

    for (size_t i = 0; i < mPools.size(); ++i)
    {
        auto& pool = mPools[i];

        if (pool == nullptr)
            continue;

        if (pool->getNumJobs() > 0 || mPoolUsers[i] > 0)
        {
            anyPoolBusy = true;
            continue;
        }

        pool.reset();
    }

    for (auto it = mAbandonedPools.begin(); it != mAbandonedPools.end();)
    {
        if ((*it)->getNumJobs() == 0)
            it = mAbandonedPools.erase (it);
        else
            ++it;
    }

    for (int j = mAbandonedJobs.size(); --j >= 0;)
        if (! _isInAnyPool (mAbandonedJobs.getReference (j).get()))
            mAbandonedJobs.remove (j);

    if (mJobs.isEmpty() && ! anyPoolBusy && mAbandonedPools.empty() && mAbandonedJobs.isEmpty())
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

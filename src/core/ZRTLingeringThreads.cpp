#include "core/ZRTLingeringThreads.h"

#include <algorithm>
#include <atomic>

namespace
{
// Set once the registry exists; asking before that must not make it.
std::atomic<bool> registryMade { false };
} // namespace

ZRTLingeringThreads& ZRTLingeringThreads::get()
{
    static ZRTLingeringThreads registry;
    registryMade = true;
    return registry;
}

ZRTLingeringThreads::~ZRTLingeringThreads()
{
    std::vector<std::unique_ptr<ZRTJoinableThread>> threads;

    {
        const std::lock_guard<std::mutex> lock (mLock);
        threads.swap (mThreads);
    }

    // Each destructor joins without limit: the library's code must outlast its threads.
    threads.clear();
}

void ZRTLingeringThreads::adopt (std::vector<std::unique_ptr<ZRTJoinableThread>> threads)
{
    auto& registry = get();
    const std::lock_guard<std::mutex> lock (registry.mLock);

    for (auto& thread : threads)
        if (thread != nullptr && ! thread->isJoined())
            registry.mThreads.push_back (std::move (thread));

    registry._joinEndedLocked();
}

void ZRTLingeringThreads::joinEnded()
{
    if (! registryMade.load())
        return;

    auto& registry = get();
    const std::lock_guard<std::mutex> lock (registry.mLock);
    registry._joinEndedLocked();
}

int ZRTLingeringThreads::getNumHeld()
{
    if (! registryMade.load())
        return 0;

    auto& registry = get();
    const std::lock_guard<std::mutex> lock (registry.mLock);
    return static_cast<int> (registry.mThreads.size());
}

void ZRTLingeringThreads::_joinEndedLocked()
{
    mThreads.erase (std::remove_if (mThreads.begin(), mThreads.end(), [] (const auto& thread) { return thread->tryJoin(); }),
                    mThreads.end());
}

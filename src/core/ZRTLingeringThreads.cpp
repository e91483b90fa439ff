#include "core/ZRTLingeringThreads.h"

#include <algorithm>
#include <atomic>

#include <dlfcn.h>

namespace
{
// Set once the registry exists; asking before that must not make it.
std::atomic<bool> registryMade { false };

/** Keeps the library that holds this code mapped until the process ends. A host's dlclose of
    the plug-in would otherwise run the registry's destructor, which must wait for every thread
    still running our code, however long a loaded machine keeps it from the processor. GCC
    builds are never unmapped anyway (their unique symbols pin them); this makes every build
    behave so once a thread lingers. In the executable itself it changes nothing. */
void keepOurCodeMapped()
{
    static std::once_flag pinned;

    std::call_once (pinned, []
    {
        Dl_info info {};

        if (dladdr (reinterpret_cast<const void*> (&keepOurCodeMapped), &info) != 0 && info.dli_fname != nullptr)
            if (auto* handle = dlopen (info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE))
                dlclose (handle); // drops the reference taken here; the flag stays
    });
}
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
    bool anyLingers = false;

    {
        const std::lock_guard<std::mutex> lock (registry.mLock);

        for (auto& thread : threads)
            if (thread != nullptr && ! thread->isJoined())
                registry.mThreads.push_back (std::move (thread));

        registry._joinEndedLocked();
        anyLingers = ! registry.mThreads.empty();
    }

    // Outside the lock: the loader's own lock is held while an unload runs our destructor.
    if (anyLingers)
        keepOurCodeMapped();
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

#include "core/ZRTLingeringThreads.h"

#include "core/ZRTLogger.h"

#include <algorithm>
#include <atomic>

#include <dlfcn.h>
#include <link.h>

namespace
{
// Set once the registry exists; asking before that must not make it.
std::atomic<bool> registryMade { false };

/** Keeps the library that holds this code mapped until the process ends. A host's dlclose of
    the plug-in would otherwise run the registry's destructor, which must wait for every thread
    still running our code, however long a loaded machine keeps it from the processor. GCC
    builds are never unmapped anyway (their unique symbols pin them); this makes every build
    behave so once a thread lingers. In the executable itself there is nothing to keep. When the
    library cannot be kept, one log line says so: an unload may then wait for the thread. */
void keepOurCodeMapped()
{
    static std::once_flag pinned;

    std::call_once (pinned, []
    {
        Dl_info info {};
        link_map* ourObject = nullptr;

        if (dladdr1 (reinterpret_cast<const void*> (&keepOurCodeMapped), &info, reinterpret_cast<void**> (&ourObject), RTLD_DL_LINKMAP) == 0
            || ourObject == nullptr)
        {
            ZRTLogger::writeToLogStatic ("A thread still runs, and the library that holds its code could not be found to keep "
                                         "it loaded: an unload waits for the thread to end",
                                         ZRTLogLevel::Warn);
            return;
        }

        // The executable is named by the empty string, and is never unloaded.
        if (ourObject->l_name != nullptr && ourObject->l_name[0] != '\0')
            ZRTLingeringThreads::keepLibraryLoaded (ourObject->l_name);
    });
}
} // namespace

bool ZRTLingeringThreads::keepLibraryLoaded (const char* path)
{
    dlerror();
    auto* handle = dlopen (path, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);

    if (handle == nullptr)
    {
        const auto* reason = dlerror();
        ZRTLogger::writeToLogStatic ("A thread still runs, and the library that holds its code (" + juce::String (path)
                                         + ") could not be kept loaded: " + juce::String (reason != nullptr ? reason : "it is not loaded")
                                         + "; an unload waits for the thread to end",
                                     ZRTLogLevel::Warn);
        return false;
    }

    dlclose (handle); // drops the reference taken here; the library stays
    return true;
}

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

#pragma once

#include "core/ZRTJoinableThread.h"

#include <memory>
#include <mutex>
#include <vector>

/** The threads whose owner went while they still ran: a job that would not stop in time, or an
    idle pool thread that had not yet had the processor to leave. Each keeps what it uses alive by
    shared ownership. Held here until they end: joined as they are found ended, and all joined,
    without limit, when the plug-in's library is unloaded or the process ends, so that no thread
    of ours runs code of an unloaded library and none is ever killed. Once a thread is held, the
    library stays mapped until the process ends, so a host unloading it never waits for that
    thread either.

    Made on the first hand-over, so that it goes before the statics that the lingering threads'
    jobs were already using. */
class ZRTLingeringThreads
{
public:
    /** Takes the threads over and joins those (also earlier ones) that have ended. Any thread;
        allocates; takes a short lock; never waits for a thread. */
    static void adopt (std::vector<std::unique_ptr<ZRTJoinableThread>> threads);

    /** Joins the held threads that have ended; never waits for one. Any thread. */
    static void joinEnded();

    /** The threads held right now (for tests and diagnostics). Any thread. */
    static int getNumHeld();

    /** Keeps the loaded library at `path`, which holds a lingering thread's code, mapped until
        the process ends, whatever dlclose later asks. False, with a log line, when it cannot (it
        is not loaded, or the system refuses). Any thread; takes the loader's lock. */
    static bool keepLibraryLoaded (const char* path);

    ~ZRTLingeringThreads();

    ZRTLingeringThreads (const ZRTLingeringThreads&) = delete;
    ZRTLingeringThreads& operator= (const ZRTLingeringThreads&) = delete;

private:
    ZRTLingeringThreads() = default;

    static ZRTLingeringThreads& get();
    void _joinEndedLocked();

    std::mutex mLock;
    std::vector<std::unique_ptr<ZRTJoinableThread>> mThreads;
};

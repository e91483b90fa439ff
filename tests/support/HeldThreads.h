#pragma once

// Threads that cannot run: each thread of this process with a given name is caught in a signal
// handler that waits until released, as on a machine so loaded that a thread gets no processor
// for seconds. What the thread was doing (waiting for work, about to leave) resumes afterwards.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <string>
#include <sys/syscall.h>
#include <unistd.h>
#include <vector>

#include <juce_core/juce_core.h>

namespace pellix::test
{
/** The ids of this process's threads whose name (as the system shows it) is `name`. */
inline std::vector<pid_t> threadsNamed (const juce::String& name)
{
    std::vector<pid_t> ids;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc/self/task"), false, "*", juce::File::findDirectories))
        if (entry.getFile().getChildFile ("comm").loadFileAsString().trim() == name)
            ids.push_back (static_cast<pid_t> (entry.getFile().getFileName().getIntValue()));

    return ids;
}

/** Whether thread `id` of this process sleeps in a condition wait. A condition variable of the
    C library sleeps in a futex wait with a bitset; a thread waiting for a mutex sleeps without
    one, and a running thread in no system call. Read from the kernel's view of the thread. */
inline bool waitsOnACondition (pid_t id)
{
    constexpr int futexSystemCall = 202;
    constexpr unsigned long futexCommandMask = 0x7f; // without the private and clock flags
    constexpr unsigned long futexWaitBitset = 9;

    const auto fields = juce::StringArray::fromTokens (juce::File ("/proc/self/task/" + juce::String (id) + "/syscall").loadFileAsString(), false);

    if (fields.size() < 3 || fields[0].getIntValue() != futexSystemCall)
        return false;

    return (std::stoul (fields[2].toStdString(), nullptr, 16) & futexCommandMask) == futexWaitBitset;
}

/** Waits until there are threads named `name` and each sleeps in a condition wait (at most
    `boundMs`). A thread then holds no lock of the code it waits in, so holding it there keeps it
    from running without keeping anyone else from a lock: the condition of a starved idle
    thread, not of one starved inside a critical section, which would stall any code. */
inline bool waitUntilAllWaitOnACondition (const juce::String& name, int boundMs = 30000)
{
    for (int waited = 0; waited < boundMs; waited += 5)
    {
        const auto ids = threadsNamed (name);

        if (! ids.empty() && std::all_of (ids.begin(), ids.end(), waitsOnACondition))
            return true;

        juce::Thread::sleep (5);
    }

    return false;
}

/** Holds every thread named `name` from construction until release() or destruction. One at a
    time per process (the signal handler is shared). */
class HeldThreads
{
public:
    explicit HeldThreads (const juce::String& name)
    {
        if (::pipe (gate()) != 0)
            return;

        struct sigaction hold {};
        hold.sa_handler = &holdHere;
        ::sigemptyset (&hold.sa_mask);
        ::sigaction (SIGUSR2, &hold, &mPrevious);

        for (const auto id : threadsNamed (name))
            if (::syscall (SYS_tgkill, ::getpid(), id, SIGUSR2) == 0)
                ++mSent;

        // Generous: a thread may take long to get the signal on a busy machine.
        for (int i = 0; i < 3000 && held().load() < mSent; ++i)
            juce::Thread::sleep (10);
    }

    ~HeldThreads() { release(); }

    /** Threads caught in the handler right now. */
    int count() const noexcept { return held().load(); }
    int sent() const noexcept { return mSent; }

    /** Lets every held thread go on and waits until each has left the handler. */
    void release()
    {
        if (gate()[1] < 0)
            return;

        ::close (gate()[1]);
        gate()[1] = -1;

        for (int i = 0; i < 3000 && held().load() > 0; ++i)
            juce::Thread::sleep (10);

        ::sigaction (SIGUSR2, &mPrevious, nullptr);
        ::close (gate()[0]);
        gate()[0] = -1;
    }

    HeldThreads (const HeldThreads&) = delete;
    HeldThreads& operator= (const HeldThreads&) = delete;

private:
    static int* gate() noexcept
    {
        static int fds[2] = { -1, -1 };
        return fds;
    }

    static std::atomic<int>& held() noexcept
    {
        static std::atomic<int> count { 0 };
        return count;
    }

    static void holdHere (int)
    {
        const int savedErrno = errno;
        ++held();
        char byte = 0;

        // Returns once the write end is closed.
        while (::read (gate()[0], &byte, 1) < 0 && errno == EINTR) {}

        --held();
        errno = savedErrno;
    }

    struct sigaction mPrevious {};
    int mSent = 0;
};
} // namespace pellix::test

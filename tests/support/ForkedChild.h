#pragma once

#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace pellix::test
{
/** What became of a forked child. */
struct ChildOutcome
{
    bool finished = false; // false: still running at the bound, and killed
    int exitCode = -1;     // 128 + the signal when a signal ended it

    bool succeeded() const noexcept { return finished && exitCode == 0; }
};

/** Runs `body` in a forked child, so that a hang or a crash of the code under test fails the
    test instead of ending or stalling the whole run. The child ends with _exit(body()); a child
    still running after `boundSeconds` (a generous bound on a hang, not a timing) is killed.
    Only for a process with no other threads (or a child that execs at once): a forked copy keeps
    the locks other threads held at the fork; `runChildTests` starts a fresh process instead. */
inline ChildOutcome runInForkedChild (const std::function<int()>& body, int boundSeconds = 120)
{
    std::fflush (nullptr);
    const auto pid = ::fork();

    if (pid == 0)
    {
        // Ends a child that would wait for ever on a lock another thread held at the fork.
        ::alarm (static_cast<unsigned int> (boundSeconds + 5));
        ::_exit (body());
    }

    ChildOutcome outcome;

    if (pid < 0)
        return outcome;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (boundSeconds);
    int status = 0;

    for (;;)
    {
        const auto done = ::waitpid (pid, &status, WNOHANG);

        if (done == pid)
        {
            outcome.finished = ! (WIFSIGNALED (status) && WTERMSIG (status) == SIGALRM);
            outcome.exitCode = WIFEXITED (status) ? WEXITSTATUS (status) : 128 + WTERMSIG (status);
            return outcome;
        }

        if (std::chrono::steady_clock::now() > deadline)
        {
            ::kill (pid, SIGKILL);
            ::waitpid (pid, &status, 0);
            return outcome;
        }

        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}
} // namespace pellix::test

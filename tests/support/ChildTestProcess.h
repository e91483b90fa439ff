#pragma once

#include "ScopedEnvironment.h"

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace pellix::test
{
/** What a run of this executable's own tests in a fresh process printed and returned. */
struct ChildTestRun
{
    bool finished = false;
    int exitCode = -1;
    juce::String output;

    /** Ended, returned 0 and ran at least one test that passed (a filter that matches nothing
        also returns 0). */
    bool passed() const { return finished && exitCode == 0 && output.contains ("[  PASSED  ]") && ! output.contains ("[  PASSED  ] 0 tests"); }
};

/** True in the process that `runChildTests` started with `flag` set. */
inline bool isChildTestProcess (const char* flag) { return std::getenv (flag) != nullptr; }

/** Runs the tests of this same executable that match `filter` in a new process, with the
    environment variable `flag` set, and waits up to `timeoutMs` for it: a child still running
    then is killed and reported as not finished.

    A new process rather than a fork: a forked copy of a test process holds the locks that its
    other threads (the framework's timers and message queue, a decoder) held at the fork, and its
    first use of one of them waits for ever or aborts. */
inline ChildTestRun runChildTests (const juce::String& filter, const char* flag, int timeoutMs = 120000)
{
    const ScopedEnvironment childFlag (flag, "1");
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();

    ChildTestRun run;
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { exe, "--gtest_filter=" + filter }, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading the output waits until the child closes it: a child that hangs is killed at the
    // bound, which ends the read.
    std::mutex mutex;
    std::condition_variable readDone;
    bool outputRead = false;
    bool killed = false;

    std::thread watchdog ([&]
    {
        std::unique_lock<std::mutex> lock (mutex);

        if (! readDone.wait_for (lock, std::chrono::milliseconds (timeoutMs), [&] { return outputRead; }))
        {
            killed = true;
            child.kill();
        }
    });

    run.output = child.readAllProcessOutput();

    {
        const std::lock_guard<std::mutex> lock (mutex);
        outputRead = true;
    }

    readDone.notify_one();
    watchdog.join();

    run.finished = ! killed && child.waitForProcessToFinish (timeoutMs);

    if (run.finished)
        run.exitCode = static_cast<int> (child.getExitCode());
    else
        child.kill();

    return run;
}
} // namespace pellix::test

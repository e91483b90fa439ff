#pragma once

#include "ScopedEnvironment.h"

#include <juce_core/juce_core.h>

#include <cstdlib>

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
    environment variable `flag` set, and waits up to `timeoutMs` for it.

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

    run.output = child.readAllProcessOutput();
    run.finished = child.waitForProcessToFinish (timeoutMs);

    if (run.finished)
        run.exitCode = static_cast<int> (child.getExitCode());
    else
        child.kill();

    return run;
}
} // namespace pellix::test

#pragma once

#include <juce_core/juce_core.h>

/** Records fatal signals (SIGILL, SIGABRT, SIGFPE, SIGBUS, SIGSEGV, SIGSYS) as one ERROR entry in
    the log file, then hands the signal to the handler that was installed before.

    Installation is counted: the first `acquire` saves the previous handlers and installs ours,
    the last `release` puts the previous ones back. Inside the handler only async-signal-safe
    calls are made: the entry is formatted into a static buffer and written to a descriptor
    opened beforehand, one whole line per write (each stack frame's text comes back from
    `backtrace_symbols_fd` through a pipe made beforehand), so that entries other threads write
    meanwhile never split a line. `acquire` and `release`: message or host threads only (not
    the audio thread). */
class ZRTCrashHandler
{
public:
    /** Installs the handlers on the first call (counted). Returns false when they could not be
        installed. */
    static bool acquire (const juce::File& logFile);

    /** Undoes one `acquire`; the last one restores the previous handlers and closes the file. */
    static void release();

    static bool isInstalled();

    /** Reopens the log descriptor after the file was replaced (the log trim renames over it).
        Call with the logger's file lock held. */
    static void logFileReplaced();

    /** The name written for a signal number: "SIGSEGV" and so on, "Unknown" for others. */
    static const char* getSignalName (int signalNumber) noexcept;

    /** The signals that are recorded. */
    static const int* getHandledSignals (int& count) noexcept;

    /** Writes the entry that a crash with `signalNumber` would write, without crashing (tests). */
    static void writeCrashEntryForTesting (int signalNumber);
};

#pragma once

#include "core/ZRTLogLevel.h"
#include "platform/ZRTPlatformLauncher.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <optional>

class ZRTProcessorInterface;

/** Writes the machine-wide log file shared by every instance in every host process.

    One logger per processor instance: it writes start and end banners, filters by the
    instance's level, tags entries with a short instance identifier and may record fatal
    signals. `writeToLogStatic` serves code without a processor. Entries may be written from any
    thread except the audio thread (every entry opens, appends to and closes the file).

    Only a regular file is the log: a link in its place is never followed (nothing is appended,
    made, trimmed or repaired through it) and is left as it is, and the log then goes nowhere. */
class ZRTLogger
{
public:
    /** Reads CRASH_LOG and LOG_LEVEL from the global settings when they exist (a logger made
        before the settings tolerates their absence), trims the file and writes the banner. */
    explicit ZRTLogger (ZRTProcessorInterface* processorInterface);
    ~ZRTLogger();

    /** Writes one entry tagged with this instance's identifier when `level` passes the filter. */
    void writeToLog (const juce::String& text, ZRTLogLevel level);

    /** Writes one entry without identifier and without any filter. Any thread but audio. */
    static void writeToLogStatic (const juce::String& text, ZRTLogLevel level);

    /** Writes one entry tagged with `instanceID`, as that instance's own entries are, without
        any filter: for a line of an instance whose logger may be gone by the time it is
        written. Any thread but audio. */
    static void writeToLogStatic (const juce::String& text, ZRTLogLevel level, const juce::String& instanceID);

    /** Where a launch this instance asked for reports its failure: a WARN entry tagged with
        this instance's identifier. The sink holds a copy of the identifier and nothing else, so
        a failure the launcher reports later, after this logger is gone, still names the
        instance and touches nothing of it. */
    ZRTPlatformLauncher::LogSink getLaunchFailureSink() const;

    /** The same for the instance behind `processorInterface`; an empty sink (the launcher then
        writes its untagged line) when there is no instance or it has no logger. */
    static ZRTPlatformLauncher::LogSink launchFailureSinkOf (ZRTProcessorInterface* processorInterface);

    /** Sets the level and stores it as LOG_LEVEL in the global settings. */
    void setLogLevel (ZRTLogLevel level);
    void setLogLevel (int level) { setLogLevel (static_cast<ZRTLogLevel> (level)); }
    ZRTLogLevel getLogLevel() const noexcept { return static_cast<ZRTLogLevel> (mLogLevel.load (std::memory_order_relaxed)); }

    /** Installs the crash handler for the process (once per logger); it records SIGILL, SIGABRT,
        SIGFPE, SIGBUS, SIGSEGV and SIGSYS in the log, then lets the previous handler act. The
        handlers in place before are restored when the last logger that installed it goes. */
    void enableCrashReports();
    /** Undoes this logger's `enableCrashReports` (counted, so the handlers in place before come
        back only when no other logger still records crashes); nothing when it is not enabled.
        Never resets the signals to their default action: a host's own handlers stay. */
    void disableCrashReports();
    bool areCrashReportsEnabled() const noexcept { return mCrashReportsEnabled.load(); }

    const juce::String& getInstanceID() const noexcept { return mInstanceID; }

    /** The application folder (created when missing) / "Logs" / "Pellix.log". "Logs" is not
        created here. */
    static juce::File getLogFile();

    /** Builds the text of one entry: every line prefixed with "[time][id][LEVEL] ". */
    static juce::String _getFormattedLogMessage (const juce::String& text, ZRTLogLevel level,
                                                 std::optional<const juce::String> instanceID);

    /** Same, with a given time in milliseconds since the epoch (UTC). */
    static juce::String _getFormattedLogMessageAt (juce::int64 millisecondsSinceEpoch, const juce::String& text,
                                                   int level, const juce::String* instanceID);

    /** Appends `text` and one "\n" to the log file under the file lock. Never reports failure. */
    static void _writeStringToLogFile (const juce::String& text);

    /** The file size above which the constructor trims the log, and the size it keeps. */
    static constexpr juce::int64 trimThresholdBytes = 10 * 1024 * 1024;
    static constexpr juce::int64 trimKeepBytes = 1024 * 1024;

    /** Serialises every access to the log file in this process. */
    static juce::CriticalSection mFileLock;

private:
    juce::String _buildStartBanner() const;
    void _writeEntryInt (const juce::String& text, int level);
    static void _trimLogFileIfNeeded (const juce::File& logFile);

    ZRTProcessorInterface* mProcessorInterface = nullptr;
    juce::CriticalSection mLock;
    std::atomic<bool> mCrashReportsEnabled { false };
    std::atomic<int> mLogLevel { static_cast<int> (ZRTLogLevel::Info) };
    juce::String mInstanceID;

    JUCE_DECLARE_NON_COPYABLE (ZRTLogger)
};

#pragma once

/** Severity of a log entry, stored as an int (also in the global setting LOG_LEVEL): 0 TRACE,
    1 DEBUG, 2 INFO, 3 WARN, 4 ERROR, 5 FOCUS. The enumerators are not spelled in capitals
    because JUCE defines DEBUG as a macro in debug builds. At level FOCUS only FOCUS entries are
    written, and FOCUS entries only at level FOCUS. */
enum class ZRTLogLevel : int
{
    Trace = 0,
    Debug = 1,
    Info = 2,
    Warn = 3,
    Error = 4,
    Focus = 5
};

/** The five-character text of a level in the log ("INFO " and "WARN " end in a space);
    "INVLD" for any value outside 0-5. Any thread; never allocates. */
inline const char* getLogLevelText (int level) noexcept
{
    switch (level)
    {
        case 0: return "TRACE";
        case 1: return "DEBUG";
        case 2: return "INFO ";
        case 3: return "WARN ";
        case 4: return "ERROR";
        case 5: return "FOCUS";
        default: return "INVLD";
    }
}

inline const char* getLogLevelText (ZRTLogLevel level) noexcept { return getLogLevelText (static_cast<int> (level)); }

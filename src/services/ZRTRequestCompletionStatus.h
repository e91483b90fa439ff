#pragma once

#include <juce_core/juce_core.h>

class ZRTLoggerStream;

/** How a request ended. The numeric values are stable: logs and callers compare them. */
enum class ZRTRequestCompletionStatus : int
{
    Success = 0,            // HTTP 200, or the downloaded file is in place
    BadStatus = 1,          // any other HTTP code
    NetworkFailure = 2,     // no connection, no headers, broken off, too slow or too large
    PermissionsFailure = 3, // the download target cannot be read and written
    FileFailure = 4,        // the temporary file cannot be written, flushed or moved
    EarlyTermination = 5,   // the job running the request was asked to stop
    JSONParseFailure = 6,   // a JSON answer cannot be parsed
    Unknown = 7             // nothing decided
};

/** The name that logs print for a status; "UNKNOWN REASON" for a value outside the enumeration.
    Any thread. */
juce::String completionStatusToString (ZRTRequestCompletionStatus status);

ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, ZRTRequestCompletionStatus status);

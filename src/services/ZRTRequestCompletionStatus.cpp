/*
 * Names each completion status for logs, both as a returned string and through the logger's stream
 * operator, which prints the same text.
 */
#include "services/ZRTRequestCompletionStatus.h"

#include "core/ZRTLoggerStream.h"

juce::String completionStatusToString (ZRTRequestCompletionStatus status)
{
    switch (status)
    {
        case ZRTRequestCompletionStatus::Success:            return "Success";
        case ZRTRequestCompletionStatus::BadStatus:          return "BadStatus";
        case ZRTRequestCompletionStatus::NetworkFailure:     return "NetworkFailure";
        case ZRTRequestCompletionStatus::PermissionsFailure: return "PermissionsFailure";
        case ZRTRequestCompletionStatus::FileFailure:        return "FileFailure";
        case ZRTRequestCompletionStatus::EarlyTermination:   return "EarlyTermination";
        case ZRTRequestCompletionStatus::JSONParseFailure:   return "JSONParseFailure";
        case ZRTRequestCompletionStatus::Unknown:            return "Unknown";
    }

    // Reached only when a value cast into the enumeration matches no enumerator, such as 9. Every
    // named status returns inside the switch.
    return "UNKNOWN REASON";
}

ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, ZRTRequestCompletionStatus status)
{
    return stream << completionStatusToString (status);
}

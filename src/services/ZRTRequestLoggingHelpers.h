#pragma once

#include <juce_core/juce_core.h>

namespace ZRTRequestLoggingHelpers
{
/** The most of one server text (an answer body, an address the server named) that goes into
    the log, in UTF-8 bytes. */
constexpr int kMaxLoggedServerTextBytes = 2048;

/** "[" + name padded with "-" to 22 characters + the first 8 characters of the id + "] ".
    A longer name is kept whole. Any thread. */
juce::String getLogLinePreamble (const juce::String& requestId, const juce::String& name);

/** A text that came from a server, made safe for one log entry: control characters (line
    breaks, tabs, escape sequences, the Unicode line separators) are written as escapes such as
    "\n" or "\u001b" and a backslash as "\\", so that no answer can start a log line of its own;
    at most `maxBytes` of it are kept, followed by " [... N more bytes]" when there was more.
    Costs no more than the part it keeps. Any thread. */
juce::String escapeServerText (const juce::String& text, int maxBytes = kMaxLoggedServerTextBytes);
} // namespace ZRTRequestLoggingHelpers

#pragma once

#include "core/ZRTLogLevel.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

class ZRTLogger;

/** Builds log entries piecewise: `stream << ZRTLoggerStream::warn << "text " << 3;`.
    Text without a level continues at the last flushed level, or ERROR on a fresh stream. The
    remaining entries are written when the stream is destroyed. Belongs to one thread. */
class ZRTLoggerStream
{
public:
    explicit ZRTLoggerStream (ZRTLogger* logger) noexcept : mLogger (logger) {}
    ZRTLoggerStream (ZRTLoggerStream&& other) noexcept;
    ZRTLoggerStream& operator= (ZRTLoggerStream&&) = delete;
    ZRTLoggerStream (const ZRTLoggerStream&) = delete;
    ZRTLoggerStream& operator= (const ZRTLoggerStream&) = delete;
    ~ZRTLoggerStream();

    using Manipulator = ZRTLoggerStream& (*) (ZRTLoggerStream&);

    static ZRTLoggerStream& trace (ZRTLoggerStream& s) { s._changeLogLevel (ZRTLogLevel::Trace); return s; }
    static ZRTLoggerStream& debug (ZRTLoggerStream& s) { s._changeLogLevel (ZRTLogLevel::Debug); return s; }
    static ZRTLoggerStream& info (ZRTLoggerStream& s)  { s._changeLogLevel (ZRTLogLevel::Info); return s; }
    static ZRTLoggerStream& warn (ZRTLoggerStream& s)  { s._changeLogLevel (ZRTLogLevel::Warn); return s; }
    static ZRTLoggerStream& error (ZRTLoggerStream& s) { s._changeLogLevel (ZRTLogLevel::Error); return s; }
    static ZRTLoggerStream& focus (ZRTLoggerStream& s) { s._changeLogLevel (ZRTLogLevel::Focus); return s; }
    /** Writes every buffered segment as one entry each and remembers the last level. */
    static ZRTLoggerStream& flush (ZRTLoggerStream& s);

    ZRTLoggerStream& operator<< (Manipulator manipulator) { return manipulator (*this); }

    /** Starts a new segment unless the last one already has this level. */
    void _changeLogLevel (ZRTLogLevel level);

    /** Appends text to the last segment, starting one when there is none. */
    void _append (const juce::String& text);

    /** The entries not yet written (for tests). */
    const std::vector<std::pair<ZRTLogLevel, juce::String>>& getSegments() const noexcept { return mSegments; }

private:
    ZRTLogger* mLogger = nullptr;
    std::vector<std::pair<ZRTLogLevel, juce::String>> mSegments;
    std::optional<ZRTLogLevel> mLastLevel;
};

inline ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, const juce::String& text) { stream._append (text); return stream; }
inline ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, const char* text) { stream._append (juce::String::fromUTF8 (text)); return stream; }
inline ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, const std::string& text) { stream._append (juce::String (text)); return stream; }

template <typename Arithmetic, typename = std::enable_if_t<std::is_arithmetic_v<Arithmetic>>>
ZRTLoggerStream& operator<< (ZRTLoggerStream& stream, Arithmetic value)
{
    if constexpr (std::is_same_v<Arithmetic, bool>)
        stream._append (value ? "1" : "0");
    else if constexpr (std::is_same_v<Arithmetic, char>)
        stream._append (juce::String::charToString (static_cast<juce::juce_wchar> (value)));
    else
        stream._append (juce::String (std::to_string (value)));
    return stream;
}

// Temporaries: `getLogStream() << "text";` binds the stream as an rvalue.
template <typename T>
ZRTLoggerStream& operator<< (ZRTLoggerStream&& stream, T&& value)
{
    return static_cast<ZRTLoggerStream&> (stream) << std::forward<T> (value);
}

/*
 * Implements the buffered stream: level manipulators open segments, text joins the last one, and
 * flush (also run by the destructor) writes each segment through the logger as its own entry.
 */
#include "core/ZRTLoggerStream.h"

#include "core/ZRTLogger.h"

ZRTLoggerStream::ZRTLoggerStream (ZRTLoggerStream&& other) noexcept
    : mLogger (other.mLogger),
      mSegments (std::move (other.mSegments)),
      mLastLevel (other.mLastLevel)
{
    // A moved-from vector is left unspecified; clearing it keeps the source's destructor from
    // writing the same entries twice.
    other.mSegments.clear();
}

ZRTLoggerStream::~ZRTLoggerStream()
{
    flush (*this);
}

ZRTLoggerStream& ZRTLoggerStream::flush (ZRTLoggerStream& s)
{
    if (s.mSegments.empty())
        return s;

    // Remembered even without a logger, so later text with no level continues at it.
    s.mLastLevel = s.mSegments.back().first;

    if (s.mLogger != nullptr)
        for (const auto& [level, text] : s.mSegments)
            s.mLogger->writeToLog (text, level);

    s.mSegments.clear();
    return s;
}

void ZRTLoggerStream::_changeLogLevel (ZRTLogLevel level)
{
    if (! mSegments.empty() && mSegments.back().first == level)
        return;

    mSegments.emplace_back (level, juce::String());
}

void ZRTLoggerStream::_append (const juce::String& text)
{
    // For example, "x" on a fresh stream lands at ERROR, and after flushing a warn segment it
    // lands at WARN.
    if (mSegments.empty())
        mSegments.emplace_back (mLastLevel.value_or (ZRTLogLevel::Error), juce::String());

    mSegments.back().second += text;
}

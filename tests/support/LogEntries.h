#pragma once

// The product's log as tests read it: the entries that contain some text, without their time, so
// that the instance identifier and level they carry can be compared exactly.

#include "core/ZRTLogger.h"

namespace pellix::test
{
/** The entries of the log file that contain `part`, in order, each from its first "]" on
    ("[id][LEVEL] text" for an instance's entry, "[LEVEL] text" for one of no instance), one a
    line. */
inline juce::String logEntriesContaining (const juce::String& part)
{
    juce::StringArray entries;

    for (const auto& line : juce::StringArray::fromLines (ZRTLogger::getLogFile().loadFileAsString()))
        if (line.contains (part))
            entries.add (line.fromFirstOccurrenceOf ("]", false, false));

    return entries.joinIntoString ("\n");
}
} // namespace pellix::test

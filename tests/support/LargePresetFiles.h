#pragma once

// Preset folders far larger than the product makes them: well-formed preset files of any size,
// and favourites files of many tokens, written for real.

#include <juce_core/juce_core.h>

namespace pellix::test
{
/** Writes a well-formed preset of `bytes` bytes (less at most one padding element of 64 bytes) whose
    "Meta" carries `tags`; false on failure. */
inline bool writeLargePreset (const juce::File& file, juce::int64 bytes, const juce::String& tags = "Big")
{
    const juce::String head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Pellix><Meta VERSION=\"1.3.0\" TAGS=\"" + tags
                            + "\"/><App_State>\n";
    const juce::String tail = "</App_State></Pellix>\n";
    const juce::String pad = "<Pad a=\"" + juce::String::repeatedString ("0123456789", 5) + "01\"/>\n";
    const auto step = static_cast<juce::int64> (pad.length());

    juce::MemoryOutputStream text;
    text << head;

    const auto padding = juce::jmax (juce::int64 { 0 }, bytes - head.length() - tail.length());

    for (juce::int64 written = 0; written + step <= padding; written += step)
        text << pad;

    text << tail;
    return file.replaceWithData (text.getData(), text.getDataSize());
}

/** `token` followed by ";", `count` times: the text of a favourites file. */
inline juce::String repeatedFavorites (const juce::String& token, int count)
{
    return juce::String::repeatedString (token + ";", count);
}
} // namespace pellix::test

/*
 * Builds the prefix of each request log line and escapes server text so that it stays on one log
 * line within a byte budget.
 */
#include "services/ZRTRequestLoggingHelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

juce::String ZRTRequestLoggingHelpers::getLogLinePreamble (const juce::String& requestId, const juce::String& name)
{
    // Example: the name "Fetch" gets 17 dashes to reach 22 characters, followed by the first 8
    // characters of the id. An id shorter than 8 characters is kept whole.
    return "[" + name.paddedRight ('-', 22) + requestId.substring (0, 8) + "] ";
}

juce::String ZRTRequestLoggingHelpers::escapeServerText (const juce::String& text, int maxBytes)
{
    const auto limit = static_cast<size_t> (juce::jmax (0, maxBytes));
    std::string kept;
    kept.reserve (juce::jmin (limit, static_cast<size_t> (4096)) + 32);

    auto cursor = text.getCharPointer();
    while (! cursor.isEmpty())
    {
        const auto* before = cursor.getAddress();
        const auto c = cursor.getAndAdvance();
        std::string piece;

        switch (c)
        {
            case '\n': piece = "\\n"; break;
            case '\r': piece = "\\r"; break;
            case '\t': piece = "\\t"; break;
            case '\\': piece = "\\\\"; break;
            default:
                if (c < 0x20 || c == 0x7f || (c >= 0x80 && c < 0xa0) || c == 0x2028 || c == 0x2029)
                {
                    char escaped[8];
                    std::snprintf (escaped, sizeof (escaped), "\\u%04x", static_cast<unsigned> (c));
                    piece = escaped;
                }
                else
                {
                    piece.assign (before, static_cast<size_t> (cursor.getAddress() - before));
                }
                break;
        }

        // The check is made on the whole piece before it is appended, so an escape or multi-byte
        // character is never cut. N is counted from the start of the rejected character, so that
        // character is included in it.
        if (kept.size() + piece.size() > limit)
        {
            // Whole characters only; the rest is counted, not copied.
            const auto rest = std::strlen (before);
            kept += " [... " + std::to_string (rest) + " more bytes]";
            break;
        }

        kept += piece;
    }

    return juce::String::fromUTF8 (kept.data(), static_cast<int> (kept.size()));
}

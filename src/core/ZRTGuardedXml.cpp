#include "core/ZRTGuardedXml.h"

#include "platform/ZRTRegularFile.h"

#include <algorithm>

namespace ZRTGuardedXml
{
namespace
{
/** U+FFFD REPLACEMENT CHARACTER. */
constexpr char replacementCharacterUtf8[] = { '\xef', '\xbf', '\xbd' };

/** The length of the well-formed sequence at `bytes[index]`, or 0 when it is malformed
    (truncated, bad continuation, overlong, surrogate, beyond U+10FFFF). */
size_t readSequenceLength (const juce::uint8* bytes, size_t numBytes, size_t index)
{
    const auto lead = bytes[index];

    if (lead < 0x80)
        return 1;

    size_t length = 0;
    juce::uint32 value = 0;
    juce::uint32 minimum = 0;

    if ((lead & 0xe0) == 0xc0)      { length = 2; value = lead & 0x1fu; minimum = 0x80; }
    else if ((lead & 0xf0) == 0xe0) { length = 3; value = lead & 0x0fu; minimum = 0x800; }
    else if ((lead & 0xf8) == 0xf0) { length = 4; value = lead & 0x07u; minimum = 0x10000; }
    else                            return 0;

    if (index + length > numBytes)
        return 0;

    for (size_t i = 1; i < length; ++i)
    {
        const auto next = bytes[index + i];

        if ((next & 0xc0) != 0x80)
            return 0;

        value = (value << 6) | (next & 0x3fu);
    }

    if (value < minimum || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
        return 0;

    return length;
}

/** What XML 1.0 forbids anywhere in a document. */
bool isControlCharacter (juce::juce_wchar c)
{
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool startsWith (juce::String::CharPointerType text, const char* prefix)
{
    for (; *prefix != 0; ++prefix, ++text)
        if (*text != static_cast<juce::juce_wchar> (*prefix))
            return false;

    return true;
}

/** Moves `text` past the next occurrence of `terminator`; false when there is none. */
bool skipPast (juce::String::CharPointerType& text, const char* terminator)
{
    while (! text.isEmpty())
    {
        if (startsWith (text, terminator))
        {
            for (auto* t = terminator; *t != 0; ++t)
                ++text;

            return true;
        }

        ++text;
    }

    return false;
}
} // namespace

juce::String decodeUtf8 (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return {};

    const auto* bytes = static_cast<const juce::uint8*> (data);
    juce::MemoryOutputStream clean (numBytes + 8);
    size_t index = 0;

    // A byte-order mark is not part of the text.
    if (numBytes >= 3 && bytes[0] == 0xef && bytes[1] == 0xbb && bytes[2] == 0xbf)
        index = 3;

    while (index < numBytes && bytes[index] != 0)
    {
        const auto length = readSequenceLength (bytes, numBytes, index);

        if (length == 0)
        {
            // One replacement per malformed byte keeps the scan simple and always moving.
            clean.write (replacementCharacterUtf8, sizeof (replacementCharacterUtf8));
            ++index;
            continue;
        }

        clean.write (bytes + index, length);
        index += length;
    }

    // Well-formed UTF-8 now, so the framework may walk it freely.
    return juce::String::fromUTF8 (static_cast<const char*> (clean.getData()), static_cast<int> (clean.getDataSize()));
}

juce::String findStructuralProblem (const juce::String& text, int maxDepth)
{
    // The scan does not track quoted attribute values: a '<' inside a tag (which well-formed
    // XML never has) is refused instead, so the nesting it counts is never less than what the
    // reader will recurse through.
    auto cursor = text.getCharPointer();
    int depth = 0;
    bool seenElement = false;

    while (! cursor.isEmpty())
    {
        if (isControlCharacter (*cursor))
            return "a control character";

        if (*cursor != '<')
        {
            ++cursor;
            continue;
        }

        if (startsWith (cursor, "<!--"))
        {
            if (! skipPast (cursor, "-->"))
                break;
            continue;
        }

        if (startsWith (cursor, "<![CDATA["))
        {
            if (! skipPast (cursor, "]]>"))
                break;
            continue;
        }

        if (startsWith (cursor, "<!"))
            return "a document type or entity declaration";

        if (startsWith (cursor, "<?"))
        {
            // The reader loops for ever on a processing instruction between an element's
            // children; only the declaration before the document element is ever written.
            if (seenElement)
                return "a processing instruction inside the document";

            if (! skipPast (cursor, "?>"))
                break;
            continue;
        }

        if (startsWith (cursor, "</"))
        {
            depth = juce::jmax (0, depth - 1);
            cursor += 2;
            continue;
        }

        // A start tag, up to its '>'.
        seenElement = true;
        ++cursor;
        juce::juce_wchar previous = 0;
        bool closed = false;

        while (! cursor.isEmpty())
        {
            const auto c = *cursor;

            if (isControlCharacter (c))
                return "a control character";

            if (c == '<')
                return "a '<' inside a tag";

            ++cursor;

            if (c == '>')
            {
                closed = true;
                break;
            }

            previous = c;
        }

        if (! closed)
            break;

        if (previous != '/' && ++depth > maxDepth)
            return "elements nested deeper than " + juce::String (maxDepth) + " levels";
    }

    return {};
}

ParseResult parseText (const juce::String& text)
{
    ParseResult result;

    if (text.trim().isEmpty())
    {
        result.failure = "empty text";
        return result;
    }

    if (const auto problem = findStructuralProblem (text); problem.isNotEmpty())
    {
        result.failure = "refused XML with " + problem;
        return result;
    }

    juce::XmlDocument document (text);
    result.element = document.getDocumentElement();

    if (result.element == nullptr)
    {
        // The reader says nothing when it meets no element at all (only words, or only a
        // declaration and comments): that is the reason then.
        const auto parserError = document.getLastParseError();
        result.failure = "not XML (" + (parserError.isNotEmpty() ? parserError : juce::String ("no element found")) + ")";
    }

    return result;
}

ParseResult parseFile (const juce::File& file, juce::int64 maxBytes)
{
    ParseResult result;
    const auto content = ZRTRegularFile::read (file, maxBytes);

    if (! content.wasRead())
    {
        result.failure = content.status == ZRTRegularFile::Status::tooLarge
                           ? "file larger than " + juce::String (maxBytes) + " bytes"
                           : content.describeFailure();
        return result;
    }

    const auto& bytes = content.bytes;
    const auto text = decodeUtf8 (bytes.getData(), bytes.getSize());

    if (text.trim().isEmpty())
    {
        // Without text, the file holds binary data only when its text ended at a zero byte;
        // otherwise the reason says what is there: nothing (a byte-order mark is no text), or
        // white space of any kind.
        const auto* begin = static_cast<const char*> (bytes.getData());
        const auto* end = begin + bytes.getSize();

        if (std::find (begin, end, '\0') != end)
            result.failure = "not XML (a zero byte before any text)";
        else
            result.failure = text.isEmpty() ? "empty file" : "white space only";

        return result;
    }

    return parseText (text);
}

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name)
{
    for (auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (name))
            return child;

    return nullptr;
}
} // namespace ZRTGuardedXml

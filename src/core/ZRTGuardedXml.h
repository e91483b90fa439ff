#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Reads the XML of preset files, of the settings file and of the processor state without
    trusting it.

    The framework's XML reader recurses once per nesting level and expands entities declared
    in a document type declaration (recursively, without a bound), and its UTF-8 handling may
    read past the end of malformed text, and it never returns from some texts with a processing
    instruction ("<?...?>") among an element's children. Text therefore reaches it only after
    these checks: malformed UTF-8 is replaced, the text ends at its first zero byte,
    declarations ("<!DOCTYPE", "<!ENTITY", ...), processing instructions after the first
    element, control characters and a '<' inside a tag (none of which well-formed XML has) are
    refused, and elements may nest at most `maxNestingDepth` deep. Only regular files are
    read (a named pipe would block the open for ever), and files larger than the caller's limit
    are refused unread.

    Pure functions; any thread; they allocate. */
namespace ZRTGuardedXml
{
/** Far deeper than any state or preset of this product (which nest five levels). */
constexpr int maxNestingDepth = 64;
/** Far larger than any preset of this product (a few kilobytes). */
constexpr juce::int64 maxFileBytes = 16 * 1024 * 1024;

struct ParseResult
{
    /** The document element; null on failure. */
    std::unique_ptr<juce::XmlElement> element;
    /** Why there is no element (for the log); empty on success. */
    juce::String failure;
};

/** UTF-8 bytes to text: stops at the first zero byte, replaces each malformed sequence with
    U+FFFD. */
juce::String decodeUtf8 (const void* data, size_t numBytes);

/** Why `text` must not be handed to the XML reader, or an empty string when it may. */
juce::String findStructuralProblem (const juce::String& text, int maxDepth = maxNestingDepth);

/** Parses a document after the checks above. A failure always says why: "empty text", the
    check that refused it, or "not XML (...)" with the reader's reason ("no element found" when
    the reader gives none). */
ParseResult parseText (const juce::String& text);
/** Reads and parses a regular file of at most `maxBytes` bytes after the checks above; a file
    with no text at all (or a byte-order mark only) fails as "empty file", one with white space
    only as "white space only", one with a zero byte before any text as binary data. */
ParseResult parseFile (const juce::File& file, juce::int64 maxBytes = maxFileBytes);

/** The first child element of `parent` whose tag name equals `name` ignoring case; null when
    there is none. */
juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& name);
} // namespace ZRTGuardedXml

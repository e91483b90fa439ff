#pragma once

#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

/** The user's favourite presets, read once from the file "Favorites" in the application folder
    (absolute paths separated by ";"). Nothing in this product writes the file. */
class ZRTDiskPresetFavorites : public ZRTProcessorAccess
{
public:
    static inline const juce::String FILE_NAME { "Favorites" };

    /** Entries taken from one file. A user marks favourites by hand, a few hundred at the most;
        every instance reads the file when it is built, so a file of a million tokens must not
        cost a million entries (or log lines) each time. */
    static constexpr int maxEntries = 10000;

    /** At most this many ignored entries are named in the log line, each cut to
        `maxExampleLength` characters, so the line stays short whatever the file holds. */
    static constexpr int maxExamples = 2;
    static constexpr int maxExampleLength = 100;

    struct ParseResult
    {
        juce::Array<juce::File> favorites;
        /** Non-empty tokens kept as empty entries because they are not absolute paths. */
        int notAbsolute = 0;
        /** Non-empty tokens after the first `maxEntries`, not read. */
        int pastMaxEntries = 0;
        /** The first distinct ignored tokens, shortened and on one line, for the log. */
        juce::StringArray examples;

        int ignored() const noexcept { return notAbsolute + pastMaxEntries; }
    };

    /** Reads "Favorites"; ignored entries give one log line. Message thread (processor
        construction); allocates, reads a file. */
    explicit ZRTDiskPresetFavorites (ZRTProcessorInterface* processorInterface);

    /** One entry per ";"-separated token of the file, in file order, up to `maxEntries` (a
        trailing ";" gives an entry with an empty path). A token that is not an absolute path
        gives an empty entry: it must never be resolved against the host's working folder. The
        tokens past the bound are only counted. Any thread; allocates. */
    static ParseResult parse (const juce::String& text);

    /** The log line for what `parsed` ignored in `file`; empty when nothing was ignored. */
    static juce::String describeIgnored (const ParseResult& parsed, const juce::File& file);

    juce::Array<juce::File> favorites;
};

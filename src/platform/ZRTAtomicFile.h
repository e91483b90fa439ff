#pragma once

#include <juce_core/juce_core.h>

/** Replaces files so that a crash or a full disk never leaves a half-written one: the content
    goes to a hidden temporary file beside the target, is flushed to disk and renamed over it. */
class ZRTAtomicFile
{
public:
    /** Writes `size` bytes as the new content of `target`. The folder must exist. On failure the
        old file is untouched and false is returned. Any thread. */
    static bool replaceContent (const juce::File& target, const void* data, size_t size);
    static bool replaceContent (const juce::File& target, const juce::String& text);

    /** Renames `source` over `target` in one step (same file system). */
    static bool renameOver (const juce::File& source, const juce::File& target);

    /** A fresh hidden temporary file name beside `target` (nothing is created):
        "." + its name + ".tmp-" + up to 16 lower-case hex digits. */
    static juce::File makeTemporarySibling (const juce::File& target);

    /** True when `name` is one `makeTemporarySibling` gives for `target`. */
    static bool isTemporaryNameOf (const juce::String& name, const juce::File& target);

    /** Removes the temporaries of `target` that a write cut short (a killed process) left in
        its folder: regular files only, never through a link, never a folder, last modified at
        least `minimumAge` ago, so that a write in progress in another process keeps its file.
        Reads at most `maxEntriesScanned` entries of the folder. Returns how many went. Any
        thread; blocks on the file system. */
    static int removeStaleTemporaries (const juce::File& target, juce::RelativeTime minimumAge);

    static constexpr int maxEntriesScanned = 100000;
};

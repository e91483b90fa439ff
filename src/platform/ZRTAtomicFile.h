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

    /** A fresh hidden temporary file name beside `target` (nothing is created). */
    static juce::File makeTemporarySibling (const juce::File& target);
};

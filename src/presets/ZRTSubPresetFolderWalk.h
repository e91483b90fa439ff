#pragma once

#include "core/ZRTFolderWalk.h"

#include <juce_core/juce_core.h>

#include <set>

/** Walks sub-preset folders that users fill by hand, where symbolic links are common and a link to
    a folder's own parent (or to itself) turns a plain recursive listing into an endless or
    exponential one. Every folder is entered at most once (as `ZRTFolderWalk` enters them), and
    every file is listed at most once, judged by its real path with all links resolved; links that
    lead elsewhere are still followed.

    One walk shares its `Seen` record across calls, so folders and files met in one call are not
    listed again by the next. Any thread; reads the disk. */
namespace ZRTSubPresetFolderWalk
{
struct Seen
{
    ZRTFolderWalk folders;
    std::set<juce::String> files;
};

/** The folders directly inside `folder` (`recursive` false) or at any depth below it, each real
    folder once; folders already in `seen` are neither listed nor entered. Unsorted. */
juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive, Seen& seen);

/** The files matching `wildcard` directly inside `folder` or, with `recursive`, at any depth below
    it, each real file once; folders already in `seen` are not entered. Unsorted. */
juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive, Seen& seen);
} // namespace ZRTSubPresetFolderWalk

#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <set>
#include <sys/types.h>
#include <utility>
#include <vector>

/** A walk below a folder that users fill by hand. Links to folders are followed, as users share
    presets between packs with them, but every real folder (known by device and inode, whatever
    path led to it) is entered once: a link to "." or to a parent would repeat the walk for ever,
    two such links double it at every level, and links between sibling folders multiply it without
    any cycle. Level by level, and within a level real folders before links (each group in name
    order), so each folder is entered under its shortest path, its own when it lies inside,
    whatever order the file system lists them in. Never deeper than `maxDepth` levels.

    One object may walk several times: a folder entered by one walk is not entered by the next
    (the top of each walk is always read). Any thread; reads the disk. */
class ZRTFolderWalk
{
public:
    /** Far deeper than any pack (a few levels). */
    static constexpr int maxDepth = 32;

    /** Reads one folder: adds the folders directly inside it to `subFolders` (in any order), and
        returns false to end the whole walk there. */
    using ReadFolder = std::function<bool (const juce::File& folder, juce::Array<juce::File>& subFolders)>;

    struct Result
    {
        /** The folders entered below the top, level by level. */
        juce::Array<juce::File> folders;
        /** Folders met again (through a link, or at a second path) and not entered again. */
        int linksNotFollowed = 0;
        /** `readFolder` ended the walk, or folders lay deeper than `maxDepth`. */
        bool stopped = false;
    };

    /** Reads `top`, enters the folders in it and, with `recursive`, reads those and enters the
        folders in them, and so on; folders entered before (by this walk or an earlier one) are
        neither listed nor read again. Nothing when `top` cannot be examined. */
    Result walk (const juce::File& top, bool recursive, const ReadFolder& readFolder);

    /** Marks `folder` as entered; false when it was entered already or cannot be examined. */
    bool enter (const juce::File& folder);

    /** The folders directly inside `folder`, in any order. */
    static juce::Array<juce::File> listSubFolders (const juce::File& folder);

    /** One entry of a folder. */
    struct Entry
    {
        juce::String name;
        /** A folder, or a link that leads to one. */
        bool isFolder = false;
        /** A symbolic link (to a folder, a file or nothing). */
        bool isLink = false;

        bool operator== (const Entry& other) const noexcept
        {
            return isFolder == other.isFolder && isLink == other.isLink && name == other.name;
        }
    };

    /** The entries directly inside `folder` in the directory's own order, without "." and "..";
        false when it cannot be read. Where the file system tells each entry's kind in the listing
        (most do), only links are examined: a folder of thousands of files costs one read, not a
        look at every file. */
    static bool readEntries (const juce::File& folder, std::vector<Entry>& entries);

    /** The entry `name` of `folder` (a name read from the folder: no checks). */
    static juce::File childOf (const juce::File& folder, const juce::String& name);

private:
    std::set<std::pair<dev_t, ino_t>> mEntered;
};

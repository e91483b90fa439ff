#pragma once

#include "core/ZRTFolderWalk.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <utility>
#include <vector>

/** What a group's sub-preset folder holds, as one walk found it, with the means to tell whether
    it still does. Users collect packs of tens of thousands of sub-presets; walking and sorting
    them at every arrow click froze the editor for seconds, so the listing is kept and walked
    again only when one of its folders changed.

    A folder's modification time changes when an entry is added, removed or renamed in it, and
    not for its parent: so every folder of the tree is looked at (one `stat` each, not one per
    file). A folder changed less than `freshSeconds` before the walk may change again within the
    same tick of its clock without its time moving: such a listing is not up to date, and the next
    walk reads that folder again.

    Users link folders into their packs, at times to a folder's own parent, where a plain
    recursive listing never ends. Links are followed, but every real folder is entered once, under
    its shortest path (`ZRTFolderWalk`), and every real file (its path with all links resolved) is
    listed once, where it comes first in the order shown.

    Immutable once read: any thread may read it; `read` and `isUpToDate` read the disk. */
class ZRTSubPresetGroupListing
{
public:
    static constexpr double freshSeconds = 2.0; // the coarsest common clock: FAT's two seconds

    /** The browse menu's view of the group. */
    struct Sections
    {
        /** The files directly in the group folder. */
        juce::Array<juce::File> topLevelFiles;

        /** A folder directly inside the group folder, with every sub-preset at any depth below it. */
        struct Section
        {
            juce::File folder;
            juce::Array<juce::File> files;
        };

        std::vector<Section> folders;
    };

    /** Walks `groupFolder` and everything below it. A missing folder gives an empty listing, kept
        until the folder appears.

        With `previous` (an earlier listing of the same folder), a folder unchanged since that walk
        is taken from it as it was, and not read again; with `readEveryFolder`, every folder is
        read again, and only its sorting is taken over when it lists the very same entries. */
    static std::shared_ptr<const ZRTSubPresetGroupListing> read (const juce::File& groupFolder,
                                                                 const ZRTSubPresetGroupListing* previous = nullptr,
                                                                 bool readEveryFolder = false);

    /** Whether every folder of the walk still is as it was then (same folder, same modification
        and change times), and the walk was not too close to a change to be trusted. */
    bool isUpToDate() const;

    /** Every sub-preset of the group: the folders below the group folder (at any depth) in listing
        order of their names, each with its files in listing order. Files directly in the group
        folder are not listed. */
    const juce::Array<juce::File>& getMasterFiles() const noexcept { return mMasterFiles; }

    /** The files directly in the group folder in listing order, and one section per folder
        directly inside it (in listing order of their names) with every file below it in listing
        order. */
    Sections getSections() const;

    //==============================================================================
    /** The listing order: natural, case-insensitive order of file names; names that differ only
        in case are ordered by their exact text, then by full path, so every listing is the same. */
    static int compareFileNames (const juce::File& first, const juce::File& second);

    /** `juce::String::compareNatural` without case, answering the same for any two texts, in a
        fraction of its time. */
    static int compareNaturally (const juce::String& first, const juce::String& second);

private:
    /** What tells that a folder changed: which folder it is and its two times, in nanoseconds. */
    struct Stamp
    {
        bool exists = false;
        juce::uint64 device = 0, inode = 0;
        juce::int64 modified = 0, changed = 0;

        bool operator== (const Stamp& other) const noexcept;
        static Stamp of (const juce::File& folder);
    };

    /** A "*.xml" file of a folder. */
    struct Item
    {
        juce::File file;
        juce::String name;
        /** For a link: the real path of the file it leads to. */
        juce::String linkTarget;
    };

    /** What one reading of a folder found; shared by the listings that find it unchanged. */
    struct Contents
    {
        juce::File folder;
        /** The folder directly inside the group folder that holds this one (itself when it lies
            directly inside); the group folder for the group folder itself. */
        juce::File topFolder;
        juce::String realPath;
        /** Everything in it, in the directory's order. */
        std::vector<ZRTFolderWalk::Entry> entries;
        /** Its files, in listing order. */
        std::vector<Item> items;
        juce::Array<juce::File> subFolders;
        bool anyLink = false;
        bool anyLinkedFile = false;
    };

    /** One folder of the walk. */
    struct Folder
    {
        std::shared_ptr<const Contents> contents;
        /** Taken before the folder was read. */
        Stamp stamp;
        /** Changed too shortly before the walk to be trusted. */
        bool fresh = false;
    };

    class SeenFiles;

    static std::shared_ptr<const Contents> makeContents (const juce::File& groupFolder, const juce::File& folder,
                                                         std::vector<ZRTFolderWalk::Entry> entries);

    juce::File mGroupFolder;
    Stamp mGroupStamp;
    std::vector<Folder> mFolders; // in the order of the walk: the group folder first
    /** Links to files are rare: without any, every file is one of its own. */
    bool mAnyLinkedFile = false;
    juce::Array<juce::File> mMasterFiles;
};

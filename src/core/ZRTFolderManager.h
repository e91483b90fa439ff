#pragma once

#include "core/ZRTFolderWalk.h"

#include <juce_core/juce_core.h>

/** The one place that knows the folder layout. Static functions only; every folder getter
    creates its folder when missing (except the changelog path) and nothing is cached.

    The root is the support root of the platform layer (PELLIX_SUPPORT_DIR when set, otherwise
    $XDG_DATA_HOME/Quorvel or ~/.local/share/Quorvel); the application folder is root / "Pellix".
    With no home known the root is the platform's unavailable root: the getters return paths
    below it and create nothing, and every use of those paths fails as for a missing folder. */
class ZRTFolderManager
{
public:
    enum ReadWriteErrorReason : int
    {
        DoesNotExistOrIsNotDirectory = 0,
        MissingReadAccess = 1,
        MissingWriteAccess = 2,
        FailedToAddWriteAccess = 3
    };

    static juce::String getReadWriteErrorText (ReadWriteErrorReason reason);

    static juce::File getRootFolder();
    static juce::File getAppFolder();
    static juce::File getPresetsFolder();
    static juce::File getUpdatesFolder();
    /** "Updates" / version / "Changelog.txt"; only "Updates" is created. */
    static juce::File getUpdateChangelog (const juce::String& version);
    static juce::File getSubPresetsRootFolder();
    static juce::File getSubPresetsFolder (juce::String nodeType);
    static juce::File getUserSubPresetsFolder (juce::String nodeType);

    /** Returns `folder`, first creating it (with its parents) when missing and asked to, unless
        it lies below the unavailable root. */
    static juce::File val (juce::File folder, bool createIfMissing);

    /** Pack folders directly inside "Presets", in natural, case-insensitive name order. */
    static juce::Array<juce::File> getPresetFolders();
    /** Folders directly inside the node type's sub-preset folder, in the same order. */
    static juce::Array<juce::File> getSubPresetFolders (juce::String nodeType);
    /** Every "*.xml" file anywhere below `folder`, in the same order. Links to folders are
        followed, but every real folder is entered once (under its shortest path); the walk ends
        after `maxRecursiveListingEntries` entries and enters no folder deeper than
        `maxRecursiveListingDepth` levels (each logged). */
    static juce::Array<juce::File> getPresetsForFolder (juce::File folder);

    /** Bounds of a recursive listing, far beyond any pack (a few hundred presets, a few levels). */
    static constexpr int maxRecursiveListingEntries = 100000;
    static constexpr int maxRecursiveListingDepth = ZRTFolderWalk::maxDepth;

    /** Of < > : " / \ | ? * (in this order), those that occur in `text`, concatenated. */
    static juce::String findForbiddenCharacters (const juce::String& text);

    /** True when `file`'s parent folder exists and can be read and written and `file`, when it
        exists, can be read and written. A missing write permission is repaired by adding the
        owner's write bit, and counts as success only when the entry is writable afterwards.
        Each problem is logged. Never throws, never asks the user. */
    static bool verifyReadWriteAccess (const juce::File& file);

    static void _logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent);

private:
    static juce::Array<juce::File> _listSorted (const juce::File& folder, int whatToLookFor,
                                                bool recursive, const juce::String& wildcard);
    /** Adds the owner's write bit; true when the entry is writable afterwards. */
    static bool _addWriteAccess (const juce::File& entry);
};

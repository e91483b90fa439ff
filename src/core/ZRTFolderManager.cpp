/*
 * Resolves and creates the application's folders below the platform support root, lists preset
 * packs and preset files in sorted order, and checks and repairs read-write access. Each folder
 * getter starts from its parent getter, and each result passes through val, which creates missing
 * folders. Listings go through _listSorted: it runs either a flat directory iteration or
 * listRecursively, which is bounded by ZRTFolderWalk and an entry cap, and it sorts by
 * FileNameOrder in both cases. verifyReadWriteAccess checks the parent before the file, logs each
 * problem through _logReadWriteError and repairs write permission with _addWriteAccess.
 */
#include "core/ZRTFolderManager.h"

#include "core/ZRTFolderWalk.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTSupportPaths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace
{
/** Natural, case-insensitive order of file names with their extensions. */
struct FileNameOrder
{
    // compareNatural with false ignores case and compares digit runs by value, so "Pack 2" sorts
    // before "Pack 10".
    static int compareElements (const juce::File& a, const juce::File& b)
    {
        return a.getFileName().compareNatural (b.getFileName(), false);
    }
};

bool isReadable (const juce::File& entry)
{
    // Checks R_OK for the process's real user; a missing entry fails as well.
    return ::access (entry.getFullPathName().toRawUTF8(), R_OK) == 0;
}
} // namespace

juce::String ZRTFolderManager::getReadWriteErrorText (ReadWriteErrorReason reason)
{
    switch (reason)
    {
        case DoesNotExistOrIsNotDirectory: return "DOES NOT EXIST OR IS NOT DIRECTORY";
        case MissingReadAccess:            return "MISSING READ ACCESS";
        case MissingWriteAccess:           return "MISSING WRITE ACCESS";
        case FailedToAddWriteAccess:       return "FAILED TO ADD WRITE ACCESS";
        default:                           return {};
    }
}

// The folder is returned even when creation fails, so callers may get a path that does not exist.
// createDirectory also makes missing parents.
juce::File ZRTFolderManager::val (juce::File folder, bool createIfMissing)
{
    // Without a home there is no support folder to make, and nowhere else to make it.
    if (createIfMissing && ! folder.exists() && ! ZRTSupportPaths::isUnavailable (folder))
        folder.createDirectory();

    return folder;
}

juce::File ZRTFolderManager::getRootFolder()
{
    return val (ZRTSupportPaths::getSupportRoot(), true);
}

juce::File ZRTFolderManager::getAppFolder()
{
    return val (getRootFolder().getChildFile ("Pellix"), true);
}

juce::File ZRTFolderManager::getPresetsFolder()
{
    return val (getAppFolder().getChildFile ("Presets"), true);
}

juce::File ZRTFolderManager::getUpdatesFolder()
{
    return val (getAppFolder().getChildFile ("Updates"), true);
}

juce::File ZRTFolderManager::getUpdateChangelog (const juce::String& version)
{
    return getUpdatesFolder().getChildFile (version).getChildFile ("Changelog.txt");
}

juce::File ZRTFolderManager::getSubPresetsRootFolder()
{
    return val (getAppFolder().getChildFile ("SubPresets"), true);
}

juce::File ZRTFolderManager::getSubPresetsFolder (juce::String nodeType)
{
    return val (getSubPresetsRootFolder().getChildFile (nodeType), true);
}

juce::File ZRTFolderManager::getUserSubPresetsFolder (juce::String nodeType)
{
    // One call creates the whole chain in turn: root, Pellix, SubPresets, the node type folder and
    // User.
    return val (getSubPresetsFolder (nodeType).getChildFile ("User"), true);
}

namespace
{
/** A recursive listing through `ZRTFolderWalk` (links followed, every real folder once), also
    bounded in entries for trees that are simply absurd. */
juce::Array<juce::File> listRecursively (const juce::File& top, int whatToLookFor, const juce::String& wildcard)
{
    juce::Array<juce::File> result;
    int entriesSeen = 0;

    const auto matches = [&wildcard] (const juce::File& file)
    {
        // Case is ignored in matching only on file systems that ignore it.
        return file.getFileName().matchesWildcard (wildcard, ! juce::File::areFileNamesCaseSensitive());
    };

    const auto readFolder = [&] (const juce::File& folder, juce::Array<juce::File>& subFolders)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            // Every entry counts against the cap, whether it matches or not, across all folders.
            // Returning false ends the walk.
            if (++entriesSeen > ZRTFolderManager::maxRecursiveListingEntries)
                return false;

            const auto file = entry.getFile();

            if (! entry.isDirectory())
            {
                if ((whatToLookFor & juce::File::findFiles) != 0 && matches (file))
                    result.add (file);
                continue;
            }

            if ((whatToLookFor & juce::File::findDirectories) != 0 && matches (file))
                result.add (file);

            // Every folder is handed back for descent, whether or not its name matched.
            subFolders.add (file);
        }

        return true;
    };

    const auto walk = ZRTFolderWalk().walk (top, true, readFolder);

    if (walk.linksNotFollowed > 0)
        ZRTLogger::writeToLogStatic ("Folder listing did not follow " + juce::String (walk.linksNotFollowed)
                                         + " links to folders it lists already: " + top.getFullPathName(),
                                     ZRTLogLevel::Warn);

    // The message names both bounds, since walk.stopped does not say which one was hit.
    if (walk.stopped)
        ZRTLogger::writeToLogStatic ("Folder listing stopped after "
                                         + juce::String (ZRTFolderManager::maxRecursiveListingEntries) + " entries or "
                                         + juce::String (ZRTFolderManager::maxRecursiveListingDepth)
                                         + " levels: " + top.getFullPathName(),
                                     ZRTLogLevel::Warn);

    return result;
}
} // namespace

juce::Array<juce::File> ZRTFolderManager::_listSorted (const juce::File& folder, int whatToLookFor,
                                                       bool recursive, const juce::String& wildcard)
{
    juce::Array<juce::File> result;

    if (! folder.isDirectory())
        return result;

    // The flat branch lets the iterator filter by wildcard and type, while the recursive one
    // filters in listRecursively; both results are sorted below.
    if (recursive)
    {
        result = listRecursively (folder, whatToLookFor, wildcard);
    }
    else
    {
        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, wildcard, whatToLookFor))
            result.add (entry.getFile());
    }

    FileNameOrder order;
    result.sort (order);
    return result;
}

juce::Array<juce::File> ZRTFolderManager::getPresetFolders()
{
    return _listSorted (getPresetsFolder(), juce::File::findDirectories, false, "*");
}

juce::Array<juce::File> ZRTFolderManager::getSubPresetFolders (juce::String nodeType)
{
    return _listSorted (getSubPresetsFolder (nodeType), juce::File::findDirectories, false, "*");
}

juce::Array<juce::File> ZRTFolderManager::getPresetsForFolder (juce::File folder)
{
    return _listSorted (folder, juce::File::findFiles, true, "*.xml");
}

juce::String ZRTFolderManager::findForbiddenCharacters (const juce::String& text)
{
    static const char* const forbidden[] = { "<", ">", ":", "\"", "/", "\\", "|", "?", "*" };
    juce::String found;

    // Example: "a/b?c/" gives "/?". Each character appears once, in table order, however often it
    // occurs.
    for (const auto* character : forbidden)
        if (text.contains (character))
            found << character;

    return found;
}

void ZRTFolderManager::_logReadWriteError (const juce::File& file, ReadWriteErrorReason reason, bool isParent)
{
    // Example: a failed read on a parent logs "PARENT MISSING READ ACCESS: " followed by the path.
    // MissingWriteAccess is only a warning because a repair attempt follows it.
    const auto text = juce::String (isParent ? "PARENT " : "") + getReadWriteErrorText (reason) + ": " + file.getFullPathName();
    ZRTLogger::writeToLogStatic (text, reason == MissingWriteAccess ? ZRTLogLevel::Warn : ZRTLogLevel::Error);
}

bool ZRTFolderManager::_addWriteAccess (const juce::File& entry)
{
    // st_mode is read first so that the chmod keeps the existing bits; the 07777 mask keeps the
    // permission, setuid, setgid and sticky bits and drops the file-type bits.
    struct stat info {};
    const auto path = entry.getFullPathName();

    if (::stat (path.toRawUTF8(), &info) != 0)
        return false;

    // Only the owner's write bit: a repair must never open the entry to other users.
    if (::chmod (path.toRawUTF8(), (info.st_mode & 07777) | S_IWUSR) != 0)
        return false;

    return entry.hasWriteAccess();
}

bool ZRTFolderManager::verifyReadWriteAccess (const juce::File& file)
{
    const auto parent = file.getParentDirectory();

    // The parent is checked completely, including a write repair, before the file. A file that
    // does not exist yet then passes.
    if (! parent.isDirectory())
    {
        _logReadWriteError (parent, DoesNotExistOrIsNotDirectory, true);
        return false;
    }

    if (! isReadable (parent))
    {
        _logReadWriteError (parent, MissingReadAccess, true);
        return false;
    }

    if (! parent.hasWriteAccess())
    {
        _logReadWriteError (parent, MissingWriteAccess, true);

        if (! _addWriteAccess (parent))
        {
            _logReadWriteError (parent, FailedToAddWriteAccess, true);
            return false;
        }
    }

    if (! file.exists())
        return true;

    if (! isReadable (file))
    {
        _logReadWriteError (file, MissingReadAccess, false);
        return false;
    }

    if (file.hasWriteAccess())
        return true;

    // Logged as a warning even when the repair below succeeds, so every repair leaves a trace.
    _logReadWriteError (file, MissingWriteAccess, false);

    if (! _addWriteAccess (file))
    {
        _logReadWriteError (file, FailedToAddWriteAccess, false);
        return false;
    }

    return true;
}

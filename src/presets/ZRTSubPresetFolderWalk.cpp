#include "presets/ZRTSubPresetFolderWalk.h"

#include <climits>
#include <cstdlib>

namespace ZRTSubPresetFolderWalk
{
namespace
{
/** The path with every link resolved; the plain path when it cannot be resolved (gone, or a
    dangling link). */
juce::String realPathOf (const juce::File& file)
{
    char buffer[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);

    return file.getFullPathName();
}
} // namespace

juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive, Seen& seen)
{
    if (! folder.isDirectory())
        return {};

    const auto readFolder = [] (const juce::File& current, juce::Array<juce::File>& subFolders)
    {
        subFolders = ZRTFolderWalk::listSubFolders (current);
        return true;
    };

    return seen.folders.walk (folder, recursive, readFolder).folders;
}

juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive, Seen& seen)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    // One listing per folder gives both its files and the folders to walk into.
    const auto whatToLookFor = recursive ? juce::File::findFilesAndDirectories : juce::File::findFiles;

    const auto readFolder = [&] (const juce::File& current, juce::Array<juce::File>& subFolders)
    {
        for (const auto& entry : juce::RangedDirectoryIterator (current, false, "*", whatToLookFor))
        {
            const auto file = entry.getFile();

            if (entry.isDirectory())
                subFolders.add (file);
            else if (file.getFileName().matchesWildcard (wildcard, ! juce::File::areFileNamesCaseSensitive())
                     && seen.files.insert (realPathOf (file)).second)
                found.add (file);
        }

        return true;
    };

    seen.folders.walk (folder, recursive, readFolder);
    return found;
}
} // namespace ZRTSubPresetFolderWalk

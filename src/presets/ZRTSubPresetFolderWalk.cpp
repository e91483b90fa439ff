#include "presets/ZRTSubPresetFolderWalk.h"

#include <climits>
#include <cstdlib>

namespace ZRTSubPresetFolderWalk
{
namespace
{
/** Far deeper than any pack; a last guard for links whose real paths cannot be resolved. */
constexpr int maximumDepth = 32;

/** The folders directly inside `folder`: real folders before links to folders, each group in
    name order, so that a folder reachable both directly and through a link keeps its own path,
    whatever order the file system lists them in. */
juce::Array<juce::File> childFoldersInWalkOrder (const juce::File& folder)
{
    juce::Array<juce::File> children;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        children.add (entry.getFile());

    struct Order
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            if (a.isSymbolicLink() != b.isSymbolicLink())
                return a.isSymbolicLink() ? 1 : -1;

            return a.getFullPathName().compare (b.getFullPathName());
        }
    } order;

    children.sort (order);
    return children;
}

/** The folders below `folder` in breadth-first order, so a folder met at a shallow depth is
    listed under that path rather than under a deeper link that leads to it; only the first level
    unless `recursive`. */
juce::Array<juce::File> walkFolders (const juce::File& folder, bool recursive, Seen& seen)
{
    juce::Array<juce::File> found;
    juce::Array<juce::File> level { folder };

    for (int depth = 0; ! level.isEmpty() && depth < maximumDepth; ++depth)
    {
        juce::Array<juce::File> nextLevel;

        for (const auto& current : level)
            for (const auto& child : childFoldersInWalkOrder (current))
                if (enterFolder (child, seen))
                    nextLevel.add (child);

        found.addArray (nextLevel);

        if (! recursive)
            break;

        level = std::move (nextLevel);
    }

    return found;
}
} // namespace

juce::String realPathOf (const juce::File& file)
{
    char buffer[PATH_MAX];

    if (::realpath (file.getFullPathName().toRawUTF8(), buffer) != nullptr)
        return juce::String::fromUTF8 (buffer);

    return file.getFullPathName();
}

bool enterFolder (const juce::File& folder, Seen& seen)
{
    return seen.folders.insert (realPathOf (folder)).second;
}

juce::Array<juce::File> findFolders (const juce::File& folder, bool recursive, Seen& seen)
{
    if (! folder.isDirectory())
        return {};

    enterFolder (folder, seen);
    return walkFolders (folder, recursive, seen);
}

juce::Array<juce::File> findFiles (const juce::File& folder, const juce::String& wildcard, bool recursive, Seen& seen)
{
    juce::Array<juce::File> found;

    if (! folder.isDirectory())
        return found;

    enterFolder (folder, seen);
    juce::Array<juce::File> folders { folder };

    if (recursive)
        folders.addArray (walkFolders (folder, true, seen));

    for (const auto& each : folders)
        for (const auto& entry : juce::RangedDirectoryIterator (each, false, wildcard, juce::File::findFiles))
            if (seen.files.insert (realPathOf (entry.getFile())).second)
                found.add (entry.getFile());

    return found;
}
} // namespace ZRTSubPresetFolderWalk

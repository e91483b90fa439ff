#include "core/ZRTFolderWalk.h"

#include <sys/stat.h>

namespace
{
bool readIdentity (const juce::File& folder, std::pair<dev_t, ino_t>& identity)
{
    struct stat info {};

    if (::stat (folder.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    identity = { info.st_dev, info.st_ino };
    return true;
}

/** Real folders before links to folders, each group in name order. */
void sortIntoWalkOrder (juce::Array<juce::File>& folders)
{
    juce::Array<juce::File> links;

    for (int i = folders.size(); --i >= 0;)
        if (folders.getReference (i).isSymbolicLink())
            links.add (folders.removeAndReturn (i));

    struct PathOrder
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            return a.getFullPathName().compare (b.getFullPathName());
        }
    } order;

    folders.sort (order);
    links.sort (order);
    folders.addArray (links);
}
} // namespace

bool ZRTFolderWalk::enter (const juce::File& folder)
{
    std::pair<dev_t, ino_t> identity;
    return readIdentity (folder, identity) && mEntered.insert (identity).second;
}

juce::Array<juce::File> ZRTFolderWalk::listSubFolders (const juce::File& folder)
{
    juce::Array<juce::File> subFolders;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findDirectories))
        subFolders.add (entry.getFile());

    return subFolders;
}

ZRTFolderWalk::Result ZRTFolderWalk::walk (const juce::File& top, bool recursive, const ReadFolder& readFolder)
{
    Result result;
    std::pair<dev_t, ino_t> identity;

    if (! readIdentity (top, identity))
        return result;

    mEntered.insert (identity);
    juce::Array<juce::File> level { top };

    for (int depth = 0; ! level.isEmpty(); ++depth)
    {
        juce::Array<juce::File> nextLevel;

        for (const auto& folder : level)
        {
            juce::Array<juce::File> subFolders;

            if (! readFolder (folder, subFolders))
            {
                result.stopped = true;
                return result;
            }

            sortIntoWalkOrder (subFolders);

            for (const auto& subFolder : subFolders)
            {
                if (! readIdentity (subFolder, identity))
                    continue;

                if (mEntered.count (identity) != 0)
                {
                    ++result.linksNotFollowed;
                    continue;
                }

                if (depth + 1 > maxDepth)
                {
                    result.stopped = true;
                    continue;
                }

                mEntered.insert (identity);
                nextLevel.add (subFolder);
            }
        }

        result.folders.addArray (nextLevel);

        if (! recursive)
            break;

        level = std::move (nextLevel);
    }

    return result;
}

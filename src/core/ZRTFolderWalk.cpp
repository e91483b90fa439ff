/*
 * Walks a folder tree breadth-first, one level at a time, with a caller-supplied reader listing
 * each folder's subfolders. Each folder is identified by the device and inode that stat reports,
 * and these identities are kept in `mEntered` for the life of the object, so they carry over from
 * one walk to the next. Each level's subfolders are sorted, checked against that set and the depth
 * limit, and then become the next level. `readEntries` lists a folder's entries, asking the file
 * system about an entry only when the listing leaves its kind open or it is a link.
 */
#include "core/ZRTFolderWalk.h"

#include <cstring>
#include <dirent.h>
#include <sys/stat.h>

#include <memory>

namespace
{
// stat follows links, so a link and the folder it leads to give the same pair; a dangling link
// gives false.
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

    // Walking backwards keeps removeAndReturn from shifting entries not yet visited.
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
    // insert's second is false for an identity already held, so a second call on the same folder
    // returns false.
    return readIdentity (folder, identity) && mEntered.insert (identity).second;
}

juce::Array<juce::File> ZRTFolderWalk::listSubFolders (const juce::File& folder)
{
    juce::Array<juce::File> subFolders;
    std::vector<Entry> entries;
    readEntries (folder, entries);

    for (const auto& entry : entries)
        if (entry.isFolder)
            subFolders.add (childOf (folder, entry.name));

    return subFolders;
}

juce::File ZRTFolderWalk::childOf (const juce::File& folder, const juce::String& name)
{
    const auto& path = folder.getFullPathName();
    // A root of "/" gives "/a", not "//a".
    return juce::File::createFileWithoutCheckingPath (path.endsWithChar ('/') ? path + name : path + "/" + name);
}

bool ZRTFolderWalk::readEntries (const juce::File& folder, std::vector<Entry>& entries)
{
    // closedir runs on every way out of this function.
    const std::unique_ptr<DIR, int (*) (DIR*)> directory (::opendir (folder.getFullPathName().toRawUTF8()), ::closedir);

    if (directory == nullptr)
        return false;

    while (const auto* found = ::readdir (directory.get()))
    {
        const char* name = found->d_name;

        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0)
            continue;

        Entry entry;
        entry.name = juce::String::fromUTF8 (name);
        auto type = found->d_type;

        // Examined only where the listing does not tell, and for links, to see where they lead.
        if (type == DT_UNKNOWN || type == DT_LNK)
        {
            const auto path = childOf (folder, entry.name).getFullPathName();
            struct stat info {};

            // lstat does not follow the link, so a link is seen as one; anything neither link nor
            // folder counts as a plain file.
            if (type == DT_UNKNOWN && ::lstat (path.toRawUTF8(), &info) == 0)
                type = S_ISLNK (info.st_mode) ? DT_LNK : (S_ISDIR (info.st_mode) ? DT_DIR : DT_REG);

            if (type == DT_LNK)
            {
                entry.isLink = true;
                // stat follows the link; a dangling link is no folder.
                entry.isFolder = ::stat (path.toRawUTF8(), &info) == 0 && S_ISDIR (info.st_mode);
            }
        }

        if (! entry.isLink)
            entry.isFolder = type == DT_DIR;

        entries.push_back (std::move (entry));
    }

    return true;
}

ZRTFolderWalk::Result ZRTFolderWalk::walk (const juce::File& top, bool recursive, const ReadFolder& readFolder)
{
    Result result;
    std::pair<dev_t, ino_t> identity;

    if (! readIdentity (top, identity))
        return result;

    // A link back to the top then counts in linksNotFollowed instead of being walked again.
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
                // Subfolders that cannot be examined are skipped without being counted or stopping
                // the walk.
                if (! readIdentity (subFolder, identity))
                    continue;

                if (mEntered.count (identity) != 0)
                {
                    ++result.linksNotFollowed;
                    continue;
                }

                // The top is depth 0, so with maxDepth 32 the folders 33 levels down are left out,
                // while their siblings and the rest of the level go on.
                if (depth + 1 > maxDepth)
                {
                    result.stopped = true;
                    continue;
                }

                // Marked at once, so a second path to this folder within the same level is counted
                // as met again.
                mEntered.insert (identity);
                nextLevel.add (subFolder);
            }
        }

        result.folders.addArray (nextLevel);

        // Without recursion only the folders directly inside the top are entered.
        if (! recursive)
            break;

        level = std::move (nextLevel);
    }

    return result;
}

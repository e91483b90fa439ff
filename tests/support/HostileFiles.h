#pragma once

// Files that a user's support folder may hold by accident or by malice, made for real in a
// temporary folder: links that lead back up the tree, named pipes where files belong, and
// settings documents that the framework's XML reader cannot survive, files that take no room
// however large they claim to be; and a record of a folder, to show that a run changed nothing.

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellix::test
{
/** Makes `link` a symbolic link whose text is `target` (not resolved); false on failure. */
inline bool makeSymbolicLink (const juce::File& link, const juce::String& target)
{
    return ::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

/** Makes `file` a named pipe; opening it for reading blocks until a writer comes. */
inline bool makeNamedPipe (const juce::File& file)
{
    return ::mkfifo (file.getFullPathName().toRawUTF8(), 0644) == 0;
}

inline bool isNamedPipe (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

inline bool isSymbolicLinkTo (const juce::File& link, const juce::String& target)
{
    char text[4096] = {};
    const auto length = ::readlink (link.getFullPathName().toRawUTF8(), text, sizeof (text) - 1);
    return length >= 0 && juce::String::fromUTF8 (text, static_cast<int> (length)) == target;
}

/** A settings document with `levels` elements nested inside its root. */
inline juce::String deeplyNestedSettings (int levels)
{
    juce::MemoryOutputStream text;
    text << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\">";

    for (int i = 0; i < levels; ++i)
        text << "<a>";

    for (int i = 0; i < levels; ++i)
        text << "</a>";

    text << "</GLOBAL_INFO>\r\n";
    return text.toString();
}

/** A settings document whose root holds a processing instruction before its text: the
    framework's reader never returns from it. */
inline juce::String settingsWithProcessingInstruction()
{
    return "<GLOBAL_INFO><?pi x?>text</GLOBAL_INFO>";
}

/** Writes a well-formed settings document of at least `bytes` bytes (one long attribute). */
inline bool writeHugeSettings (const juce::File& file, juce::int64 bytes)
{
    juce::FileOutputStream out (file);

    if (! out.openedOk())
        return false;

    out.setPosition (0);
    out.truncate();
    out << "<GLOBAL_INFO TOOLTIP_STATE=\"0\" FILLER=\"";
    const juce::String chunk = juce::String::repeatedString ("x", 65536);

    for (juce::int64 written = 0; written < bytes; written += 65536)
        out << chunk;

    out << "\"/>\r\n";
    return out.getStatus().wasOk();
}
/** A file of `bytes` bytes that takes no room on disk (a hole). */
inline bool makeSparseFile (const juce::File& file, juce::int64 bytes)
{
    const int fd = ::open (file.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool ok = fd >= 0 && ::ftruncate (fd, static_cast<off_t> (bytes)) == 0;

    if (fd >= 0)
        ::close (fd);

    return ok;
}

/** Every entry below `root`, unfollowed, by its path below `root`: a regular file by its mode,
    size and modification time (to the nanosecond), a link by its text, anything else by its
    kind. A write, a trim or a change of rights shows in it, also one made through a link. Never
    opens a file, so a named pipe there cannot block it. */
inline juce::StringPairArray snapshotFolder (const juce::File& root)
{
    juce::StringPairArray snapshot;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories, juce::File::FollowSymlinks::no))
    {
        const auto& file = entry.getFile();
        const auto key = file.getRelativePathFrom (root);
        struct stat info {};

        if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
            snapshot.set (key, "gone");
        else if (S_ISLNK (info.st_mode))
            snapshot.set (key, "link to " + file.getNativeLinkedTarget());
        else if (S_ISDIR (info.st_mode))
            snapshot.set (key, "folder, mode " + juce::String::toHexString (static_cast<int> (info.st_mode & 07777)));
        else if (! S_ISREG (info.st_mode))
            snapshot.set (key, "special file");
        else
            snapshot.set (key, "mode " + juce::String::toHexString (static_cast<int> (info.st_mode & 07777)) + ", "
                                   + juce::String (static_cast<juce::int64> (info.st_size)) + " bytes, modified "
                                   + juce::String (static_cast<juce::int64> (info.st_mtim.tv_sec)) + "."
                                   + juce::String (static_cast<juce::int64> (info.st_mtim.tv_nsec)));
    }

    return snapshot;
}

/** A snapshot as text, one entry a line in path order; empty for an empty folder. */
inline juce::String describeSnapshot (const juce::StringPairArray& snapshot)
{
    auto keys = snapshot.getAllKeys();
    keys.sort (false);
    juce::String text;

    for (const auto& key : keys)
        text << key << ": " << snapshot[key] << "\n";

    return text;
}

inline juce::String describeFolder (const juce::File& root) { return describeSnapshot (snapshotFolder (root)); }

/** How many lines of `text` contain `fragment`. */
inline int countLinesContaining (const juce::String& text, const juce::String& fragment)
{
    int count = 0;

    for (const auto& line : juce::StringArray::fromLines (text))
        count += line.contains (fragment) ? 1 : 0;

    return count;
}
} // namespace pellix::test

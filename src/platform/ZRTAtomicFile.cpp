/*
 * Replaces a file's content by writing it to a fresh hidden sibling, flushing it with fsync and
 * renaming it over the target, so the target holds either the old content or the whole new
 * content. makeTemporarySibling and isTemporaryNameOf share one name pattern.
 * removeStaleTemporaries uses that pattern to find siblings left by writes that never reached the
 * rename. renameOver is that last step and needs both paths on one file system.
 */
#include "platform/ZRTAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

juce::File ZRTAtomicFile::makeTemporarySibling (const juce::File& target)
{
    // A name that is already taken is never overwritten: replaceContent opens this name with
    // O_EXCL and fails instead.
    return target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
}

bool ZRTAtomicFile::isTemporaryNameOf (const juce::String& name, const juce::File& target)
{
    const auto prefix = "." + target.getFileName() + ".tmp-";

    if (! name.startsWith (prefix))
        return false;

    const auto digits = name.substring (prefix.length());
    // For target "a.json", ".a.json.tmp-3f" matches, while ".a.json.tmp-", ".a.json.tmp-3F" and a
    // 17-digit suffix do not.
    return digits.length() >= 1 && digits.length() <= 16 && digits.containsOnly ("0123456789abcdef");
}

int ZRTAtomicFile::removeStaleTemporaries (const juce::File& target, juce::RelativeTime minimumAge)
{
    // Working relative to this descriptor keeps each fstatat and unlinkat in the same folder even
    // if its path changes meanwhile.
    const int folder = ::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folder < 0)
        return 0;

    // The listing owns `folder` from here and closes it.
    DIR* listing = ::fdopendir (folder);

    if (listing == nullptr)
    {
        ::close (folder);
        return 0;
    }

    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    // Files modified after this moment are kept: with now at 1000.5 s and a 60 s minimum age, a
    // file from 940.0 goes and one from 941.0 stays.
    const auto newestRemoved = static_cast<double> (now.tv_sec) + now.tv_nsec * 1.0e-9 - minimumAge.inSeconds();
    int removed = 0;

    for (int scanned = 0; scanned < maxEntriesScanned; ++scanned)
    {
        const dirent* entry = ::readdir (listing);

        if (entry == nullptr)
            break;

        if (! isTemporaryNameOf (juce::String::fromUTF8 (entry->d_name), target))
            continue;

        struct stat info {};

        // AT_SYMLINK_NOFOLLOW describes a link itself, so a link with a matching name fails
        // S_ISREG and is skipped.
        if (::fstatat (folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || ! S_ISREG (info.st_mode))
            continue;

        if (static_cast<double> (info.st_mtim.tv_sec) + info.st_mtim.tv_nsec * 1.0e-9 > newestRemoved)
            continue;

        // Whatever took the name since (a link, a folder) is never followed: unlinkat removes
        // a link itself and refuses a folder.
        if (::unlinkat (folder, entry->d_name, 0) == 0)
            ++removed;
    }

    ::closedir (listing);
    return removed;
}

bool ZRTAtomicFile::renameOver (const juce::File& source, const juce::File& target)
{
    return std::rename (source.getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;
}

bool ZRTAtomicFile::replaceContent (const juce::File& target, const void* data, size_t size)
{
    const auto temporary = makeTemporarySibling (target);
    const int fd = ::open (temporary.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);

    if (fd < 0)
        return false;

    auto* bytes = static_cast<const char*> (data);
    bool ok = true;

    while (size > 0)
    {
        const auto written = ::write (fd, bytes, size);

        if (written < 0 && errno == EINTR)
            continue;

        // A write of zero bytes while bytes are left counts as failure, so the loop cannot spin.
        if (written <= 0)
        {
            ok = false;
            break;
        }

        bytes += written;
        size -= static_cast<size_t> (written);
    }

    // Both calls run even after a failed write, so the descriptor is always closed.
    ok = (::fsync (fd) == 0) && ok;
    ok = (::close (fd) == 0) && ok;

    if (ok && renameOver (temporary, target))
        return true;

    temporary.deleteFile();
    return false;
}

bool ZRTAtomicFile::replaceContent (const juce::File& target, const juce::String& text)
{
    return replaceContent (target, text.toRawUTF8(), text.getNumBytesAsUTF8());
}

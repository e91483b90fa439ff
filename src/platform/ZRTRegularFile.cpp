#include "platform/ZRTRegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZRTRegularFile
{
juce::String Result::describeFailure() const
{
    switch (status)
    {
        case Status::read:       return {};
        case Status::missing:    return "no such file";
        case Status::notRegular: return "not a regular file";
        case Status::tooLarge:   return "file too large";
        case Status::unreadable: return "file could not be read";
    }

    return {};
}

namespace
{
/** Opens `file` for reading when it is a regular file: its descriptor, or -1 with `result`'s
    status saying why not. `info` then describes what was opened. */
int openRegular (const juce::File& file, Links links, Result& result, struct stat& info)
{
    const auto path = file.getFullPathName();
    const auto refuseLinks = links == Links::refuse;

    if ((refuseLinks ? ::lstat (path.toRawUTF8(), &info) : ::stat (path.toRawUTF8(), &info)) != 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
        return -1;
    }

    if (! S_ISREG (info.st_mode))
    {
        // A folder is no file at all, as for the framework's existsAsFile.
        result.status = S_ISDIR (info.st_mode) ? Status::missing : Status::notRegular;
        return -1;
    }

    // Without O_NONBLOCK, a pipe put in the file's place since the check above would block the
    // open (and O_NOFOLLOW keeps out a link put there); the type is checked again on what was
    // really opened.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (refuseLinks ? O_NOFOLLOW : 0));

    if (fd < 0)
    {
        result.status = refuseLinks && errno == ELOOP ? Status::notRegular : Status::unreadable;
        return -1;
    }

    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        result.status = S_ISREG (info.st_mode) ? Status::unreadable : Status::notRegular;
        ::close (fd);
        return -1;
    }

    return fd;
}

Result finish (int fd, Result result, Status status)
{
    ::close (fd);
    result.status = status;

    if (status != Status::read)
        result.bytes.reset();

    return result;
}
} // namespace

Result read (const juce::File& file, juce::int64 maxBytes, Links links)
{
    Result result;
    struct stat info {};
    const int fd = openRegular (file, links, result, info);

    if (fd < 0)
        return result;

    if (info.st_size > maxBytes)
        return finish (fd, std::move (result), Status::tooLarge);

    // One byte more than allowed tells a file that grew since its size was taken.
    const auto capacity = static_cast<size_t> (maxBytes) + 1;
    juce::MemoryOutputStream content (static_cast<size_t> (info.st_size) + 1);
    char buffer[65536];

    for (;;)
    {
        const auto count = ::read (fd, buffer, sizeof (buffer));

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return finish (fd, std::move (result), Status::unreadable);

        if (count == 0)
            break;

        content.write (buffer, static_cast<size_t> (count));

        if (content.getDataSize() >= capacity)
            return finish (fd, std::move (result), Status::tooLarge);
    }

    result.bytes = content.getMemoryBlock();
    return finish (fd, std::move (result), Status::read);
}

Result readLast (const juce::File& file, juce::int64 maxBytes)
{
    Result result;
    struct stat info {};
    const int fd = openRegular (file, Links::refuse, result, info);

    if (fd < 0)
        return result;

    // A file that shrinks meanwhile gives what is left of that tail.
    const auto wanted = static_cast<size_t> (juce::jlimit<juce::int64> (0, maxBytes, info.st_size));
    auto offset = static_cast<off_t> (info.st_size - static_cast<juce::int64> (wanted));
    result.bytes.setSize (wanted);
    size_t got = 0;

    while (got < wanted)
    {
        const auto count = ::pread (fd, static_cast<char*> (result.bytes.getData()) + got, wanted - got, offset);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
            return finish (fd, std::move (result), Status::unreadable);

        if (count == 0)
            break;

        got += static_cast<size_t> (count);
        offset += count;
    }

    result.bytes.setSize (got);
    return finish (fd, std::move (result), Status::read);
}

int openForAppend (const char* path)
{
    // O_NOFOLLOW: through a link the log would be appended to, or create, a file anywhere.
    const int fd = ::open (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW, 0644);

    if (struct stat info {}; fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
        ::close (fd);
        errno = EINVAL;
        return -1;
    }

    return fd;
}
} // namespace ZRTRegularFile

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

Result read (const juce::File& file, juce::int64 maxBytes)
{
    Result result;
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0)
    {
        result.status = errno == ENOENT || errno == ENOTDIR ? Status::missing : Status::unreadable;
        return result;
    }

    if (! S_ISREG (info.st_mode))
    {
        // A folder is no file at all, as for the framework's existsAsFile.
        result.status = S_ISDIR (info.st_mode) ? Status::missing : Status::notRegular;
        return result;
    }

    // Without O_NONBLOCK, a pipe put in the file's place since the check above would block the
    // open; the type is checked again on what was really opened.
    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);

    if (fd < 0)
    {
        result.status = Status::unreadable;
        return result;
    }

    const auto finish = [fd, &result] (Status status) -> Result
    {
        ::close (fd);
        result.status = status;

        if (status != Status::read)
            result.bytes.reset();

        return std::move (result);
    };

    if (::fstat (fd, &info) != 0)
        return finish (Status::unreadable);

    if (! S_ISREG (info.st_mode))
        return finish (Status::notRegular);

    if (info.st_size > maxBytes)
        return finish (Status::tooLarge);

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
            return finish (Status::unreadable);

        if (count == 0)
            break;

        content.write (buffer, static_cast<size_t> (count));

        if (content.getDataSize() >= capacity)
            return finish (Status::tooLarge);
    }

    result.bytes = content.getMemoryBlock();
    return finish (Status::read);
}

int openForAppend (const char* path)
{
    const int fd = ::open (path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);

    if (struct stat info {}; fd >= 0 && (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)))
    {
        ::close (fd);
        errno = EINVAL;
        return -1;
    }

    return fd;
}
} // namespace ZRTRegularFile

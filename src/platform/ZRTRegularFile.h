#pragma once

#include <juce_core/juce_core.h>

/** Reads files that the user's folders may hold in any form: only regular files are opened
    (a named pipe or a device in place of a file would block the open or the read for ever), and
    only up to a size the caller names, so a huge file is refused unread.

    Any thread; allocates. */
namespace ZRTRegularFile
{
enum class Status
{
    read,
    missing,
    notRegular,
    tooLarge,
    unreadable
};

struct Result
{
    Status status = Status::missing;
    /** The whole content when `status` is `read`; empty otherwise. */
    juce::MemoryBlock bytes;

    bool wasRead() const noexcept { return status == Status::read; }
    /** Why nothing was read, for the log; empty when the file was read. */
    juce::String describeFailure() const;
};

/** Reads all of `file` when it is a regular file of at most `maxBytes` bytes. */
Result read (const juce::File& file, juce::int64 maxBytes);

/** A descriptor for appending to the regular file at `path` (made when missing), or -1 with
    `errno` set (EINVAL when something else stands there). Never blocks: a named pipe in the
    file's place would hold the open until some reader came. The caller closes it. */
int openForAppend (const char* path);
} // namespace ZRTRegularFile

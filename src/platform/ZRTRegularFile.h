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

/** Whether a symbolic link in the file's place leads to its target, or is refused like any
    other entry that is not a regular file (for files only this product writes, where a link
    could only lead outside). */
enum class Links
{
    follow,
    refuse
};

/** Reads all of `file` when it is a regular file of at most `maxBytes` bytes. */
Result read (const juce::File& file, juce::int64 maxBytes, Links links = Links::follow);

/** Reads the last `maxBytes` bytes of `file` (all of it when shorter) when it is a regular file;
    a link in its place is refused. */
Result readLast (const juce::File& file, juce::int64 maxBytes);

/** A descriptor for appending to the regular file at `path` (made when missing), or -1 with
    `errno` set (ELOOP for a symbolic link in its place, EINVAL when something else that is not a
    regular file stands there). Never blocks: a named pipe in the file's place would hold the open
    until some reader came. Never follows a link, nor makes a link's target. The caller closes it. */
int openForAppend (const char* path);
} // namespace ZRTRegularFile

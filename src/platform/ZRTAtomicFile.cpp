#include "platform/ZRTAtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

juce::File ZRTAtomicFile::makeTemporarySibling (const juce::File& target)
{
    return target.getSiblingFile ("." + target.getFileName() + ".tmp-"
                                  + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()));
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

        if (written <= 0)
        {
            ok = false;
            break;
        }

        bytes += written;
        size -= static_cast<size_t> (written);
    }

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

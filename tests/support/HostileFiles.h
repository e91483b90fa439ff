#pragma once

// Files that a user's support folder may hold by accident or by malice, made for real in a
// temporary folder: links that lead back up the tree, named pipes where files belong, and
// settings documents that the framework's XML reader cannot survive.

#include <juce_core/juce_core.h>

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
} // namespace pellix::test

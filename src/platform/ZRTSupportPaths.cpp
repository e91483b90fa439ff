#include "platform/ZRTSupportPaths.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace
{
/** An absolute path that does not name the file-system root, also through "." and ".." or
    repeated separators ("/", "//", "/./.." all name it). */
bool isUsableBase (const char* path)
{
    if (path == nullptr || path[0] != '/')
        return false;

    int depth = 0;

    for (const auto& part : juce::StringArray::fromTokens (juce::String::fromUTF8 (path), "/", {}))
    {
        if (part.isEmpty() || part == ".")
            continue;

        depth = part == ".." ? juce::jmax (0, depth - 1) : depth + 1;
    }

    return depth > 0;
}

/** A home folder the product may build in: one that exists. The product never makes a home
    ("/nonexistent" is the password database's way of giving none). */
bool isUsableHome (const char* path)
{
    return isUsableBase (path) && juce::File (juce::String::fromUTF8 (path)).isDirectory();
}

/** The account's home from the password database, or the default File. */
juce::File homeFromPasswordDatabase()
{
    std::vector<char> buffer (16 * 1024);

    for (;;)
    {
        passwd entry {};
        passwd* found = nullptr;
        const int error = ::getpwuid_r (::getuid(), &entry, buffer.data(), buffer.size(), &found);

        if (error == ERANGE && buffer.size() < 1024 * 1024)
        {
            buffer.resize (buffer.size() * 4);
            continue;
        }

        if (error != 0 || found == nullptr || ! isUsableHome (found->pw_dir))
            return {};

        return juce::File (juce::String::fromUTF8 (found->pw_dir));
    }
}

void reportNoHomeOnce()
{
    static std::atomic<bool> reported { false };

    if (reported.exchange (true))
        return;

    // The log lives in the support folder, so there is no log to say this in.
    std::fputs ("Pellix: no home folder is known (HOME and the password database give no existing folder other than "
                "the root for this account): running without a support folder; settings, presets and the log are "
                "not kept\n",
                stderr);
    std::fflush (stderr);
}
} // namespace

juce::File ZRTSupportPaths::getSupportRoot()
{
    if (const char* overridden = std::getenv ("PELLIX_SUPPORT_DIR"); overridden != nullptr && *overridden != 0)
    {
        // A relative path counts from the working folder (juce::File wants absolute paths).
        const auto path = juce::String::fromUTF8 (overridden);
        return juce::File::isAbsolutePath (path) ? juce::File (path)
                                                 : juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    if (const char* dataHome = std::getenv ("XDG_DATA_HOME"); isUsableBase (dataHome))
        return juce::File (juce::String::fromUTF8 (dataHome)).getChildFile ("Quorvel");

    if (const auto home = getHomeFolder(); home != juce::File())
        return home.getChildFile (".local").getChildFile ("share").getChildFile ("Quorvel");

    reportNoHomeOnce();
    return getUnavailableRoot();
}

juce::File ZRTSupportPaths::getHomeFolder()
{
    // Not juce's user home: it takes an empty HOME as the path "", whose children are the
    // file-system root's, and it would have us create a home that does not exist.
    if (const char* home = std::getenv ("HOME"); isUsableHome (home))
        return juce::File (juce::String::fromUTF8 (home));

    return homeFromPasswordDatabase();
}

juce::File ZRTSupportPaths::getUnavailableRoot()
{
    return juce::File ("/dev/null/Quorvel");
}

bool ZRTSupportPaths::isUnavailable (const juce::File& file)
{
    const auto unavailable = getUnavailableRoot();
    return file == unavailable || file.isAChildOf (unavailable);
}

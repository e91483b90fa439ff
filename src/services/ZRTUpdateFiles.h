#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <optional>

/** The files of one version below the "Updates" folder: the version folder, its installer
    package and its changelog, the clean-up of stray files and the checks made before an
    installer is handed to the system. Versions that ZRTUpdateRules does not accept get no
    path at all (an empty juce::File), so nothing from a server can name a file elsewhere.

    Any thread; file-system calls only, no locks of its own. */
namespace ZRTUpdateFiles
{
/** "Updates" / version; empty for an unacceptable version. Creates "Updates", not the folder. */
juce::File getVersionFolder (const juce::String& version);

/** "Updates" / version / ("Pellix v" + version + ".pkg"); empty for an unacceptable version.
    Creates nothing else and checks nothing. */
juce::File getInstallerFile (const juce::String& version);

/** "Updates" / version / "Changelog.txt"; empty for an unacceptable version. */
juce::File getChangelogFile (const juce::String& version);

/** Whether `file` is the hidden temporary file of a download of `installer`, or of an atomic
    write of the changelog beside it, that may still be in progress: a download (of this or of
    another instance) never runs longer than its overall deadline, so only temporaries younger
    than that (plus a margin) are spared; older ones are leftovers of a crash. */
bool isTemporaryInProgress (const juce::File& file, const juce::File& installer, juce::Time now);

/** Deletes every plain file directly in the installer's folder except the installer itself, the
    changelog (replaced in place later) and temporaries still in progress. Returns the first
    file that could not be deleted, or nothing when all went. */
std::optional<juce::File> removeStrayFiles (const juce::File& installer);

/** Makes the installer's folder a real folder: a symbolic link in its place is never
    followed but removed (the link itself, not what it points to) and a folder made instead.
    False, with `problem` set for the log, when no real folder can be had. */
bool makeVersionFolder (const juce::File& installer, juce::String& problem);

/** Writes the changelog of `version` (ZRTUpdateAnswer::prepareChangelog: "\r\n" line ends,
    size capped, `shortened` tells) replacing the old file in one step. False (and the old file
    untouched) on failure, when the version folder is a symbolic link or when `shouldStop`
    returns true meanwhile. */
bool writeChangelog (const juce::String& version, const juce::String& changelog,
                     const std::function<bool()>& shouldStop = {}, bool* shortened = nullptr);

/** Whether the installer of `version` may be opened: an acceptable version, a regular file
    (not a link) of more than zero bytes whose real location is that version's folder, and,
    when `expectedSize` is given, exactly that size. */
bool isInstallerReady (const juce::File& installer, const juce::String& version,
                       std::optional<juce::int64> expectedSize = std::nullopt);
} // namespace ZRTUpdateFiles

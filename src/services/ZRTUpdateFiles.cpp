/*
 * Names and guards the files of one update version. Paths come only from versions that
 * ZRTUpdateRules accepts. Links are detected with lstat and never followed, so clean-up, folder
 * creation and the changelog write act on the link entry itself, and isInstallerReady compares
 * real paths before an installer may be opened. The check job calls makeVersionFolder, then
 * removeStrayFiles, then writeChangelog.
 */
#include "services/ZRTUpdateFiles.h"

#include "core/ZRTFolderManager.h"
#include "core/ZRTVersion.h"
#include "platform/ZRTAtomicFile.h"
#include "services/ZRTRequestBase.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateRules.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
const juce::String changelogName { "Changelog.txt" };

/** The resolved absolute path (links followed), or empty when it cannot be resolved. */
juce::String realPathOf (const juce::File& file)
{
    char resolved[PATH_MAX];

    // realpath fails, among other cases, for a path that does not exist, so a missing file gives
    // an empty string.
    if (::realpath (file.getFullPathName().toRawUTF8(), resolved) == nullptr)
        return {};

    return juce::String::fromUTF8 (resolved);
}

bool isPlainRegularFile (const juce::File& file)
{
    struct stat info {};

    // lstat describes the entry itself, so a link to a regular file does not count as a plain
    // regular file.
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

bool isLink (const juce::File& file)
{
    struct stat info {};

    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

/** Removes a link itself, never what it points to. */
bool removeLink (const juce::File& link)
{
    // Also true when the entry is no longer a link, for example when it has already vanished.
    return ::unlink (link.getFullPathName().toRawUTF8()) == 0 || ! isLink (link);
}
} // namespace

juce::File ZRTUpdateFiles::getVersionFolder (const juce::String& version)
{
    // An unacceptable version gets an empty juce::File, which every caller in this file tests for
    // before use.
    if (! ZRTUpdateRules::isAcceptableVersion (version))
        return {};

    return ZRTFolderManager::getUpdatesFolder().getChildFile (version);
}

juce::File ZRTUpdateFiles::getInstallerFile (const juce::String& version)
{
    const auto folder = getVersionFolder (version);
    return folder == juce::File() ? juce::File() : folder.getChildFile (ZRTVersion::PRODUCT_NAME + " v" + version + ".pkg");
}

juce::File ZRTUpdateFiles::getChangelogFile (const juce::String& version)
{
    const auto folder = getVersionFolder (version);
    return folder == juce::File() ? juce::File() : folder.getChildFile (changelogName);
}

bool ZRTUpdateFiles::isTemporaryInProgress (const juce::File& file, const juce::File& installer, juce::Time now)
{
    const auto name = file.getFileName();
    // juce::TemporaryFile (hidden) for the download, ZRTAtomicFile for the changelog.
    const bool downloadTemporary = name.startsWith ("." + installer.getFileNameWithoutExtension() + "_temp")
                                   && name.endsWith (installer.getFileExtension());
    const bool changelogTemporary = name.startsWith ("." + changelogName + ".tmp-");

    if (! downloadTemporary && ! changelogTemporary)
        return false;

    // Window of kDownloadDeadlineMs plus five minutes: were the deadline 30 minutes, a matching
    // temporary modified 20 minutes ago is spared and one modified 40 minutes ago is deleted.
    const auto longestTransfer = juce::RelativeTime::milliseconds (ZRTRequestBase::kDownloadDeadlineMs)
                                 + juce::RelativeTime::minutes (5);
    return file.getLastModificationTime() > now - longestTransfer;
}

std::optional<juce::File> ZRTUpdateFiles::removeStrayFiles (const juce::File& installer)
{
    const auto folder = installer.getParentDirectory();
    const auto changelog = folder.getChildFile (changelogName);
    const auto now = juce::Time::getCurrentTime();

    // Links are never followed here: whatever they point to (a file or a folder) stays, the
    // link itself goes, whatever its name.
    if (isLink (folder))
        return folder;

    // Only the folder's own entries; sub-folders are kept, and links are removed before the name
    // checks, so even a link named like the installer or the changelog goes.
    for (const auto& file : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
    {
        if (isLink (file))
        {
            if (! removeLink (file))
                return file;

            continue;
        }

        if (file.isDirectory() || file == installer || file == changelog || isTemporaryInProgress (file, installer, now))
            continue;

        // A file that vanished between listing and deletion does not count as stuck.
        if (! file.deleteFile() && file.exists())
            return file;
    }

    return std::nullopt;
}

bool ZRTUpdateFiles::makeVersionFolder (const juce::File& installer, juce::String& problem)
{
    const auto folder = installer.getParentDirectory();

    if (isLink (folder))
    {
        if (! removeLink (folder))
        {
            problem = "cannot remove the link " + folder.getFullPathName();
            return false;
        }

        // Set even on success, so the caller logs the removed link as a warning.
        problem = "removed the link " + folder.getFullPathName() + " that stood in place of the version folder";
    }

    if (! folder.isDirectory())
        if (const auto result = folder.createDirectory(); result.failed())
            problem = "cannot create " + folder.getFullPathName() + ": " + result.getErrorMessage();

    // Tested again after creation: a failed createDirectory still yields true when the folder
    // exists anyway, with problem set.
    return folder.isDirectory() && ! isLink (folder);
}

bool ZRTUpdateFiles::writeChangelog (const juce::String& version, const juce::String& changelog,
                                     const std::function<bool()>& shouldStop, bool* shortened)
{
    const auto file = getChangelogFile (version);

    if (file == juce::File())
        return false;

    const auto folder = file.getParentDirectory();

    // Checked here as well because the check job calls writeChangelog even when makeVersionFolder
    // did not succeed.
    if (isLink (folder) || (! folder.isDirectory() && folder.createDirectory().failed()))
        return false;

    bool wasShortened = false;
    const auto content = ZRTUpdateAnswer::prepareChangelog (changelog, wasShortened, shouldStop);

    // A stop leaves the flag false, since prepareChangelog clears it before its pass.
    if (shortened != nullptr)
        *shortened = wasShortened;

    return content.has_value() && ZRTAtomicFile::replaceContent (file, *content);
}

bool ZRTUpdateFiles::isInstallerReady (const juce::File& installer, const juce::String& version,
                                       std::optional<juce::int64> expectedSize)
{
    const auto expected = getInstallerFile (version);

    // Only the exact path getInstallerFile gives for this version qualifies; lstat then rules out
    // a link in the installer's place.
    if (expected == juce::File() || installer != expected || ! isPlainRegularFile (installer))
        return false;

    const auto size = installer.getSize();

    if (size <= 0 || (expectedSize.has_value() && size != *expectedSize))
        return false;

    // Resolved through every link: the file must really be "Updates" / version / its name.
    const auto updates = realPathOf (ZRTFolderManager::getUpdatesFolder());
    // Both sides are resolved, so a linked "Updates" still matches, but a version folder replaced
    // by a link to elsewhere makes the installer's real path differ.
    return updates.isNotEmpty() && realPathOf (installer) == updates + "/" + version + "/" + installer.getFileName();
}

// What the update check accepts from the service before it becomes a folder, a file, a setting
// or an address, and the files of one version below "Updates".
#include <gtest/gtest.h>

#include "core/ZRTFolderManager.h"
#include "services/ZRTUpdateAnswer.h"
#include "services/ZRTUpdateCheckJob.h"
#include "services/ZRTUpdateFiles.h"
#include "services/ZRTUpdateRules.h"
#include "support/TestSupportFolder.h"

#include <string>
#include <unistd.h>

namespace
{
using namespace pellix::test;

// A version passes only as three dot-separated decimal numbers with nothing before, between or
// after them. A part has no leading zero unless it is just 0, and 999999 passes while 1000000
// fails as the first part. A leading zero as in 01.4.0 or 1.04.0 fails, and so do a digit from
// outside ASCII, a sign, a space, a line end, a suffix, or path or shell text.
TEST (UpdateRules, AcceptsOnlyBoundedThreePartVersions)
{
    // Each row pairs a raw UTF-8 text with whether it must be accepted; the same table drives both
    // overloads below.
    const struct
    {
        const char* text;
        bool accepted;
    } cases[] = {
        { "1.4.0", true },         { "0.0.0", true },       { "1.10.0", true },       { "999999.999999.999999", true },
        { "1.4", false },          { "1.4.0.1", false },    { "1.4.0-beta", false },  { "", false },
        { "1..4", false },         { ".1.4", false },       { "1.4.", false },        { "01.4.0", false },
        { "1.04.0", false },       { "99999999999.0.0", false }, { "1000000.0.0", false }, { "../../x", false },
        { "1.4.0/..", false },     { "$(touch x)", false }, { " 1.4.0", false },      { "1.4.0\n", false },
        { "1.4.0 ", false },       { "+1.4.0", false },     { "-1.4.0", false },      { "1.٤.0", false },
    };

    // Both the juce::String and the std::string overloads are checked on every row, so the two
    // must agree case by case; the row's text goes into any failure message.
    for (const auto& c : cases)
    {
        EXPECT_EQ (ZRTUpdateRules::isAcceptableVersion (juce::String::fromUTF8 (c.text)), c.accepted) << c.text;
        EXPECT_EQ (ZRTUpdateRules::isAcceptableVersion (std::string (c.text)), c.accepted) << c.text;
    }

    // A NUL inside the raw text must not cut it short into something acceptable.
    EXPECT_FALSE (ZRTUpdateRules::isAcceptableVersion (std::string ("1.4.0\0/../x", 11)));
}

TEST (UpdateRules, NewerThanRunningNeedsAnAcceptableNewerVersion)
{
    EXPECT_TRUE (ZRTUpdateRules::isNewerThanRunning ("1.3.1"));
    EXPECT_TRUE (ZRTUpdateRules::isNewerThanRunning ("1.10.0"));
    EXPECT_FALSE (ZRTUpdateRules::isNewerThanRunning ("1.3.0"));
    EXPECT_FALSE (ZRTUpdateRules::isNewerThanRunning ("1.2.9"));
    EXPECT_FALSE (ZRTUpdateRules::isNewerThanRunning ("99999999999.0.0"));
    EXPECT_FALSE (ZRTUpdateRules::isNewerThanRunning ("2.0"));
}

TEST (UpdateRules, DownloadAddressesMustBeHttpsOrLoopbackHttpUnderALoopbackService)
{
    // A loopback http service, as a local test server would have; only under this one can http
    // downloads pass.
    const juce::String loopbackApi = "http://127.0.0.1:4321";
    const juce::String realApi = "https://api.quorvel.example";

    const struct
    {
        const char* url;
        // Held by reference, so the two service addresses above must outlive the table, which they
        // do as locals of the test.
        const juce::String& api;
        bool accepted;
    } cases[] = {
        { "https://downloads.quorvel.example/Pellix.pkg", realApi, true },
        { "https://downloads.quorvel.example/Pellix.pkg", loopbackApi, true },
        { "HTTPS://downloads.quorvel.example/p.pkg", realApi, true },
        { "http://downloads.quorvel.example/Pellix.pkg", realApi, false },
        { "http://downloads.quorvel.example/Pellix.pkg", loopbackApi, false }, // http elsewhere, even in tests
        { "http://127.0.0.1:4321/files/Pellix.pkg", loopbackApi, true },
        { "http://localhost:4321/files/Pellix.pkg", loopbackApi, true },
        { "http://127.0.0.1:4321/files/Pellix.pkg", realApi, false },     // a real service never gets http
        { "http://user@evil.example:80/x", loopbackApi, false },
        { "http://127.0.0.1.evil.example/x", loopbackApi, false },
        { "http://evil.example@127.0.0.1/x", loopbackApi, true },          // the host is still loopback
        { "/files/Pellix.pkg", loopbackApi, false },
        { "files/Pellix.pkg", realApi, false },
        { "//downloads.quorvel.example/Pellix.pkg", realApi, false },
        { "https:///Pellix.pkg", realApi, false },
        { "ftp://downloads.quorvel.example/Pellix.pkg", realApi, false },
        { "file:///etc/passwd", realApi, false },
        { "https://downloads.quorvel.example/Pellix v1.pkg", realApi, false },
        { "https://downloads.quorvel.example/p.pkg\r\nX-Injected: 1", realApi, false },
        { "", realApi, false },
    };

    // The url and the service address go into any failure message, so a failing row names itself.
    for (const auto& c : cases)
        EXPECT_EQ (ZRTUpdateRules::isAcceptableDownloadAddress (juce::String::fromUTF8 (c.url), c.api), c.accepted)
            << c.url << " under " << c.api;

    // An http service address that is not loopback gives http downloads no allowance either.
    EXPECT_FALSE (ZRTUpdateRules::isAcceptableDownloadAddress ("http://127.0.0.1/x", "http://api.quorvel.example"));
    // An empty service address counts as not loopback, so it too gives http no allowance.
    EXPECT_FALSE (ZRTUpdateRules::isAcceptableDownloadAddress ("http://127.0.0.1/x", ""));
}

// A body is usable only as a JSON object whose version is a string passing the version rules;
// anything else gives no answer and a non-empty error. Optional fields of the wrong type are
// dropped quietly, and the forced version then reads 0.0.0. A forced version that is a string but
// fails the rules is dropped too, yet leaves a warning.
TEST (UpdateAnswer, ReadsTheWholeAnswerOrNothing)
{
    // One row per body: whether it must yield an answer, the version and forced version expected,
    // whether changelog and download address are kept, and whether a warning is expected.
    const struct
    {
        const char* label;
        const char* body;
        bool usable;
        const char* version;
        const char* forced;
        bool hasChangelog;
        bool hasUrl;
        bool warns;
    } cases[] = {
        { "complete", R"j({"version":"1.4.0","last_forced_update_version":"1.2.0","changelog":"c","download_url_mac":"https://x/p.pkg"})j",
          true, "1.4.0", "1.2.0", true, true, false },
        { "only a version", R"j({"version":"1.4.0"})j", true, "1.4.0", "0.0.0", false, false, false },
        { "forced null", R"j({"version":"1.4.0","last_forced_update_version":null})j", true, "1.4.0", "0.0.0", false, false, false },
        { "forced number", R"j({"version":"1.4.0","last_forced_update_version":2})j", true, "1.4.0", "0.0.0", false, false, false },
        { "forced not a version", R"j({"version":"1.4.0","last_forced_update_version":"$(touch x)"})j", true, "1.4.0", "0.0.0",
          false, false, true },
        { "changelog a number", R"j({"version":"1.4.0","changelog":7})j", true, "1.4.0", "0.0.0", false, false, false },
        { "url an object", R"j({"version":"1.4.0","download_url_mac":{}})j", true, "1.4.0", "0.0.0", false, false, false },
        { "not JSON", "<html>maintenance</html>", false, "", "", false, false, false },
        { "empty body", "", false, "", "", false, false, false },
        { "an array", "[]", false, "", "", false, false, false },
        { "an empty object", "{}", false, "", "", false, false, false },
        { "a bare string", R"j("1.4.0")j", false, "", "", false, false, false },
        { "version a number", R"j({"version":1.4})j", false, "", "", false, false, false },
        { "version null", R"j({"version":null})j", false, "", "", false, false, false },
        { "version too large", R"j({"version":"99999999999.0.0","changelog":"c"})j", false, "", "", false, false, false },
        { "version a path", R"j({"version":"../../x","changelog":"c"})j", false, "", "", false, false, false },
        { "version with a dot-dot tail", R"j({"version":"1.4.0/..","changelog":"c"})j", false, "", "", false, false, false },
        { "version a command", R"j({"version":"$(touch x)","changelog":"c"})j", false, "", "", false, false, false },
        { "version with NUL", R"j({"version":"1.4.0\u0000/../x","changelog":"c"})j", false, "", "", false, false, false },
        { "truncated", R"j({"version":"1.4.0","chang)j", false, "", "", false, false, false },
    };

    for (const auto& c : cases)
    {
        // Fresh strings per row, so an error or warning from one row cannot pass for the next.
        juce::String error, warning;
        const auto answer = ZRTUpdateAnswer::parse (juce::String::fromUTF8 (c.body), error, warning);

        // ASSERT ends the row on a mismatch, before the fields of a missing answer are read.
        ASSERT_EQ (answer.has_value(), c.usable) << c.label;
        // An error is set exactly when there is no answer, so a usable answer never carries one.
        EXPECT_EQ (error.isEmpty(), c.usable) << c.label << ": " << error;
        EXPECT_EQ (warning.isNotEmpty(), c.warns) << c.label;

        if (! answer)
            continue;

        EXPECT_EQ (answer->mVersion, c.version) << c.label;
        // The forced version reads 0.0.0 whenever the field is missing, null, of another type or
        // fails the rules.
        EXPECT_EQ (answer->mForcedVersion, c.forced) << c.label;
        EXPECT_EQ (answer->mChangelog.has_value(), c.hasChangelog) << c.label;
        EXPECT_EQ (answer->mDownloadUrl.has_value(), c.hasUrl) << c.label;
    }
}

// Each LF, each CR LF and each lone CR become one CR LF, without doubling. In the first string the
// CR LF after b stays as it is, the lone CR after c gains an LF, and the two LFs after d become
// two CR LFs. Text without line ends and the empty string come back unchanged.
TEST (UpdateAnswer, ChangelogLineEndsBecomeCrLf)
{
    EXPECT_EQ (ZRTUpdateAnswer::withCrLfLineEnds ("a\nb\r\nc\rd\n\ne"), "a\r\nb\r\nc\r\nd\r\n\r\ne");
    EXPECT_EQ (ZRTUpdateAnswer::withCrLfLineEnds ("plain"), "plain");
    EXPECT_EQ (ZRTUpdateAnswer::withCrLfLineEnds (""), "");
}

// Paths are only worked out, never created: the installer is Pellix v<version>.pkg inside a folder
// named after the version below Pellix/Updates, and the update check job gives the same path. Any
// version failing the rules yields a default juce::File, and a changelog write for it returns
// false.
TEST (UpdateFiles, PathsExistOnlyForAcceptableVersions)
{
    TemporarySupportFolder support;
    // The Updates folder is resolved from the temporary support root, which the update paths below
    // are expected to use.
    const auto updates = support.getRoot().getChildFile ("Pellix/Updates");

    EXPECT_EQ (ZRTCheckForUpdateJob::getInstallerFile ("1.4.0"), updates.getChildFile ("1.4.0/Pellix v1.4.0.pkg"));
    EXPECT_EQ (ZRTUpdateFiles::getChangelogFile ("1.4.0"), ZRTFolderManager::getUpdateChangelog ("1.4.0"));
    EXPECT_FALSE (updates.getChildFile ("1.4.0").exists()) << "the version folder is not created";

    // Traversal, a trailing dot-dot, shell text, an overflowing part, the empty string and a
    // two-part version.
    for (const auto* bad : { "../../x", "1.4.0/..", "$(touch x)", "99999999999.0.0", "", "1.4" })
    {
        EXPECT_EQ (ZRTCheckForUpdateJob::getInstallerFile (bad), juce::File()) << bad;
        EXPECT_EQ (ZRTUpdateFiles::getVersionFolder (bad), juce::File()) << bad;
        EXPECT_FALSE (ZRTUpdateFiles::writeChangelog (bad, "text")) << bad;
    }

    // The recursive search finds nothing, so neither the good lookups nor the refused ones left a
    // folder or file behind.
    EXPECT_EQ (updates.findChildFiles (juce::File::findFilesAndDirectories, true).size(), 0);
}

// The first text is longer than the second, so any tail of it left after the rewrite would show in
// the comparison below.
TEST (UpdateFiles, ChangelogIsReplacedWholeWithCrLf)
{
    TemporarySupportFolder support;
    const auto file = ZRTUpdateFiles::getChangelogFile ("1.4.0");

    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", "first\nversion with a much longer text\n"));
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", "new\nnotes"));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), "new\r\nnotes");
    // Exactly one file is left in the version folder, so the write leaves no temporary file beside
    // the changelog.
    EXPECT_EQ (file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*").size(), 1) << "no temporary left";
}

// Each line is the word Line, a five-digit number and a space, 11 bytes, plus 45 copies of a
// two-byte UTF-8 sequence, 90 bytes, for 101 bytes. With LF after even lines and CR LF after odd
// ones, that makes 5,000 × 102 + 5,000 × 103 = 1,025,000 bytes.
TEST (UpdateFiles, AHugeChangelogIsShortenedToWholeLinesWithANote)
{
    TemporarySupportFolder support;

    // About 1 MB in 10,000 lines, with both kinds of line end.
    juce::StringArray lines;
    // The raw bytes carry the mixed line ends, while lines keeps each line's text alone for the
    // comparison at the end.
    std::string bytes;

    for (int i = 0; i < 10000; ++i)
    {
        lines.add ("Line " + juce::String (i).paddedLeft ('0', 5) + " " + juce::String::repeatedString (juce::String::fromUTF8 ("\xc3\xa9"), 45));
        bytes += lines[i].toStdString() + (i % 2 == 0 ? "\n" : "\r\n");
    }

    const auto changelog = juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size()));

    // Measured in UTF-8 bytes: the text is only about 575,000 characters, so a character count
    // would stay under a million.
    ASSERT_GT (changelog.getNumBytesAsUTF8(), 1000000);
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", changelog));

    const auto file = ZRTUpdateFiles::getChangelogFile ("1.4.0");
    const juce::String note { "[The release notes are longer; the rest is left out.]" };
    // 256 × 1024 = 262,144 bytes, about a quarter of the input.
    EXPECT_LE (file.getSize(), 256 * 1024) << "a page of release notes, not a megabyte";

    const auto written = file.loadFileAsString();
    ASSERT_TRUE (written.endsWith ("\r\n" + note));

    juce::StringArray writtenLines;
    // With the note dropped, splitting on LF leaves each line with its CR still on its end; the
    // empty piece after the last LF is removed next.
    writtenLines.addTokens (written.dropLastCharacters (note.length()), "\n", "");
    writtenLines.removeEmptyStrings();
    ASSERT_GT (writtenLines.size(), 1000);

    // Compared line by line from the start, so a line cut short, a skipped line or a lone LF fails
    // here.
    for (int i = 0; i < writtenLines.size(); ++i)
        ASSERT_EQ (writtenLines[i], lines[i] + "\r") << "line " << i << " is whole and ends in CR LF";

    // A changelog within the limit is written whole, without the note.
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", "short\nnotes"));
    // The earlier shortened file is replaced with no note carried over.
    EXPECT_EQ (file.loadFileAsString(), "short\r\nnotes");
}

// The stop callback answers true at once, so the write fails and the changelog written before
// stays as it was, with no temporary left beside it.
TEST (UpdateFiles, AChangelogWriteStopsWhenAskedAndLeavesTheOldFile)
{
    TemporarySupportFolder support;
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", "old"));

    bool shortened = true;
    // 100,000 lines of five bytes, 500,000 bytes, well over the size limit.
    EXPECT_FALSE (ZRTUpdateFiles::writeChangelog ("1.4.0", juce::String::repeatedString ("line\n", 100000), [] { return true; }, &shortened));
    EXPECT_EQ (ZRTUpdateFiles::getChangelogFile ("1.4.0").loadFileAsString(), "old");
    EXPECT_EQ (ZRTUpdateFiles::getChangelogFile ("1.4.0").getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST (UpdateFiles, LinksBelowUpdatesAreNeverFollowed)
{
    TemporarySupportFolder support;
    const auto outside = support.getRoot().getChildFile ("outside");
    ASSERT_TRUE (outside.createDirectory().wasOk());
    const auto victim = outside.getChildFile ("victim.txt");
    ASSERT_TRUE (victim.replaceWithText ("keep me"));
    // Makes a POSIX symbolic link at the second path pointing to the first; true when the call
    // succeeds.
    const auto link = [] (const juce::File& target, const juce::File& at)
    {
        return ::symlink (target.getFullPathName().toRawUTF8(), at.getFullPathName().toRawUTF8()) == 0;
    };

    // A version folder that is a link: nothing is written or swept through it.
    const auto installer = ZRTUpdateFiles::getInstallerFile ("1.4.0");
    const auto folder = installer.getParentDirectory();
    // Only Updates is created, so the version folder's place is free for the link.
    ASSERT_TRUE (folder.getParentDirectory().createDirectory().wasOk());
    ASSERT_TRUE (link (outside, folder));

    EXPECT_FALSE (ZRTUpdateFiles::writeChangelog ("1.4.0", "notes"));
    // A value from removeStrayFiles reports that it did not sweep; here it refuses to walk through
    // the linked folder.
    EXPECT_TRUE (ZRTUpdateFiles::removeStrayFiles (installer).has_value()) << "a linked folder is not swept";

    juce::String problem;
    // makeVersionFolder succeeds by putting a real folder where the link was and says so in
    // problem; the folder the link pointed to keeps its file.
    EXPECT_TRUE (ZRTUpdateFiles::makeVersionFolder (installer, problem));
    EXPECT_TRUE (problem.contains ("link")) << problem;
    EXPECT_TRUE (folder.isDirectory() && ! folder.isSymbolicLink());
    EXPECT_TRUE (victim.existsAsFile());

    // Links inside the version folder go themselves; what they point to stays.
    const auto outsideFile = outside.getChildFile ("other.txt");
    // Links of each kind go inside the version folder: to a file, to a folder, to nothing, and at
    // the installer's and the changelog's own names.
    ASSERT_TRUE (outsideFile.replaceWithText ("keep me too"));
    ASSERT_TRUE (link (outsideFile, folder.getChildFile ("to-a-file")));
    ASSERT_TRUE (link (outside, folder.getChildFile ("to-a-folder")));
    ASSERT_TRUE (link (outside.getChildFile ("gone"), folder.getChildFile ("dangling")));
    ASSERT_TRUE (link (outsideFile, installer));
    ASSERT_TRUE (link (outsideFile, folder.getChildFile ("Changelog.txt")));

    // The sweep succeeds, removes all five links as links and reaches nothing outside: outside
    // still holds its two files with their text.
    EXPECT_FALSE (ZRTUpdateFiles::removeStrayFiles (installer).has_value());
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);
    EXPECT_EQ (outside.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    EXPECT_EQ (outsideFile.loadFileAsString(), "keep me too");
    EXPECT_EQ (victim.loadFileAsString(), "keep me");

    // With the links gone, the changelog lands as a plain file in the real folder.
    ASSERT_TRUE (ZRTUpdateFiles::writeChangelog ("1.4.0", "notes"));
    EXPECT_EQ (ZRTUpdateFiles::getChangelogFile ("1.4.0").loadFileAsString(), "notes");
}

// A ready installer is a non-empty regular file with the version's name, directly in a real
// version folder below Updates; when a size is given it must match too.
TEST (UpdateFiles, InstallerIsReadyOnlyWhenCompleteAndInItsFolder)
{
    TemporarySupportFolder support;
    const auto installer = ZRTUpdateFiles::getInstallerFile ("1.4.0");
    ASSERT_TRUE (installer.getParentDirectory().createDirectory().wasOk());

    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0")) << "missing";

    ASSERT_TRUE (installer.replaceWithText (""));
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0")) << "empty";

    ASSERT_TRUE (installer.replaceWithText ("package"));
    EXPECT_TRUE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0"));
    EXPECT_TRUE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0", 7));
    // package is 7 bytes, so an expected size of 8 marks a file that changed.
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0", 8)) << "changed since it was offered";
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.5.0")) << "another version's file";
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer.getSiblingFile ("Other.pkg"), "1.4.0"));

    // A link that leads out of the version folder is not opened, nor is a folder.
    const auto outside = support.getRoot().getChildFile ("elsewhere.pkg");
    ASSERT_TRUE (outside.replaceWithText ("foreign package"));
    ASSERT_TRUE (installer.deleteFile());
    // The installer's name now points at a file outside the version folder.
    ASSERT_EQ (::symlink (outside.getFullPathName().toRawUTF8(), installer.getFullPathName().toRawUTF8()), 0);
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0"));
    ASSERT_TRUE (installer.deleteFile());
    ASSERT_TRUE (installer.createDirectory().wasOk());
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (installer, "1.4.0"));
    ASSERT_TRUE (installer.deleteRecursively());

    // A version folder that is itself a link out of "Updates".
    const auto realFolder = support.getRoot().getChildFile ("real-1.5.0");
    ASSERT_TRUE (realFolder.createDirectory().wasOk());
    ASSERT_TRUE (realFolder.getChildFile ("Pellix v1.5.0.pkg").replaceWithText ("package"));
    const auto linkedFolder = ZRTUpdateFiles::getVersionFolder ("1.5.0");
    // The version folder 1.5.0 is a link to a folder outside Updates that holds a correctly named
    // package.
    ASSERT_EQ (::symlink (realFolder.getFullPathName().toRawUTF8(), linkedFolder.getFullPathName().toRawUTF8()), 0);
    // The file is reachable through the link, yet it is not ready because its folder leads out of
    // Updates.
    EXPECT_TRUE (ZRTUpdateFiles::getInstallerFile ("1.5.0").existsAsFile());
    EXPECT_FALSE (ZRTUpdateFiles::isInstallerReady (ZRTUpdateFiles::getInstallerFile ("1.5.0"), "1.5.0"));
}

// The sweep removes files that do not belong in the version folder but keeps the installer,
// Changelog.txt, subfolders, a recent temporary download of this version and a changelog
// temporary. A temporary download of another version goes even when fresh, and one of this version
// goes once it is two hours old.
TEST (UpdateFiles, StrayFilesGoButDownloadsInProgressStay)
{
    TemporarySupportFolder support;
    const auto installer = ZRTUpdateFiles::getInstallerFile ("1.4.0");
    const auto folder = installer.getParentDirectory();
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // This version's temporary download name with a current time, as a running download would
    // leave.
    const auto running = folder.getChildFile (".Pellix v1.4.0_temp1a2b3c4d.pkg");
    const auto crashed = folder.getChildFile (".Pellix v1.4.0_temp99999999.pkg");
    // A changelog temporary is kept, so a write in progress is not pulled from under it.
    const auto changelogWrite = folder.getChildFile (".Changelog.txt.tmp-0123abcd");
    const auto stray = folder.getChildFile ("old.txt");
    const auto hiddenStray = folder.getChildFile (".DS_Store");
    const auto otherVersionTemp = folder.getChildFile (".Pellix v1.3.9_temp1a2b3c4d.pkg");
    const auto subfolder = folder.getChildFile ("keep-me");

    for (const auto& file : { installer, running, crashed, changelogWrite, stray, hiddenStray, otherVersionTemp })
        ASSERT_TRUE (file.replaceWithText ("x"));

    ASSERT_TRUE (folder.getChildFile ("Changelog.txt").replaceWithText ("old notes"));
    ASSERT_TRUE (subfolder.createDirectory().wasOk());
    // Two hours back puts this temporary past the age at which it still counts as a download in
    // progress.
    ASSERT_TRUE (crashed.setLastModificationTime (juce::Time::getCurrentTime() - juce::RelativeTime::hours (2)));

    // No value means the sweep finished.
    EXPECT_FALSE (ZRTUpdateFiles::removeStrayFiles (installer).has_value());

    EXPECT_TRUE (installer.existsAsFile());
    EXPECT_TRUE (running.existsAsFile()) << "a download in progress is left alone";
    EXPECT_TRUE (changelogWrite.existsAsFile()) << "so is a changelog being written";
    EXPECT_TRUE (folder.getChildFile ("Changelog.txt").existsAsFile()) << "replaced in one step later, not deleted first";
    EXPECT_TRUE (subfolder.isDirectory());
    EXPECT_FALSE (crashed.exists()) << "older than any download may run";
    EXPECT_FALSE (stray.exists());
    EXPECT_FALSE (hiddenStray.exists());
    EXPECT_FALSE (otherVersionTemp.exists());
}
} // namespace

// The folder layout, listings, and the access check with its repair, run as an unprivileged
// user (as root every permission check passes and proves nothing).
#include <gtest/gtest.h>

#include "core/ZRTFolderManager.h"
#include "core/ZRTGlobalInfo.h"
#include "core/ZRTLogger.h"
#include "platform/ZRTSupportPaths.h"
#include "support/ChildTestProcess.h"
#include "support/HostileFiles.h"
#include "support/CoreServicesHarness.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupportFolder.h"

#include <cerrno>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using pellix::test::ScopedEnvironment;
using pellix::test::countLinesContaining;
using pellix::test::TemporaryFolder;
using pellix::test::TemporarySupportFolder;

namespace
{
// The uid and gid that the fixture files are chowned to and that setpriv later switches the child
// to; both uses must name the same account, or the "another owner" cases stop separating the
// child's files from root's.
constexpr uid_t unprivilegedUser = 65534;

// Returns the permission bits of the path, with setuid, setgid and sticky bits, and follows a
// link. A failed stat gives 0, so a missing path fails a mode comparison instead of stopping the
// test.
mode_t modeOf (const juce::File& f)
{
    struct stat info {};
    return ::stat (f.getFullPathName().toRawUTF8(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

// Each getter is checked three ways: it returns the expected path, the path lies under the support
// root, and calling it creates a folder exactly when it names one. The changelog, log and settings
// getters name files, which must be left uncreated.
TEST (FolderLayout, EveryGetterLivesUnderTheApplicationFolderAndCreatesIt)
{
    TemporarySupportFolder folder;
    const auto root = folder.getRoot();
    const auto app = root.getChildFile ("Pellix");

    // One getter's result, the path it must equal, and whether it must then exist as a directory.
    struct Case
    {
        const char* name;
        juce::File file;
        juce::File expected;
        bool created;
    };

    // The getters are called here, while the array is built, so any folder they create already
    // exists when the loop tests isDirectory.
    const Case cases[] = {
        { "root", ZRTFolderManager::getRootFolder(), root, true },
        { "app", ZRTFolderManager::getAppFolder(), app, true },
        { "presets", ZRTFolderManager::getPresetsFolder(), app.getChildFile ("Presets"), true },
        { "updates", ZRTFolderManager::getUpdatesFolder(), app.getChildFile ("Updates"), true },
        { "changelog", ZRTFolderManager::getUpdateChangelog ("1.4.0"), app.getChildFile ("Updates/1.4.0/Changelog.txt"), false },
        { "sub-presets", ZRTFolderManager::getSubPresetsRootFolder(), app.getChildFile ("SubPresets"), true },
        { "node sub-presets", ZRTFolderManager::getSubPresetsFolder ("ZRTPellixNode"), app.getChildFile ("SubPresets/ZRTPellixNode"), true },
        { "user sub-presets", ZRTFolderManager::getUserSubPresetsFolder ("NewNode"), app.getChildFile ("SubPresets/NewNode/User"), true },
        { "log", ZRTLogger::getLogFile(), app.getChildFile ("Logs/Pellix.log"), false },
        { "settings", ZRTGlobalInfo::getSettingsFilePath(), app.getChildFile ("global.settings"), false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (c.file, c.expected) << c.name;
        // The root getter returns the root itself, which is not its own child, hence the equality
        // alternative.
        EXPECT_TRUE (c.file.isAChildOf (root) || c.file == root) << c.name;
        // For the file getters this also proves that no directory was made in the file's place.
        EXPECT_EQ (c.file.isDirectory(), c.created) << c.name;
    }

    // Computing the changelog path for 1.4.0 must not create the version folder, only the Updates
    // folder above it.
    EXPECT_FALSE (app.getChildFile ("Updates/1.4.0").exists());
}

// Each case sets PELLIX_SUPPORT_DIR and XDG_DATA_HOME and checks which support root results.
TEST (FolderLayout, SupportRootComesFromTheEnvironment)
{
    TemporarySupportFolder folder;
    const auto dataHome = folder.getRoot().getChildFile ("data-home").getFullPathName().toStdString();
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);

    struct Case
    {
        // nullopt unsets the variable, while an empty string sets it to empty; the third case
        // shows an empty value is handled like an unset one.
        std::optional<std::string> supportDir; // nullopt: unset
        std::optional<std::string> xdgDataHome;
        juce::File expected;
    };

    // A non-empty PELLIX_SUPPORT_DIR wins, and a relative one resolves against the working
    // directory. Otherwise XDG_DATA_HOME plus Quorvel is used, but only when absolute. A relative
    // XDG_DATA_HOME falls back to ~/.local/share/Quorvel as if it were unset.
    const Case cases[] = {
        { "/tmp/explicit-root", dataHome, juce::File ("/tmp/explicit-root") },
        { std::nullopt, dataHome, juce::File (dataHome).getChildFile ("Quorvel") },
        { "", dataHome, juce::File (dataHome).getChildFile ("Quorvel") },
        { std::nullopt, std::nullopt, home.getChildFile (".local/share/Quorvel") },
        { std::nullopt, "relative/path", home.getChildFile (".local/share/Quorvel") },
        { "relative/root", dataHome, juce::File::getCurrentWorkingDirectory().getChildFile ("relative/root") },
    };

    for (const auto& c : cases)
    {
        // Both variables are set again for each case inside the loop body, so the lookup sees only
        // this case's pair.
        ScopedEnvironment support ("PELLIX_SUPPORT_DIR", c.supportDir);
        ScopedEnvironment xdg ("XDG_DATA_HOME", c.xdgDataHome);
        EXPECT_EQ (ZRTSupportPaths::getSupportRoot(), c.expected) << c.supportDir.value_or ("(unset)");
    }
}

// With no explicit support folder, HOME is taken only when it is an existing absolute folder other
// than the file-system root. An empty, unset, root, relative or missing HOME falls back to the
// home that the password database gives for the current uid. An XDG_DATA_HOME of "/" is also
// passed over for HOME/.local/share.
TEST (FolderLayout, AnEmptyOrUnusableHomeGivesTheAccountsHome)
{
    const auto* account = ::getpwuid (::getuid());
    ASSERT_NE (account, nullptr);
    const juce::File accountHome (account->pw_dir);

    // The fallback cases would look like a valid HOME if the account's own home were missing, so
    // the test cannot tell them apart and skips.
    if (! accountHome.isDirectory())
        GTEST_SKIP() << "the account's home " << account->pw_dir << " does not exist";

    TemporaryFolder folder;
    const auto ownHome = folder.getRoot().getChildFile ("home");
    ownHome.createDirectory();
    // Where the support root lies under a given home when XDG_DATA_HOME contributes nothing.
    const auto supportIn = [] (const juce::File& home) { return home.getChildFile (".local/share/Quorvel"); };

    struct Case
    {
        const char* name;
        std::optional<std::string> home; // nullopt: unset
        std::optional<std::string> xdgDataHome;
        juce::File expected;
    };

    const Case cases[] = {
        { "empty HOME", "", std::nullopt, supportIn (accountHome) },
        { "unset HOME", std::nullopt, std::nullopt, supportIn (accountHome) },
        { "HOME at the root", "/", std::nullopt, supportIn (accountHome) },
        { "HOME at the root, spelled otherwise", "//./tmp/..", std::nullopt, supportIn (accountHome) },
        { "relative HOME", "home", std::nullopt, supportIn (accountHome) },
        { "HOME that does not exist", folder.getRoot().getChildFile ("missing").getFullPathName().toStdString(), std::nullopt,
          supportIn (accountHome) },
        { "HOME of its own", ownHome.getFullPathName().toStdString(), std::nullopt, supportIn (ownHome) },
        { "data home at the root", ownHome.getFullPathName().toStdString(), "/", supportIn (ownHome) },
    };

    // Unset for every case, so the lookup always reaches the HOME and XDG_DATA_HOME rules.
    const ScopedEnvironment support ("PELLIX_SUPPORT_DIR", std::nullopt);

    for (const auto& c : cases)
    {
        const ScopedEnvironment home ("HOME", c.home);
        const ScopedEnvironment xdg ("XDG_DATA_HOME", c.xdgDataHome);
        // The comparison uses full path strings from both sides.
        EXPECT_EQ (ZRTSupportPaths::getSupportRoot().getFullPathName(), c.expected.getFullPathName()) << c.name;
    }
}

namespace
{
/** Every entry below `root`, links not followed, as sorted relative paths. */
juce::StringArray everythingBelow (const juce::File& root)
{
    juce::StringArray paths;

    for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFilesAndDirectories,
                                                            juce::File::FollowSymlinks::no))
        paths.add (entry.getFile().getRelativePathFrom (root));

    // sort(false) is case-sensitive, so the expected list must be written in that order, e.g.
    // "dev" before "dev/null".
    paths.sort (false);
    return paths;
}

// Passed both to runChildTests and to isChildTestProcess, pairing the parent test with its child
// half below.
const char* const noHomeChildFlag = "PELLIX_NO_HOME_CHILD";
// The line the product writes when no home can be found; the parent counts it in the child's
// output.
const char* const noHomeLine = "Pellix: no home folder is known";

} // namespace

// The child calls chroot, which needs root. The parent builds a minimal root holding only dev/null
// and runs the child inside it. It then checks that nothing else appeared in that root and that
// the no-home line was written exactly once.
TEST (FolderLayout, NoHomeKnownMakesNothingAtTheRootAndSaysSoOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs its child as root in a root of its own, where a fault could make anything";

    // The child's file-system root: only what every system has that the product relies on here
    // (/dev/null is not a folder; a plain file is not one either).
    TemporaryFolder root ("pellix-root");
    // dev/null here is an ordinary empty file, not a device; it only has to exist at that path
    // inside the new root.
    root.getRoot().getChildFile ("dev").createDirectory();
    ASSERT_TRUE (root.getRoot().getChildFile ("dev/null").create());

    // The child reads this path from its environment before it chroots into it.
    const ScopedEnvironment newRoot ("PELLIX_NO_HOME_ROOT", root.getRoot().getFullPathName().toStdString());
    const auto run = pellix::test::runChildTests ("FolderLayoutChild.NoHomeKnown", noHomeChildFlag);

    EXPECT_TRUE (run.passed()) << run.output;
    // Any folder the product made with no home, at the root of the chroot or below it, would show
    // up as an extra entry here.
    EXPECT_EQ (everythingBelow (root.getRoot()), juce::StringArray ({ "dev", "dev/null" }));
    // Several getters, a settings change and an Error log write all run in the child, yet the
    // missing home may be reported only once.
    EXPECT_EQ (countLinesContaining (run.output, noHomeLine), 1) << "the missing home is said once\n" << run.output;
}

// The child half: the product with an empty HOME, no support folder set and no password
// database, as root.
TEST (FolderLayoutChild, NoHomeKnown)
{
    if (! pellix::test::isChildTestProcess (noHomeChildFlag))
        GTEST_SKIP() << "started by FolderLayout.NoHomeKnownMakesNothingAtTheRootAndSaysSoOnce";

    // Read before the environment is changed below and before the chroot.
    const auto newRoot = juce::String (std::getenv ("PELLIX_NO_HOME_ROOT"));

    // This process's own temporary support folder is out of reach once the root moves.
    juce::File (juce::String (std::getenv ("PELLIX_SUPPORT_DIR"))).deleteRecursively();
    ::unsetenv ("PELLIX_SUPPORT_DIR");
    ::unsetenv ("XDG_DATA_HOME");
    ::setenv ("HOME", "", 1);

    // After chroot the temporary folder becomes "/". chdir to "/" moves the working directory
    // inside the new root, because the old one would now lie outside it.
    ASSERT_EQ (::chroot (newRoot.toRawUTF8()), 0) << std::strerror (errno);
    ASSERT_EQ (::chdir ("/"), 0);

    {
        // The harness lives in this block, so its services are built and torn down inside the
        // chroot with HOME empty.
        pellix::test::CoreServicesHarness harness;
        auto& settings = harness.getGlobalInfoObject();

        // The settings work for the session, in memory.
        settings.setSetting ("TOOLTIP_STATE", false);
        // The value set above is read back even though no settings file can be written.
        EXPECT_FALSE (static_cast<bool> (settings.getSetting ("TOOLTIP_STATE", true)));

        // Each of these getters creates its folder when a home exists; with none, all must report
        // that nothing exists.
        for (const auto& folder : { ZRTFolderManager::getRootFolder(), ZRTFolderManager::getAppFolder(),
                                    ZRTFolderManager::getPresetsFolder(), ZRTFolderManager::getUpdatesFolder(),
                                    ZRTFolderManager::getUserSubPresetsFolder ("ZRTPellixNode") })
            EXPECT_FALSE (folder.exists()) << folder.getFullPathName();

        // Listing with no presets folder gives an empty list.
        EXPECT_TRUE (ZRTFolderManager::getPresetFolders().isEmpty());
        // Written at Error level with no log file to go to; the parent's count of the no-home line
        // also covers this call.
        ZRTLogger::writeToLogStatic ("an entry with no log to go to", ZRTLogLevel::Error);
    }
}

// Listings are sorted by name, ignoring case and comparing numbers by value, so "pack 2" comes
// before "Pack 10". Folder listings keep hidden folders and leave out plain files.
TEST (FolderLayout, ListingsAreInNaturalCaseInsensitiveOrder)
{
    TemporarySupportFolder folder;
    const auto presets = ZRTFolderManager::getPresetsFolder();

    for (const auto* name : { "Pack 10", "pack 2", "Pack 1", ".hidden", "Zeta", "alpha" })
        presets.getChildFile (name).createDirectory();

    // A loose file in the presets folder, which getPresetFolders must not list.
    presets.getChildFile ("loose.xml").create();

    juce::StringArray names;

    for (const auto& f : ZRTFolderManager::getPresetFolders())
        names.add (f.getFileName());

    // ".hidden" comes first because '.' sorts before every letter.
    EXPECT_EQ (names, juce::StringArray ({ ".hidden", "alpha", "Pack 1", "pack 2", "Pack 10", "Zeta" }));

    const auto pack = presets.getChildFile ("Pack 1");

    // Preset listing recurses into subfolders and takes only names ending in lower-case ".xml". It
    // orders by file name alone, so "Nested/a.xml" comes before "b 9.xml", and
    // "Nested/deeper/c.xml" comes last.
    for (const auto* path : { "b 10.xml", "b 9.xml", "Nested/a.xml", "Nested/deeper/c.xml", "notes.txt", "UPPER.XML" })
        pack.getChildFile (path).create();

    names.clear();

    for (const auto& f : ZRTFolderManager::getPresetsForFolder (pack))
        names.add (f.getRelativePathFrom (pack));

    // Sorted by file name alone; the system's name matching is case-sensitive here.
    EXPECT_EQ (names, juce::StringArray ({ "Nested/a.xml", "b 9.xml", "b 10.xml", "Nested/deeper/c.xml" }));
    // A folder that does not exist gives an empty list.
    EXPECT_TRUE (ZRTFolderManager::getPresetsForFolder (presets.getChildFile ("missing")).isEmpty());

    // Sub-preset folders of one node sort with case ignored, so "a" comes before "B".
    ZRTFolderManager::getSubPresetsFolder ("Node").getChildFile ("B").createDirectory();
    ZRTFolderManager::getSubPresetsFolder ("Node").getChildFile ("a").createDirectory();
    names.clear();

    for (const auto& f : ZRTFolderManager::getSubPresetFolders ("Node"))
        names.add (f.getFileName());

    EXPECT_EQ (names, juce::StringArray ({ "a", "B" }));
}

TEST (FolderLayout, ForbiddenCharactersInListOrder)
{
    struct Case
    {
        const char* text;
        const char* found;
    };

    // The fourth text is the third reversed and gives the same answer, so the order comes from the
    // list, not the text. "a/b/c" reports "/" once.
    const Case cases[] = {
        { "Lush Chorus", "" },
        { "a*b?c", "?*" },
        { "<>:\"/\\|?*", "<>:\"/\\|?*" },
        { "*?|\\/\":><", "<>:\"/\\|?*" },
        { "a/b/c", "/" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZRTFolderManager::findForbiddenCharacters (c.text), juce::String (c.found)) << c.text;
}

// ---------------------------------------------------------------------------------------------
// Access check and repair. The cases run in a child process as an unprivileged user; the child
// reports its result and the log lines it wrote through a file.

namespace
{
// One access scenario: the path handed to verifyReadWriteAccess, the result it must return and the
// log entries it must write. It can also name a path whose mode must afterwards equal
// expectedMode: the repaired mode where repair works, the old one where it fails.
struct AccessCase
{
    const char* name;
    const char* target;        // relative to the fixture root
    bool expectedResult;
    // The level is padded to five characters to match what logEntriesOf extracts.
    juce::StringArray expectedLog; // "LEVEL|text" with {R} for the fixture root
    const char* modeCheck;     // a path whose mode is checked afterwards, or null
    mode_t expectedMode;
};

/** Builds the fixture: folders and files with owners and modes. */
void buildAccessFixture (const juce::File& root)
{
    // Creates one entry, then chowns and chmods it; both calls need the parent to be root. chmod
    // comes after chown, so the mode set here is the one the child sees.
    auto make = [&] (const char* path, bool directory, mode_t mode, uid_t owner)
    {
        const auto f = root.getChildFile (path);

        if (directory)
            f.createDirectory();
        else
            f.create();

        ::chown (f.getFullPathName().toRawUTF8(), owner, owner);
        ::chmod (f.getFullPathName().toRawUTF8(), mode);
    };

    // The child owns dir and can write to it, so files inside it can be created or have their
    // modes repaired.
    make ("dir", true, 0755, unprivilegedUser);
    make ("dir/readonly", false, 0444, unprivilegedUser);
    // Owned by root (uid 0), so the child cannot chmod it: repair must fail and the mode stays
    // 0444.
    make ("dir/rootfile", false, 0444, 0);
    // Write-only for its owner; the expected outcome is an error with the mode left at 0200.
    make ("dir/secret", false, 0200, unprivilegedUser);
    make ("dir/writable", false, 0644, unprivilegedUser);
    // Owned by the child but not writable: the parent check repairs it to 0755.
    make ("rodir", true, 0555, unprivilegedUser);
    // A root-owned read-only parent, which the child cannot repair.
    make ("rootdir", true, 0555, 0);
    // 0311: the owner can enter and write but cannot list the folder, which counts as a parent
    // read failure.
    make ("noread", true, 0311, unprivilegedUser);
    ::chown (root.getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser);
    ::chmod (root.getFullPathName().toRawUTF8(), 0755);
}

// A function-local static, so the table is built once and the loop can index it across calls.
const std::vector<AccessCase>& accessCases()
{
    // Owned read-only files are raised to 0644 and owned read-only folders to 0755, each with a
    // WARN and a true result. Where ownership blocks the chmod, an ERROR follows and the result is
    // false. Missing read access or a missing parent is an ERROR with no repair.
    static const std::vector<AccessCase> cases {
        { "missing file in a writable folder", "dir/none", true, {}, nullptr, 0 },
        { "writable file", "dir/writable", true, {}, "dir/writable", 0644 },
        { "read-only file", "dir/readonly", true, { "WARN |MISSING WRITE ACCESS: {R}/dir/readonly" }, "dir/readonly", 0644 },
        { "read-only file of another owner", "dir/rootfile", false,
          { "WARN |MISSING WRITE ACCESS: {R}/dir/rootfile", "ERROR|FAILED TO ADD WRITE ACCESS: {R}/dir/rootfile" }, "dir/rootfile", 0444 },
        { "unreadable file", "dir/secret", false, { "ERROR|MISSING READ ACCESS: {R}/dir/secret" }, "dir/secret", 0200 },
        { "missing parent", "nodir/file", false, { "ERROR|PARENT DOES NOT EXIST OR IS NOT DIRECTORY: {R}/nodir" }, nullptr, 0 },
        { "read-only parent", "rodir/file", true, { "WARN |PARENT MISSING WRITE ACCESS: {R}/rodir" }, "rodir", 0755 },
        { "read-only parent of another owner", "rootdir/file", false,
          { "WARN |PARENT MISSING WRITE ACCESS: {R}/rootdir", "ERROR|PARENT FAILED TO ADD WRITE ACCESS: {R}/rootdir" }, "rootdir", 0555 },
        { "unreadable parent", "noread/file", false, { "ERROR|PARENT MISSING READ ACCESS: {R}/noread" }, "noread", 0311 },
    };
    return cases;
}

// Turns each non-empty log line into "LEVEL|text": the five characters after the first "][" and
// everything after the first "] ". For example "[t][ERROR] x" gives "ERROR|x".
juce::StringArray logEntriesOf (const juce::String& logText)
{
    juce::StringArray entries;

    for (const auto& line : juce::StringArray::fromLines (logText))
        if (line.isNotEmpty())
            entries.add (line.fromFirstOccurrenceOf ("][", false, false).substring (0, 5) + "|" + line.fromFirstOccurrenceOf ("] ", false, false));

    return entries;
}

/** Runs this test executable as the unprivileged user on one child test; returns its exit code. */
int runAsUnprivilegedChild (const juce::StringPairArray& environment, const juce::String& childTest)
{
    // Set before the start so the child inherits them, and removed right after the start: left in
    // this process, the FolderAccessChild tests would stop skipping in any later run of this
    // executable.
    for (const auto& key : environment.getAllKeys())
        ::setenv (key.toRawUTF8(), environment[key].toRawUTF8(), 1);

    juce::ChildProcess child;
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // setpriv sets the real and effective uid and gid to 65534 and clears supplementary groups. It
    // then runs this same executable, filtered to the one child test.
    const bool started = child.start (juce::StringArray { "setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                                          exe, "--gtest_filter=" + childTest },
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

    for (const auto& key : environment.getAllKeys())
        ::unsetenv (key.toRawUTF8());

    if (! started)
        return -1;

    // Reads the output to the end first; the wait then gives the child up to 60 s more to be
    // reaped before its exit code is taken.
    const auto output = child.readAllProcessOutput();
    child.waitForProcessToFinish (60000);
    const auto code = static_cast<int> (child.getExitCode());

    // On failure the child's own gtest output is attached, so its messages appear in the parent's
    // report.
    if (code != 0)
        ADD_FAILURE() << output;

    return code;
}
} // namespace

// Every case runs in its own unprivileged child against the same fixture. The parent then checks
// the reported result, the log entries and, where named, the mode left behind. Case order matters,
// because repairs change the shared fixture.
TEST (FolderAccess, CheckAndRepairAsAnUnprivilegedUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root and drops to an unprivileged user";

    TemporarySupportFolder folder;
    const auto root = folder.getRoot().getChildFile ("fixture");
    root.createDirectory();
    ::chmod (folder.getRoot().getFullPathName().toRawUTF8(), 0755);
    buildAccessFixture (root);

    for (size_t i = 0; i < accessCases().size(); ++i)
    {
        const auto& c = accessCases()[i];
        // One report per case, so no case can read an earlier case's report.
        const auto report = folder.getRoot().getChildFile ("report-" + juce::String (static_cast<int> (i)));

        juce::StringPairArray environment;
        environment.set ("PELLIX_ACCESS_TARGET", root.getChildFile (c.target).getFullPathName());
        environment.set ("PELLIX_ACCESS_REPORT", report.getFullPathName());
        ::chown (folder.getRoot().getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser);

        ASSERT_EQ (runAsUnprivilegedChild (environment, "FolderAccessChild.VerifyTarget"), 0) << c.name;

        const auto lines = juce::StringArray::fromLines (report.loadFileAsString());
        ASSERT_GE (lines.size(), 1) << c.name;
        EXPECT_EQ (lines[0] == "true", c.expectedResult) << c.name;

        juce::StringArray expectedLog;

        for (const auto& e : c.expectedLog)
            expectedLog.add (e.replace ("{R}", root.getFullPathName()));

        EXPECT_EQ (logEntriesOf (report.loadFileAsString().fromFirstOccurrenceOf ("\n", false, false)), expectedLog) << c.name;

        if (c.modeCheck != nullptr)
        {
            // On a mismatch the actual mode is printed in octal for comparison with the table.
            EXPECT_EQ (modeOf (root.getChildFile (c.modeCheck)), c.expectedMode) << c.name << " mode " << std::oct << modeOf (root.getChildFile (c.modeCheck));
        }
    }
}

// A settings file with mode 0 cannot be read by the unprivileged child. Loading must log the parse
// error with the path and fall back to defaults (tooltips on). It must then replace the file with
// those defaults at mode 0644.
TEST (FolderAccess, UnreadableSettingsFileGivesTheErrorLineAndDefaultsAsAnUnprivilegedUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs as root and drops to an unprivileged user";

    TemporarySupportFolder folder;
    const auto support = folder.getRoot().getChildFile ("support");
    const auto settings = support.getChildFile ("Pellix/global.settings");
    settings.getParentDirectory().createDirectory();
    // The stored value is tooltips off, so "tooltips=1" in the report proves the file was not
    // read.
    settings.replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<GLOBAL_INFO TOOLTIP_STATE=\"0\"/>\r\n");
    ::chmod (settings.getFullPathName().toRawUTF8(), 0);

    // Replacing the file means creating and renaming inside its folder, so the child must own
    // every folder on the way.
    for (const auto& path : { folder.getRoot(), support, support.getChildFile ("Pellix") })
        ::chown (path.getFullPathName().toRawUTF8(), unprivilegedUser, unprivilegedUser);

    const auto report = folder.getRoot().getChildFile ("report");
    juce::StringPairArray environment;
    environment.set ("PELLIX_ACCESS_TARGET", support.getFullPathName());
    environment.set ("PELLIX_ACCESS_REPORT", report.getFullPathName());

    // ConstructSettings points PELLIX_SUPPORT_DIR at the support folder before building the
    // settings.
    ASSERT_EQ (runAsUnprivilegedChild (environment, "FolderAccessChild.ConstructSettings"), 0);

    const auto text = report.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("tooltips=1")) << text;
    EXPECT_TRUE (text.contains ("ERROR|Failed to parse global.settings file. path=" + settings.getFullPathName())) << text;

    // The defaults replaced the unreadable file in one step, with the owner's permissions.
    EXPECT_TRUE (settings.loadFileAsString().contains ("TOOLTIP_STATE=\"1\""));
    EXPECT_EQ (modeOf (settings), static_cast<mode_t> (0644));
}

// The child halves: skipped unless started by the tests above.
TEST (FolderAccessChild, VerifyTarget)
{
    // Both variables are set only by runAsUnprivilegedChild, so without them this half skips.
    const char* target = std::getenv ("PELLIX_ACCESS_TARGET");
    const char* report = std::getenv ("PELLIX_ACCESS_REPORT");

    if (target == nullptr || report == nullptr)
        GTEST_SKIP() << "started by FolderAccess.CheckAndRepairAsAnUnprivilegedUser";

    const bool result = ZRTFolderManager::verifyReadWriteAccess (juce::File (target));
    // Read after the check, so the log holds every line that the check wrote.
    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    ASSERT_TRUE (juce::File (report).replaceWithText (juce::String (result ? "true" : "false") + "\n" + log));
}

TEST (FolderAccessChild, ConstructSettings)
{
    const char* target = std::getenv ("PELLIX_ACCESS_TARGET");
    const char* report = std::getenv ("PELLIX_ACCESS_REPORT");

    if (target == nullptr || report == nullptr)
        GTEST_SKIP() << "started by FolderAccess.UnreadableSettingsFileGivesTheErrorLineAndDefaultsAsAnUnprivilegedUser";

    ::setenv ("PELLIX_SUPPORT_DIR", target, 1);
    // Copied out of the harness scope, so the value survives the harness's teardown.
    bool tooltips = false;

    {
        // The same options that GlobalSettingsTests names settingsOnly.
        pellix::test::CoreServicesHarness harness ({ false, false });
        tooltips = static_cast<bool> (harness.getGlobalInfoObject().getSetting ("TOOLTIP_STATE", false));
    }

    // Reduced with logEntriesOf, so the parent can match the plain "ERROR|..." form.
    const auto entries = logEntriesOf (ZRTLogger::getLogFile().loadFileAsString());
    ASSERT_TRUE (juce::File (report).replaceWithText ("tooltips=" + juce::String (tooltips ? 1 : 0) + "\n" + entries.joinIntoString ("\n")));
}

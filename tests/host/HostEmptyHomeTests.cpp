// The built VST3, loaded by our command-line host with an empty HOME, no XDG_DATA_HOME and no
// PELLIX_SUPPORT_DIR, as users for whom no home folder is known: the product runs without a
// support folder, says so once, and makes nothing anywhere (an empty home once made the support
// folder at the file-system root). The host runs as the user from a fresh process of this
// executable that has dropped to that user; as root a passing product would write into root's
// home, which a test must not do.

#include "host/HostileHostRun.h"
#include "support/ChildTestProcess.h"
#include "support/HostileFiles.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

using namespace pellix::test;

namespace
{
const char* const childFlag = "PELLIX_EMPTY_HOME_CHILD";
const char* const noHomeLine = "Pellix: no home folder is known";


/** A user id the password database does not know. */
uid_t userWithoutAccount()
{
    for (uid_t user = 47913; user < 48913; ++user)
        if (::getpwuid (user) == nullptr)
            return user;

    return 0;
}

/** Runs the child half of this suite in a fresh process as `user` (and its group of the same
    number); returns what it printed, or an empty text when it failed. */
ChildTestRun runChildAs (uid_t user)
{
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    const auto id = juce::String (static_cast<int> (user));
    ChildTestRun run;
    juce::ChildProcess child;

    if (! child.start (juce::StringArray { "setpriv", "--reuid=" + id, "--regid=" + id, "--clear-groups", exe,
                                           "--gtest_filter=HostEmptyHomeChild.*" },
                       juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    run.output = child.readAllProcessOutput();
    run.finished = child.waitForProcessToFinish (240000);

    if (run.finished)
        run.exitCode = static_cast<int> (child.getExitCode());
    else
        child.kill();

    return run;
}
} // namespace

TEST (HostEmptyHome, TheVst3RunsWithoutASupportFolderAndMakesNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "runs the host as other users";

    struct Case
    {
        const char* name;
        uid_t user;
    };

    const Case cases[] = {
        { "nobody, whose home in the password database does not exist", 65534 },
        { "a user the password database does not know", userWithoutAccount() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_NE (c.user, 0u);

        TemporaryFolder folder ("pellix-empty-home");
        const auto work = folder.getRoot().getChildFile ("work");
        const auto output = folder.getRoot().getChildFile ("host-output.txt");
        ASSERT_TRUE (work.createDirectory());
        ASSERT_TRUE (work.getChildFile ("kept.txt").replaceWithText ("what the user had"));

        // The host's working folder is the user's, so that a path made relative by mistake
        // would land there and show.
        for (const auto& entry : { folder.getRoot(), work, work.getChildFile ("kept.txt") })
            ASSERT_EQ (::chown (entry.getFullPathName().toRawUTF8(), c.user, c.user), 0);

        const auto before = snapshotFolder (work);

        const ScopedEnvironment flag (childFlag, "1");
        const ScopedEnvironment workPath ("PELLIX_EMPTY_HOME_WORK", work.getFullPathName().toStdString());
        const ScopedEnvironment outputPath ("PELLIX_EMPTY_HOME_OUTPUT", output.getFullPathName().toStdString());
        const auto run = runChildAs (c.user);
        const auto printed = output.loadFileAsString();

        EXPECT_TRUE (run.passed()) << run.output;
        EXPECT_TRUE (printed.contains ("11 parameters")) << printed;
        EXPECT_EQ (countLinesContaining (printed, noHomeLine), 1) << "the missing home is said once\n" << printed;
        EXPECT_EQ (snapshotFolder (work), before);
    }
}

// The child half, as the user: the host itself, with an empty HOME and no XDG_DATA_HOME, in the
// working folder.
TEST (HostEmptyHomeChild, LoadTheVst3)
{
    if (! isChildTestProcess (childFlag))
        GTEST_SKIP() << "started by HostEmptyHome.TheVst3RunsWithoutASupportFolderAndMakesNothing";

    ASSERT_EQ (::chdir (std::getenv ("PELLIX_EMPTY_HOME_WORK")), 0);
    ::unsetenv ("XDG_DATA_HOME");

    const auto outcome = loadWithSupportFolder ({}, juce::File (std::getenv ("PELLIX_EMPTY_HOME_OUTPUT")),
                                                HostEnvironment { { { "HOME", "" } } });

    ASSERT_TRUE (outcome.finished) << "the host never finished loading";
    EXPECT_EQ (outcome.exitCode, 0);
}

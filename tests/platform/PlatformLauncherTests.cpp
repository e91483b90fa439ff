// The launcher's real opener path: the program gets exactly the argument vector, with no shell
// between, and a missing opener is a failure the caller can see.
#include <gtest/gtest.h>

#include "definitions/ZRTUrlDefines.h"
#include "platform/ZRTPlatformLauncher.h"
#include "support/TestSupportFolder.h"

#include <sys/stat.h>

using pellix::test::TemporarySupportFolder;

namespace
{
/** Points the launcher at a script that writes its arguments, one per line, to a file. */
class RecordingOpener
{
public:
    explicit RecordingOpener (const juce::File& folder)
        : mScript (folder.getChildFile ("opener.sh")), mOutput (folder.getChildFile ("arguments.txt"))
    {
        mScript.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '"
                                 + mOutput.getFullPathName() + ".part'\nmv '" + mOutput.getFullPathName() + ".part' '"
                                 + mOutput.getFullPathName() + "'\n",
                                 false, false, "\n");
        ::chmod (mScript.getFullPathName().toRawUTF8(), 0755);
        ZRTPlatformLauncher::setOpenerProgram (mScript.getFullPathName());
    }

    ~RecordingOpener() { ZRTPlatformLauncher::setOpenerProgram ({}); }

    /** The arguments the opener received, once it has run (it runs detached). */
    juce::StringArray waitForArguments() const
    {
        for (int i = 0; i < 1000 && ! mOutput.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        return juce::StringArray::fromLines (mOutput.loadFileAsString().trimCharactersAtEnd ("\n"));
    }

private:
    juce::File mScript, mOutput;
};
} // namespace

TEST (PlatformLauncher, OpenerGetsTheExactArgumentsWithoutAShell)
{
    TemporarySupportFolder folder;
    const auto canary = folder.getRoot().getChildFile ("injected");

    struct Case
    {
        const char* name;
        juce::String argument;
        std::function<bool()> open;
    };

    const auto hostile = "https://quorvel.example/support?q=a;touch " + canary.getFullPathName() + "&x=$(touch "
                         + canary.getFullPathName() + ")`touch " + canary.getFullPathName() + "` 'quoted'";
    const auto document = folder.getRoot().getChildFile ("Pellix 1.4.0 $(x) installer.pkg");
    document.create();

    const Case cases[] = {
        { "support link", "https://quorvel.example/support", [] { ZRTUrlDefines::openInBrowser (ZRTUrlDefines::SUPPORT_URL); return true; } },
        { "hostile link", hostile, [&] { return ZRTPlatformLauncher::openWebLink (hostile); } },
        { "document with spaces", document.getFullPathName(), [&] { return ZRTPlatformLauncher::openDocument (document); } },
        { "reveal a file", folder.getRoot().getFullPathName(), [&] { return ZRTPlatformLauncher::revealFile (document); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto runFolder = folder.getRoot().getChildFile (juce::String (c.name).replaceCharacter (' ', '-'));
        runFolder.createDirectory();
        RecordingOpener opener (runFolder);

        EXPECT_TRUE (c.open());
        EXPECT_EQ (opener.waitForArguments(), juce::StringArray (c.argument));
    }

    EXPECT_FALSE (canary.exists()) << "an argument reached a shell";
}

TEST (PlatformLauncher, RefusedOrUnstartableRequestsReportFailure)
{
    TemporarySupportFolder folder;
    ZRTPlatformLauncher::setOpenerProgram (folder.getRoot().getChildFile ("no-such-opener").getFullPathName());

    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("https://quorvel.example/support"));
    EXPECT_FALSE (ZRTPlatformLauncher::openDocument (folder.getRoot()));

    // Found, but the system will not run it: a file without execute permission, and a script
    // whose interpreter does not exist.
    const auto notExecutable = folder.getRoot().getChildFile ("plain-file");
    notExecutable.replaceWithText ("#!/bin/sh\n", false, false, "\n");
    ::chmod (notExecutable.getFullPathName().toRawUTF8(), 0644);
    const auto badInterpreter = folder.getRoot().getChildFile ("bad-interpreter");
    badInterpreter.replaceWithText ("#!/no/such/shell\n", false, false, "\n");
    ::chmod (badInterpreter.getFullPathName().toRawUTF8(), 0755);

    for (const auto& opener : { notExecutable, badInterpreter })
    {
        ZRTPlatformLauncher::setOpenerProgram (opener.getFullPathName());
        EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("https://quorvel.example/support")) << opener.getFileName();
    }

    ZRTPlatformLauncher::setOpenerProgram ({});

    // Schemes other than http and https, and files that do not exist, never reach the opener.
    ZRTPlatformLauncher::Recorder recorder;
    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("file:///etc/passwd"));
    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("javascript:alert(1)"));
    EXPECT_FALSE (ZRTPlatformLauncher::openDocument (folder.getRoot().getChildFile ("missing.pkg")));
    EXPECT_TRUE (recorder.getRequests().empty());
}

// The launcher's real opener path: the program gets exactly the argument vector, with no shell
// between, and a missing opener is a failure the caller can see.
#include <gtest/gtest.h>

#include "core/ZRTLogger.h"
#include "definitions/ZRTUrlDefines.h"
#include "platform/ZRTPlatformLauncher.h"
#include "support/LogEntries.h"
#include "support/TestSupportFolder.h"

#include <sys/stat.h>

using pellix::test::logEntriesContaining;
using pellix::test::TemporarySupportFolder;

namespace
{
/** Points the launcher at a script that writes its arguments, one per line, to a file. */
class RecordingOpener
{
public:
    // Writes a script that prints each argument on its own line into a .part file and then renames
    // it. The output file therefore appears only when complete, so waitForArguments never reads
    // half a list. chmod 0755 makes the script runnable, and the launcher is pointed at it.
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

    // Clears the opener set in the constructor, so later calls do not run this folder's script.
    ~RecordingOpener() { ZRTPlatformLauncher::setOpenerProgram ({}); }

    /** The arguments the opener received, once it has run (it runs detached). */
    juce::StringArray waitForArguments() const
    {
        // Polls every 10 ms, 1000 times at most, which is about 10 s, because the opener runs
        // detached and may finish after the open call has returned.
        for (int i = 0; i < 1000 && ! mOutput.existsAsFile(); ++i)
            juce::Thread::sleep (10);

        // The trailing newline is trimmed so the last argument is not followed by an empty line.
        return juce::StringArray::fromLines (mOutput.loadFileAsString().trimCharactersAtEnd ("\n"));
    }

private:
    juce::File mScript, mOutput;
};

/** The entries of the log that report a failed launch, without their time and level, one a
    line. */
juce::String failedLaunchEntries()
{
    juce::StringArray entries;

    // Keeps only the text after "] Could not open ", which drops the time, level and any instance
    // tag at the front of each log line.
    for (const auto& line : juce::StringArray::fromLines (ZRTLogger::getLogFile().loadFileAsString()))
        if (line.contains ("] Could not open "))
            entries.add (line.fromFirstOccurrenceOf ("] Could not open ", false, false));

    // Joined with newlines so that a test can compare every entry against one expected string. The
    // result is empty when there are none.
    return entries.joinIntoString ("\n");
}


/** The failed-launch entries once there is at least one (the exit of a started opener is
    reported from another thread), or none after a generous bound. */
juce::String waitForFailedLaunchEntries()
{
    // Up to 3000 rounds of 10 ms, about 30 s, since the exit of a started opener is reported
    // later.
    for (int i = 0; i < 3000 && failedLaunchEntries().isEmpty(); ++i)
        juce::Thread::sleep (10);

    // Read once more after the loop, so a timeout still returns whatever was logged by then.
    return failedLaunchEntries();
}

// Writes the shebang and the body and makes the file executable. It returns the file so the result
// can be stored at once.
juce::File makeScript (const juce::File& file, const juce::String& body)
{
    file.replaceWithText ("#!/bin/sh\n" + body + "\n", false, false, "\n");
    ::chmod (file.getFullPathName().toRawUTF8(), 0755);
    return file;
}
} // namespace

TEST (PlatformLauncher, OpenerGetsTheExactArgumentsWithoutAShell)
{
    TemporarySupportFolder folder;
    // Every touch command in the link below would create this file, so if it is absent at the end,
    // no shell ever parsed an argument.
    const auto canary = folder.getRoot().getChildFile ("injected");

    struct Case
    {
        const char* name;
        juce::String argument;
        std::function<bool()> open;
    };

    // The link carries a semicolon, $( ), backticks and quotes, each of which would run touch if a
    // shell read it.
    const auto hostile = "https://quorvel.example/support?q=a;touch " + canary.getFullPathName() + "&x=$(touch "
                         + canary.getFullPathName() + ")`touch " + canary.getFullPathName() + "` 'quoted'";
    // The spaces and the $(x) in this name must still arrive as one argument.
    const auto document = folder.getRoot().getChildFile ("Pellix 1.4.0 $(x) installer.pkg");
    document.create();

    // The support link goes through openInBrowser, which returns nothing, so that lambda returns
    // true. Revealing the document expects the folder that holds it as the argument.
    const Case cases[] = {
        { "support link", "https://quorvel.example/support", [] { ZRTUrlDefines::openInBrowser (ZRTUrlDefines::SUPPORT_URL); return true; } },
        { "hostile link", hostile, [&] { return ZRTPlatformLauncher::openWebLink (hostile); } },
        { "document with spaces", document.getFullPathName(), [&] { return ZRTPlatformLauncher::openDocument (document); } },
        { "reveal a file", folder.getRoot().getFullPathName(), [&] { return ZRTPlatformLauncher::revealFile (document); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case gets its own folder, and so a new arguments file, so waitForArguments cannot
        // pick up the output of an earlier case.
        const auto runFolder = folder.getRoot().getChildFile (juce::String (c.name).replaceCharacter (' ', '-'));
        runFolder.createDirectory();
        RecordingOpener opener (runFolder);

        EXPECT_TRUE (c.open());
        // Exactly one argument, equal to the link or path, must arrive.
        EXPECT_EQ (opener.waitForArguments(), juce::StringArray (c.argument));
    }

    EXPECT_FALSE (canary.exists()) << "an argument reached a shell";
}

TEST (PlatformLauncher, RefusedOrUnstartableRequestsReportFailure)
{
    TemporarySupportFolder folder;
    // The path names nothing, so both calls below must return false at once.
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

    // Either opener exists but cannot run, and each must still make the call return false.
    for (const auto& opener : { notExecutable, badInterpreter })
    {
        ZRTPlatformLauncher::setOpenerProgram (opener.getFullPathName());
        EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("https://quorvel.example/support")) << opener.getFileName();
    }

    // Cleared before the recorder so that the refusals below are not mixed up with these openers.
    ZRTPlatformLauncher::setOpenerProgram ({});

    // Schemes other than http and https, and files that do not exist, never reach the opener.
    ZRTPlatformLauncher::Recorder recorder;
    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("file:///etc/passwd"));
    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("javascript:alert(1)"));
    EXPECT_FALSE (ZRTPlatformLauncher::openDocument (folder.getRoot().getChildFile ("missing.pkg")));
    // No recorded request means the bad schemes and the missing file were turned away before any
    // opener was involved.
    EXPECT_TRUE (recorder.getRequests().empty());
}

TEST (PlatformLauncher, FailedLaunchLogsOneLineNamingWhatCouldNotBeOpened)
{
    struct Opener
    {
        const char* name;
        juce::String body; // empty: the program does not exist
        juce::String reason;
    };

    using Sink = ZRTPlatformLauncher::LogSink;

    struct Target
    {
        const char* name;
        std::function<bool (const juce::File& folder, const Sink& logTo)> open;
        std::function<juce::String (const juce::File& folder)> named;
    };

    // A missing opener makes the open call return false with "was not found". An opener that exits
    // 1 does start, so the call returns true and the failure is reported later with its exit code.
    // {P} stands for the opener's path in the expected text.
    const Opener openers[] = {
        { "missing opener", {}, "{P} was not found" },
        { "opener that exits 1", "exit 1", "{P} exited with code 1" },
    };

    // Each target pairs a call with the text that names it in the log: its description, then the
    // link or path. revealFile of a file names the folder holding it, and revealFile of a folder
    // names that folder.
    const Target targets[] = {
        { "web link",
          [] (const juce::File&, const Sink& logTo) { return ZRTPlatformLauncher::openWebLink ("https://quorvel.example/pellix-manual", "the web link", logTo); },
          [] (const juce::File&) { return juce::String ("the web link https://quorvel.example/pellix-manual"); } },
        { "installer",
          [] (const juce::File& folder, const Sink& logTo)
          { return ZRTPlatformLauncher::openDocument (folder.getChildFile ("Pellix v1.4.0.pkg"), "the installer", logTo); },
          [] (const juce::File& folder) { return "the installer " + folder.getChildFile ("Pellix v1.4.0.pkg").getFullPathName(); } },
        { "folder",
          [] (const juce::File& folder, const Sink& logTo)
          { return ZRTPlatformLauncher::revealFile (folder.getChildFile ("Pellix v1.4.0.pkg"), "the folder", logTo); },
          [] (const juce::File& folder) { return "the folder " + folder.getFullPathName(); } },
        { "folder named by its caller",
          [] (const juce::File& folder, const Sink& logTo) { return ZRTPlatformLauncher::revealFile (folder, "the log folder", logTo); },
          [] (const juce::File& folder) { return "the log folder " + folder.getFullPathName(); } },
    };

    for (const auto& opener : openers)
    {
        for (const auto& target : targets)
        {
            // Asked by code of no instance: the line as the logger's own static entries. Asked
            // by an instance: tagged with its identifier, as every other line it writes.
            for (const bool byAnInstance : { false, true })
            {
                SCOPED_TRACE (juce::String (opener.name) + ", " + target.name + (byAnInstance ? ", by an instance" : ""));
                // A new support folder for each of the 16 combinations of opener, target and
                // caller.
                TemporarySupportFolder folder;
                const auto files = folder.getRoot().getChildFile ("files");
                files.createDirectory();
                files.getChildFile ("Pellix v1.4.0.pkg").replaceWithText ("package");

                // Without an instance, the sink is default-constructed and the expected line has
                // no tag.
                const auto logger = byAnInstance ? std::make_unique<ZRTLogger> (nullptr) : nullptr;
                const auto logTo = logger != nullptr ? logger->getLaunchFailureSink() : Sink();
                const juce::String tag = logger != nullptr ? "[" + logger->getInstanceID() + "]" : juce::String();

                if (logger != nullptr)
                {
                    logger->writeToLog ("An entry of the instance", ZRTLogLevel::Warn);
                    // Shows that the instance's lines carry its tag before the level, so the
                    // failure line below can be checked against the same prefix.
                    EXPECT_EQ (logEntriesContaining ("An entry of the instance"), tag + "[WARN ] An entry of the instance");
                }

                // An opener that works leaves no trace, also when it runs before the one that fails.
                {
                    // Inside its own scope, so the working opener has run and been cleared before
                    // the failing one is set.
                    RecordingOpener working (folder.getRoot());
                    ASSERT_TRUE (target.open (files, logTo));
                    working.waitForArguments();
                }

                const auto program = folder.getRoot().getChildFile ("opener");

                // For the missing case nothing is written, so the path stays empty.
                if (opener.body.isNotEmpty())
                    makeScript (program, opener.body);

                ZRTPlatformLauncher::setOpenerProgram (program.getFullPathName());
                const bool started = target.open (files, logTo);
                // Cleared at once, so that no later open in the loop reaches this program.
                ZRTPlatformLauncher::setOpenerProgram ({});

                // Only an opener that exists starts, and the exit-code failure is then reported
                // from another thread.
                EXPECT_EQ (started, opener.body.isNotEmpty());
                EXPECT_EQ (waitForFailedLaunchEntries(),
                           target.named (files) + ": " + juce::String (opener.reason).replace ("{P}", program.getFullPathName()));
                // The whole line, with tag and level, must appear once.
                EXPECT_EQ (logEntriesContaining ("] Could not open "),
                           tag + "[WARN ] Could not open " + target.named (files) + ": "
                               + juce::String (opener.reason).replace ("{P}", program.getFullPathName()));
            }
        }
    }
}

TEST (PlatformLauncherThreads, AFailureReportedAfterItsInstanceClosedStillNamesIt)
{
    TemporarySupportFolder folder;
    const auto gate = folder.getRoot().getChildFile ("gate");
    // The script waits until the gate file exists and then exits 3, so every opener is still
    // running when its logger is destroyed.
    const auto program = makeScript (folder.getRoot().getChildFile ("opener"),
                                     "while [ ! -e '" + gate.getFullPathName() + "' ]; do sleep 0.01; done\nexit 3");
    ZRTPlatformLauncher::setOpenerProgram (program.getFullPathName());
    juce::StringArray expected;

    // Each instance is closed while its opener still runs: the launcher's thread reports the
    // failures later, with nothing of the instances left but their identifiers.
    for (int index = 0; index < 4; ++index)
    {
        // Destroyed at the end of each pass, while its opener still waits at the gate.
        auto logger = std::make_unique<ZRTLogger> (nullptr);
        const auto link = "https://quorvel.example/page-" + juce::String (index);
        // Returns true because the opener started, even though it fails later.
        EXPECT_TRUE (ZRTPlatformLauncher::openWebLink (link, "the web link", logger->getLaunchFailureSink()));
        expected.add ("[" + logger->getInstanceID() + "][WARN ] Could not open the web link " + link + ": "
                      + program.getFullPathName() + " exited with code 3");
    }

    ZRTPlatformLauncher::setOpenerProgram ({});
    // Creating the gate releases all four scripts at once.
    ASSERT_TRUE (gate.create());

    // Counts the failure lines, ignoring empty ones.
    const auto reported = []
    {
        auto lines = juce::StringArray::fromLines (failedLaunchEntries());
        lines.removeEmptyStrings();
        return lines.size();
    };

    // Waits up to about 30 s for all four reports.
    for (int i = 0; i < 3000 && reported() < expected.size(); ++i)
        juce::Thread::sleep (10);

    // The watcher reports in whatever order the openers end.
    auto logged = juce::StringArray::fromLines (logEntriesContaining ("] Could not open "));
    // Sorted case-sensitively on both sides, so the comparison does not depend on the order in
    // which the openers end.
    logged.sort (false);
    expected.sort (false);
    EXPECT_EQ (logged.joinIntoString ("\n"), expected.joinIntoString ("\n"));
}

TEST (PlatformLauncher, RefusedRequestsLogWhyTheyWereNotOpened)
{
    TemporarySupportFolder folder;
    const auto missing = folder.getRoot().getChildFile ("missing.pkg");
    ZRTPlatformLauncher::Recorder recorder;

    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("file:///etc/passwd"));
    EXPECT_FALSE (ZRTPlatformLauncher::openDocument (missing));
    EXPECT_FALSE (ZRTPlatformLauncher::revealFile (missing, "the sub-preset folder"));

    // With the recorder's result set to false, an allowed https link fails as an opener that could
    // not be started.
    recorder.setResult (false);
    EXPECT_FALSE (ZRTPlatformLauncher::openWebLink ("https://quorvel.example/support"));

    // In call order. openDocument with no description is named "the installer", and revealFile of
    // a missing file names the file itself, with the caller's description.
    const juce::StringArray expected { "the web link file:///etc/passwd: only http and https links are opened",
                                       "the installer " + missing.getFullPathName() + ": it does not exist",
                                       "the sub-preset folder " + missing.getFullPathName() + ": it does not exist",
                                       "the web link https://quorvel.example/support: the opener could not be started" };
    EXPECT_EQ (failedLaunchEntries(), expected.joinIntoString ("\n"));
}

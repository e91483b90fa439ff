// Kept usage events on disk among what else a user's folder may hold in their place: named pipes,
// links to devices and to files elsewhere, huge files, and a kept-events folder that is itself a
// link. Only the events this product wrote are taken; the rest is removed unread with one log
// line each, and nothing outside the support folder changes.
#include "core/ZRTLogger.h"
#include "services/ZRTPendingEvents.h"
#include "support/ChildTestProcess.h"
#include "support/ForkedChild.h"
#include "support/HostileFiles.h"
#include "support/TemporaryFolder.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace pellix::test;

namespace
{
constexpr const char* keptEventsChildFlag = "PELLIX_KEPT_EVENTS_CHILD";

/** The file a kept event stored at `storedAtMs` gets (its name orders the events). */
juce::File keptEventFile (juce::int64 storedAtMs, int serial)
{
    return ZRTPendingEvents::getFolder().getChildFile (juce::String (storedAtMs).paddedLeft ('0', 15) + "-"
                                                       + juce::String::toHexString (serial).paddedLeft ('0', 16) + ".json");
}

std::string keptEventText (const std::string& name, juce::int64 storedAtMs, size_t padding = 0)
{
    return nlohmann::json { { "event_name", name },
                            { "event_json", { { "funnel_id", "f-" + name }, { "pad", std::string (padding, 'p') } } },
                            { "stored_at", storedAtMs } }
        .dump();
}

bool writeBytes (const juce::File& file, const std::string& text)
{
    return file.replaceWithData (text.data(), text.size());
}

juce::StringArray keptEventLogLines()
{
    juce::StringArray lines;

    for (const auto& line : juce::StringArray::fromLines (ZRTLogger::getLogFile().loadFileAsString()))
        if (line.contains ("analytics: kept event ") && line.contains (" removed unsent: "))
            lines.add (line);

    return lines;
}

std::vector<std::string> namesOf (const std::vector<ZRTPendingEvents::Event>& events)
{
    std::vector<std::string> names;

    for (const auto& event : events)
        names.push_back (event.name);

    return names;
}
} // namespace

// Runs in a fresh process started by the test below: a read that blocks or fills memory then
// fails that test within its bound instead of holding the whole run.
TEST (PendingEventsHostileChild, OnlyTheEventsThisProductKeptAreTaken)
{
    if (! isChildTestProcess (keptEventsChildFlag))
        GTEST_SKIP() << "runs only as the child of PendingEventsHostile.OnlyTheEventsThisProductKeptAreTaken";

    TemporarySupportFolder support;
    TemporaryFolder outside ("pellix-outside");
    ASSERT_TRUE (ZRTPendingEvents::getFolder().createDirectory());

    const auto now = juce::Time::currentTimeMillis();
    const auto outsideEvent = outside.file ("event.json");
    ASSERT_TRUE (writeBytes (outsideEvent, keptEventText ("outside_event", now - 1000)));

    // In the order they are taken. The pipe comes first: code that read it would block there
    // (and be ended by the bound) before a link to a device could fill memory.
    struct Entry
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        const char* expectedReason; // nullptr: a real event
    };

    const std::vector<Entry> entries {
        { "a named pipe", [] (const juce::File& f) { return makeNamedPipe (f); }, "not a regular file" },
        { "a link to /dev/zero", [] (const juce::File& f) { return makeSymbolicLink (f, "/dev/zero"); }, "not a regular file" },
        { "first_event", [now] (const juce::File& f) { return writeBytes (f, keptEventText ("first_event", now - 900)); }, nullptr },
        { "a 1.5 GB file", [] (const juce::File& f) { return makeSparseFile (f, 1536LL * 1024 * 1024); }, "file too large" },
        { "a link to an event elsewhere",
          [outsideEvent] (const juce::File& f) { return makeSymbolicLink (f, outsideEvent.getFullPathName()); }, "not a regular file" },
        { "an event one byte over the cap",
          [now] (const juce::File& f)
          {
              auto text = keptEventText ("too_large", now - 600);
              text = keptEventText ("too_large", now - 600, static_cast<size_t> (ZRTPendingEvents::kMaxEventBytes) + 1 - text.size());
              return text.size() == static_cast<size_t> (ZRTPendingEvents::kMaxEventBytes) + 1 && writeBytes (f, text);
          },
          "file too large" },
        { "text that is no event", [] (const juce::File& f) { return writeBytes (f, "not JSON at all"); }, "not an event" },
        { "second_event", [now] (const juce::File& f) { return writeBytes (f, keptEventText ("second_event", now - 400)); }, nullptr },
    };

    std::vector<juce::File> files;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        files.push_back (keptEventFile (now - 1000 + static_cast<juce::int64> (i) * 100, static_cast<int> (i)));
        ASSERT_TRUE (entries[i].make (files.back())) << entries[i].what;
    }

    const auto outsideBefore = describeFolder (outside.getRoot());

    const auto taken = ZRTPendingEvents::takeAll (now);

    EXPECT_EQ (namesOf (taken), (std::vector<std::string> { "first_event", "second_event" }));
    EXPECT_EQ (taken.front().json.value ("funnel_id", std::string()), "f-first_event");
    EXPECT_EQ (describeFolder (ZRTPendingEvents::getFolder()), juce::String()) << "every entry was taken or removed";
    EXPECT_EQ (describeFolder (outside.getRoot()), outsideBefore);

    // One line for each entry set aside, naming it and why.
    const auto lines = keptEventLogLines();
    int setAside = 0;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        int naming = 0;

        for (const auto& line : lines)
            naming += line.contains (files[i].getFileName()) ? 1 : 0;

        if (entries[i].expectedReason == nullptr)
        {
            EXPECT_EQ (naming, 0) << entries[i].what;
            continue;
        }

        ++setAside;
        EXPECT_EQ (naming, 1) << entries[i].what << "\n" << lines.joinIntoString ("\n");
        EXPECT_TRUE (lines.joinIntoString ("\n").contains (files[i].getFileName() + " removed unsent: " + entries[i].expectedReason))
            << entries[i].what << "\n" << lines.joinIntoString ("\n");
    }

    EXPECT_EQ (lines.size(), setAside) << lines.joinIntoString ("\n");
}

TEST (PendingEventsHostile, OnlyTheEventsThisProductKeptAreTaken)
{
    TemporaryFolder scratch ("pellix-kept-events");
    const auto output = scratch.file ("child-output.txt");
    const auto exe = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName().toStdString();
    const auto outputPath = output.getFullPathName().toStdString();
    std::string filter = "--gtest_filter=PendingEventsHostileChild.*";
    std::vector<char*> argv { const_cast<char*> (exe.c_str()), filter.data(), nullptr };

    // A fresh process (the fork only execs), bounded: a hang fails here.
    const auto outcome = runInForkedChild ([&]
    {
        const int fd = ::open (outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2 (fd, STDOUT_FILENO);
        ::dup2 (fd, STDERR_FILENO);
        ::setenv (keptEventsChildFlag, "1", 1);
        ::execv (argv[0], argv.data());
        return 127;
    }, 120);

    const auto printed = output.loadFileAsString();
    ASSERT_TRUE (outcome.finished) << "taking the kept events never finished\n" << printed;
    EXPECT_EQ (outcome.exitCode, 0) << printed;
    EXPECT_TRUE (printed.contains ("[  PASSED  ] 1 test")) << printed;
}

// A kept-events folder that is a link leads elsewhere: nothing there is renamed, deleted, read
// or written.
TEST (PendingEventsHostile, AFolderThatIsALinkIsLeftAlone)
{
    TemporarySupportFolder support;
    TemporaryFolder outside ("pellix-outside");
    const auto now = juce::Time::currentTimeMillis();
    ASSERT_TRUE (writeBytes (outside.file (keptEventFile (now - 100, 1).getFileName()), keptEventText ("outside_event", now - 100)));
    ASSERT_TRUE (ZRTPendingEvents::getFolder().getParentDirectory().createDirectory());
    ASSERT_TRUE (makeSymbolicLink (ZRTPendingEvents::getFolder(), outside.getRoot().getFullPathName()));
    const auto before = describeFolder (outside.getRoot());

    EXPECT_TRUE (ZRTPendingEvents::takeAll (now).empty());
    EXPECT_FALSE (ZRTPendingEvents::store ({ "new_event", nlohmann::json::object(), now }));

    EXPECT_EQ (describeFolder (outside.getRoot()), before);
    EXPECT_TRUE (isSymbolicLinkTo (ZRTPendingEvents::getFolder(), outside.getRoot().getFullPathName()));
    EXPECT_EQ (keptEventLogLines().size(), 0);
    EXPECT_TRUE (ZRTLogger::getLogFile().loadFileAsString().contains ("is a link; left alone"));
}

TEST (PendingEventsBounds, WhatCouldNotBeReadBackIsNotKeptAndAStartLooksAtFewFiles)
{
    TemporarySupportFolder support;
    const auto now = juce::Time::currentTimeMillis();

    // An event too large for the next start to read is never written.
    const ZRTPendingEvents::Event huge { "huge_event", { { "pad", std::string (static_cast<size_t> (ZRTPendingEvents::kMaxEventBytes), 'p') } }, now };
    EXPECT_FALSE (ZRTPendingEvents::store (huge));
    EXPECT_EQ (ZRTPendingEvents::getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 0);

    ASSERT_TRUE (ZRTPendingEvents::store ({ "small_event", { { "pad", "p" } }, now }));
    ASSERT_EQ (ZRTPendingEvents::takeAll (now).size(), 1u);

    // A folder full of files that are no events costs one start a bounded number of them.
    const int numFiles = ZRTPendingEvents::kMaxExamined + 20;

    for (int i = 0; i < numFiles; ++i)
        ASSERT_TRUE (writeBytes (keptEventFile (now - 1000 + i, i), "{}"));

    EXPECT_TRUE (ZRTPendingEvents::takeAll (now).empty());
    EXPECT_EQ (ZRTPendingEvents::getFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 20);
    EXPECT_EQ (keptEventLogLines().size(), ZRTPendingEvents::kMaxExamined);
}

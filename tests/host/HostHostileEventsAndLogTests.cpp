// The built VST3 in our command-line host, on support folders where the kept usage events and the
// log are not what the product wrote: named pipes, links to devices and to files elsewhere, huge
// files. The host runs in a child process with a bound, so a hang fails the test; every file
// outside the support folder must be left exactly as it was.

#include "host/HostFixture.h"
#include "host/HostileHostRun.h"
#include "support/HostileFiles.h"
#include "support/LocalHttpServer.h"
#include "support/TemporaryFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <unistd.h>

using namespace pellix::test;

namespace
{
constexpr const char* keptEventsPath = "/api/v2/events";

/** Long enough for an instance to send what earlier ones kept (it waits a moment and a half
    first, then sends to a local server): a bound on the run, not a timing. */
const juce::StringArray idleLongEnough { "--idle", "8" };

/** The whole run's bound, well above loading and idling: a host that reads a link to a device
    fills memory until it is ended, so not much more. */
constexpr int hostBoundSeconds = 60;

juce::String keptEventName (juce::int64 storedAtMs, int serial)
{
    return juce::String (storedAtMs).paddedLeft ('0', 15) + "-" + juce::String::toHexString (serial).paddedLeft ('0', 16) + ".json";
}

std::string keptEvent (const std::string& name, juce::int64 storedAtMs)
{
    return nlohmann::json { { "event_name", name }, { "event_json", { { "funnel_id", "f-" + name } } }, { "stored_at", storedAtMs } }.dump();
}

bool writeText (const juce::File& file, const std::string& text)
{
    return file.replaceWithData (text.data(), text.size());
}

int countEventsNamed (const LocalHttpServer& server, const std::string& name)
{
    int count = 0;

    for (const auto& request : server.requestsTo (keptEventsPath))
    {
        const auto body = nlohmann::json::parse (request.body, nullptr, false);
        count += body.is_object() && body.value ("event_name", std::string()) == name ? 1 : 0;
    }

    return count;
}

} // namespace

TEST (HostHostileKeptEvents, OnlyTheEventsThePluginKeptAreSentAndTheHostGoesOn)
{
    TemporaryFolder folder ("pellix-hostile-events");
    const auto support = folder.getRoot().getChildFile ("support");
    const auto pending = support.getChildFile ("Pellix/PendingEvents");
    const auto outside = folder.getRoot().getChildFile ("outside");
    ASSERT_TRUE (pending.createDirectory());
    ASSERT_TRUE (outside.createDirectory());

    const auto now = juce::Time::currentTimeMillis();
    const auto outsideEvent = outside.getChildFile ("event.json");
    ASSERT_TRUE (writeText (outsideEvent, keptEvent ("outside_event", now - 5000)));

    struct Entry
    {
        const char* what;
        std::function<bool (const juce::File&)> make;
        bool hostile;
    };

    // In the order they are taken; the pipe first, so that a read of it blocks before a link to
    // a device could fill the machine's memory.
    const std::vector<Entry> entries {
        { "a named pipe", [] (const juce::File& f) { return makeNamedPipe (f); }, true },
        { "a link to /dev/zero", [] (const juce::File& f) { return makeSymbolicLink (f, "/dev/zero"); }, true },
        { "an event kept by an earlier instance", [now] (const juce::File& f) { return writeText (f, keptEvent ("kept_earlier", now - 4000)); }, false },
        { "a 1.5 GB file", [] (const juce::File& f) { return makeSparseFile (f, 1536LL * 1024 * 1024); }, true },
        { "a link to an event elsewhere", [outsideEvent] (const juce::File& f) { return makeSymbolicLink (f, outsideEvent.getFullPathName()); }, true },
    };

    juce::StringArray hostileNames;

    for (size_t i = 0; i < entries.size(); ++i)
    {
        const auto name = keptEventName (now - 5000 + static_cast<juce::int64> (i) * 100, static_cast<int> (i + 1));
        ASSERT_TRUE (entries[i].make (pending.getChildFile (name))) << entries[i].what;

        if (entries[i].hostile)
            hostileNames.add (name);
    }

    const auto outsideBefore = snapshotFolder (outside);

    LocalHttpServer server;
    server.setRoute (keptEventsPath, ScriptedResponse::withStatus (200, "{}"));
    HostEnvironment environment;
    environment.values["PELLIX_EVENTS_URL"] = server.baseUrl();
    environment.values["PELLIX_API_URL"] = ""; // no other service, no other traffic

    const auto output = folder.getRoot().getChildFile ("host-output.txt");
    const auto outcome = loadWithSupportFolder (support, output, environment, idleLongEnough, hostBoundSeconds);
    const auto printed = output.loadFileAsString();

    ASSERT_TRUE (outcome.finished) << "the host never finished\n" << printed;
    EXPECT_EQ (outcome.exitCode, 0) << printed;
    EXPECT_TRUE (printed.contains ("11 parameters")) << printed;

    EXPECT_EQ (countEventsNamed (server, "kept_earlier"), 1);
    EXPECT_EQ (countEventsNamed (server, "outside_event"), 0) << "an event read through a link left the machine";

    EXPECT_EQ (describeSnapshot (snapshotFolder (outside)), describeSnapshot (outsideBefore));
    EXPECT_EQ (outsideEvent.getSize(), static_cast<juce::int64> (keptEvent ("outside_event", now - 5000).size()));

    const auto log = support.getChildFile ("Pellix/Logs/Pellix.log").loadFileAsString();

    for (const auto& name : hostileNames)
    {
        EXPECT_FALSE (pending.getChildFile (name).exists() || pending.getChildFile (name).isSymbolicLink()) << name;
        EXPECT_EQ (countLinesContaining (log, "kept event " + name + " removed unsent"), 1) << name << "\n" << log;
    }
}

// Each instance appends to the log and its crash handler keeps it open; the first trims it when
// it is large. Through a link in its place, all of that reached a file anywhere.
TEST (HostHostileLog, ALinkInTheLogsPlaceIsLeftAloneAndNothingOutsideChanges)
{
    struct Case
    {
        const char* name;
        juce::int64 targetBytes; // -1: the link leads to nothing
    };

    const Case cases[] = {
        { "a link to a small file elsewhere", 13 },
        { "a link to a file elsewhere over 10 MiB", 10 * 1024 * 1024 + 4096 },
        { "a link to nothing elsewhere", -1 },
    };

    for (const auto& c : cases)
    {
        TemporaryFolder folder ("pellix-hostile-log");
        const auto support = folder.getRoot().getChildFile ("support");
        const auto app = support.getChildFile ("Pellix");
        const auto outside = folder.getRoot().getChildFile ("outside");
        const auto target = outside.getChildFile ("target.log");
        const auto logFile = app.getChildFile ("Logs/Pellix.log");
        ASSERT_TRUE (logFile.getParentDirectory().createDirectory());
        ASSERT_TRUE (outside.createDirectory());
        ASSERT_TRUE (app.getChildFile ("global.settings").replaceWithText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<GLOBAL_INFO CRASH_LOG=\"1\"/>\n"));

        if (c.targetBytes >= 0)
        {
            ASSERT_TRUE (makeSparseFile (target, c.targetBytes)) << c.name;
        }

        ASSERT_TRUE (makeSymbolicLink (logFile, target.getFullPathName())) << c.name;
        const auto outsideBefore = snapshotFolder (outside);

        const auto output = folder.getRoot().getChildFile ("host-output.txt");
        const auto outcome = loadWithSupportFolder (support, output);
        const auto printed = output.loadFileAsString();

        ASSERT_TRUE (outcome.finished) << c.name << ": the host never finished\n" << printed;
        EXPECT_EQ (outcome.exitCode, 0) << c.name << "\n" << printed;
        EXPECT_TRUE (printed.contains ("11 parameters")) << c.name << "\n" << printed;

        EXPECT_TRUE (isSymbolicLinkTo (logFile, target.getFullPathName())) << c.name;
        EXPECT_EQ (describeSnapshot (snapshotFolder (outside)), describeSnapshot (outsideBefore)) << c.name;
        EXPECT_EQ (logFile.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
            << c.name << ": nothing is made beside the link";
    }
}

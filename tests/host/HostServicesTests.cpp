// The built VST3 against services that misbehave, as a host meets them: unloading never waits
// on the network, so a huge changelog or a stalled server costs the host a bounded moment only,
// and the end of a session reaches the service through the next start.
#include "host/HostFixture.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>

using namespace pellix::test;
using pellix::host::PluginHostSession;

namespace
{
constexpr const char* healthPath = "/api/v1/health";
constexpr const char* latestPath = "/api/v2/products/pellix/versions/latest";
constexpr const char* eventsPath = "/api/v2/events";

/** Far more than an unload needs, and less than waiting out a job that will not stop would
    take: a hang detector, not a speed test. */
constexpr double unloadBoundSeconds = 5.0;

/** A support folder of its own (the kept events and the log live there) and both service
    addresses at the local server, for every instance made in its lifetime. */
struct ServicesAt
{
    explicit ServicesAt (const LocalHttpServer& server)
        : api ("PELLIX_API_URL", server.baseUrl()), events ("PELLIX_EVENTS_URL", server.baseUrl())
    {
    }

    TemporarySupportFolder support;
    ScopedEnvironment api;
    ScopedEnvironment events;
};

/** The health check, the update check and the events all answer only after `delayMs`. */
void answerEveryServiceAfter (LocalHttpServer& server, int delayMs)
{
    auto slow = ScriptedResponse::withStatus (200, "{}");
    slow.delayBeforeHeadersMs = delayMs;

    for (const auto* path : { healthPath, latestPath, eventsPath })
        server.setRoute (path, slow);
}

/** Audible audio through the instance, which starts its usage session. */
void play (juce::AudioPluginInstance& instance, double seconds)
{
    const int frames = static_cast<int> (seconds * 48000.0);
    juce::AudioBuffer<float> input (2, frames);

    for (int i = 0; i < frames; ++i)
        for (int channel = 0; channel < 2; ++channel)
            input.setSample (channel, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 48000.0f));

    PluginHostSession::render (instance, input, {});
}

double unload (std::unique_ptr<juce::AudioPluginInstance>& instance)
{
    const auto before = std::chrono::steady_clock::now();
    instance.reset();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - before).count();
}

std::vector<nlohmann::json> eventsReceived (const LocalHttpServer& server)
{
    std::vector<nlohmann::json> events;

    for (const auto& request : server.requestsTo (eventsPath))
        events.push_back (nlohmann::json::parse (request.body, nullptr, false));

    return events;
}

int countNamed (const std::vector<nlohmann::json>& events, const std::string& name)
{
    int n = 0;

    for (const auto& event : events)
        n += event.is_object() && event.value ("event_name", std::string()) == name ? 1 : 0;

    return n;
}

void reportFigure (const std::string& name, double seconds)
{
    ::testing::Test::RecordProperty (name, std::to_string (seconds));
    std::cout << "[ figure ] " << name << ": " << seconds << " s" << std::endl;
}
} // namespace

TEST (HostServices, TheEndOfAnUnloadedInstancesSessionArrivesWithTheNextStart)
{
    LocalHttpServer server;
    server.setRoute (healthPath, ScriptedResponse::withStatus (200, "{}"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));
    ServicesAt services (server);
    HostedPlugin plugin (BundleFormat::vst3);

    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    play (*instance, 0.3);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return countNamed (eventsReceived (server), "v3_session_start") == 1; }, 30000));

    // The host unloads from its own thread, which is not the plug-in's message thread.
    reportFigure ("unload_with_a_session_running", unload (instance));
    EXPECT_EQ (countNamed (eventsReceived (server), "v3_session_end"), 0) << "unloading does not wait on the network";

    auto next = plugin.load();
    ASSERT_NE (next, nullptr);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return countNamed (eventsReceived (server), "v3_session_end") == 1; }, 30000));

    const auto events = eventsReceived (server);
    ASSERT_EQ (events.size(), 2u);
    const auto& start = events[0]["event_json"];
    const auto& end = events[1]["event_json"];
    EXPECT_EQ (events[1]["event_name"], "v3_session_end");
    EXPECT_EQ (end["exit_point"], "ProductExit");
    EXPECT_EQ (end["plugin_destroyed"], true);
    EXPECT_EQ (end["funnel_id"], start["funnel_id"]);
    EXPECT_EQ (end["wrapper_type"], "VST3");
    EXPECT_GT (end["audio_generated_ui_closed"].get<double>(), 0.2);

    unload (next);
    int endsOfTheFirstSession = 0;

    for (const auto& event : eventsReceived (server))
        endsOfTheFirstSession += event["event_name"] == "v3_session_end" && event["event_json"]["funnel_id"] == start["funnel_id"] ? 1 : 0;

    EXPECT_EQ (endsOfTheFirstSession, 1) << "a kept event is sent once";
}

TEST (HostServices, UnloadingWhileAMegabyteChangelogArrivesIsBrief)
{
    std::string changelog;

    for (int i = 0; i < 10000; ++i)
        changelog += "Fixed thing number " + std::to_string (i) + " of the many, many things fixed in this release\r\n";

    LocalHttpServer server;
    server.setRoute (healthPath, ScriptedResponse::withStatus (200, "{}"));
    server.setRoute (latestPath, ScriptedResponse::withStatus (200, nlohmann::json { { "version", "9.0.0" }, { "changelog", changelog } }.dump()));
    ServicesAt services (server);
    HostedPlugin plugin (BundleFormat::vst3);

    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (server.waitForRequestCount (2, 30000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! server.requestsTo (latestPath).empty(); }, 30000));

    const auto seconds = unload (instance);
    reportFigure ("unload_with_a_1MB_changelog", seconds);
    EXPECT_LT (seconds, unloadBoundSeconds);

    // Given time, the changelog is written shortened and the next instance offers the update.
    auto next = plugin.load();
    ASSERT_NE (next, nullptr);
    const auto changelogFile = services.support.getRoot().getChildFile ("Pellix/Updates/9.0.0/Changelog.txt");
    EXPECT_TRUE (pumpMessagesUntil ([&] { return changelogFile.existsAsFile(); }, 30000));
    EXPECT_LE (changelogFile.getSize(), 256 * 1024);
    unload (next);
}

TEST (HostServices, UnloadingWithEveryServiceStalledIsBrief)
{
    LocalHttpServer server;
    answerEveryServiceAfter (server, 120000);

    ServicesAt services (server);
    HostedPlugin plugin (BundleFormat::vst3);

    auto instance = plugin.load();
    ASSERT_NE (instance, nullptr);
    play (*instance, 0.3);
    // The health check, the update check and the session's start all hang in the server.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestCount() >= 3 && ! server.requestsTo (eventsPath).empty(); }, 30000));

    const auto seconds = unload (instance);
    reportFigure ("unload_with_a_stalled_server", seconds);
    EXPECT_LT (seconds, unloadBoundSeconds);
    server.stop();
}

// Not a unit test: 200 instances made and unloaded in a row against a slow server, with the
// request manager's reaper, the analytics hand-over and the session funnel running in many of
// them at the moment they go. Bounded throughout: every answer comes within half a second,
// every instance lives a few blocks and at most a tenth of a second more.
TEST (HostServicesStress, TwoHundredInstancesAgainstASlowServer)
{
    LocalHttpServer server;
    answerEveryServiceAfter (server, 500);

    ServicesAt services (server);
    HostedPlugin plugin (BundleFormat::vst3);
    juce::PluginDescription description;
    ASSERT_TRUE (plugin.describe (description));

    // Keeps the module loaded, as a host with a project open does, so that each instance costs
    // its own making and unloading only.
    juce::String keeperError;
    auto keeper = plugin.getSession().createInstance (description, 48000.0, 512, keeperError);
    ASSERT_NE (keeper, nullptr) << keeperError;

    double longest = 0.0;
    double total = 0.0;
    constexpr int numInstances = 200;

    for (int i = 0; i < numInstances; ++i)
    {
        juce::String error;
        auto instance = plugin.getSession().createInstance (description, 48000.0, 512, error);
        ASSERT_NE (instance, nullptr) << i << ": " << error;

        if (i % 4 != 0)
            play (*instance, 0.02);

        pumpMessagesFor ((i % 3) * 50);

        const auto seconds = unload (instance);
        longest = std::max (longest, seconds);
        total += seconds;
        ASSERT_LT (seconds, unloadBoundSeconds) << "instance " << i;
    }

    reportFigure ("stress_longest_unload", longest);
    reportFigure ("stress_mean_unload", total / numInstances);
    EXPECT_GT (server.requestCount(), 0u);
    unload (keeper);
    server.stop();
}

// Usage events end to end: a constructed processor whose events address points at a local
// server, audible audio through its block road, and the events as the server received them.
#include "network/NetworkTestSupport.h"

#include "parameters/ZRTSessionInfo.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTAnalyticsManager.h"
#include "services/ZRTPendingEvents.h"
#include "shell/ProcessorTestHost.h"
#include "support/TestSupportFolder.h"

#include <chrono>
#include <regex>
#include <set>

namespace
{
using namespace pellix::test;

constexpr const char* eventsPath = "/api/v2/events";

/** A processor wired to the local server (health check and events, or events alone). */
struct EventsSetup
{
    // The addresses are set in the initializer list, so they are already in the environment when
    // the body builds the processor; with apiOnline false the API address is an empty string.
    explicit EventsSetup (LocalHttpServer& server, std::string eventsUrl, bool apiOnline = true)
        : api ("PELLIX_API_URL", apiOnline ? server.baseUrl() : std::string()),
          events ("PELLIX_EVENTS_URL", std::move (eventsUrl))
    {
        // 48 kHz with 480-frame blocks, the same block size playAudio renders with, so each block
        // is 10 ms.
        processor = makePreparedProcessor (48000.0, 480);
        recorder = std::make_unique<MessageRecorder> (processor.get(), networkMessageNames);
    }

    // Tears down recorder then processor while the members declared earlier, the support folder
    // and both environment settings, still exist.
    ~EventsSetup() { destroyProcessor(); }

    /** The recorder unsubscribes through the processor, so it goes first. */
    void destroyProcessor()
    {
        recorder.reset();
        processor.reset();
    }

    /** A new instance in the same folder: it sends what the last one kept for the next start. */
    void startAgain()
    {
        // The old instance is fully gone before the new one starts, so whatever it kept in the
        // folder is already there when the new one looks.
        destroyProcessor();
        processor = makePreparedProcessor (48000.0, 480);
        recorder = std::make_unique<MessageRecorder> (processor.get(), networkMessageNames);
    }

    // Requires the processor's analytics interface to be a ZRTAnalyticsManager, because the cast's
    // result is dereferenced directly; tests need the concrete type for advanceClockForTesting.
    ZRTAnalyticsManager& analytics() { return *dynamic_cast<ZRTAnalyticsManager*> (processor->getAnalyticsManagerInterface()); }

    /** Renders `seconds` of a quiet sine and hands the audible time to analytics. */
    void playAudio (double seconds, bool handOver = true)
    {
        // Truncated toward zero: 0.2 s gives 9600 frames, 0.05 s gives 2400 frames, which is five
        // blocks of 480.
        const int frames = static_cast<int> (seconds * 48000.0);
        juce::AudioBuffer<float> input (2, frames);

        // Phase comes from the frame index, so every call starts the sine at zero; both channels
        // get the same 0.25-amplitude 440 Hz tone.
        for (int i = 0; i < frames; ++i)
            for (int channel = 0; channel < 2; ++channel)
                input.setSample (channel, i, 0.25f * std::sin (2.0f * juce::MathConstants<float>::pi * 440.0f * (float) i / 48000.0f));

        renderInBlocks (*processor, input, 480);

        // Without the hand-over the audible time stays with the processor unreported, which the
        // test of a start raised only by destruction relies on.
        if (handOver)
            processor->performMessageThreadWork();
    }

    TemporarySupportFolder folder;
    ScopedEnvironment api;
    ScopedEnvironment events;
    std::unique_ptr<PellixAudioProcessor> processor;
    std::unique_ptr<MessageRecorder> recorder;
};

// Parsing with exceptions off turns a malformed body into a discarded value instead of throwing,
// so checks such as is_object fail rather than abort the test.
nlohmann::json bodyOf (const RecordedRequest& request)
{
    return nlohmann::json::parse (request.body, nullptr, false);
}

// Counts only requests to the events path, so health checks never satisfy it; at least `count` are
// enough, and false after 30000 ms of pumping lets callers assert.
bool waitForEvents (const LocalHttpServer& server, std::size_t count)
{
    return pumpMessagesUntil ([&] { return server.requestsTo (eventsPath).size() >= count; }, 30000);
}

// Reads the whole log file again on each call, which lets it be polled inside pumpMessagesUntil.
bool logContains (const juce::String& fragment)
{
    return ZRTLogger::getLogFile().loadFileAsString().contains (fragment);
}

void expectEventRequest (const RecordedRequest& received, const std::string& eventName)
{
    EXPECT_EQ (received.method, "POST");
    EXPECT_EQ (received.path, eventsPath);
    EXPECT_EQ (received.header ("Content-Type"), "application/json");
    EXPECT_EQ (received.header ("User-Agent"), "Quorvel Audio Client/Pellix/1.3.0");
    // The request id must be a lower-case version-4 UUID: the third group starts with 4 and the
    // fourth with 8, 9, a or b.
    EXPECT_TRUE (std::regex_match (received.header ("X-Request-ID"),
                                   std::regex ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")));

    const auto body = bodyOf (received);
    // A fatal assertion here returns from this helper only; the calling test carries on with its
    // own checks.
    ASSERT_TRUE (body.is_object()) << received.body;
    // Compact, with the keys of every object in lexicographic order.
    EXPECT_EQ (received.body, body.dump());
    // Exactly two top-level keys, event_name and event_json, so any extra envelope field fails.
    EXPECT_EQ (body.size(), 2u);
    EXPECT_EQ (body["event_name"], eventName);

    const auto& json = body["event_json"];
    // The payload has exactly 34 fields; adding or removing one breaks this, and the indented dump
    // shows which.
    EXPECT_EQ (json.size(), 34u) << json.dump (2);
    EXPECT_EQ (json["product_identifier"], "pellix");
    EXPECT_EQ (json["product_version"], "1.3.0");
    EXPECT_EQ (json["wrapper_type"], "Undefined"); // a processor built outside any wrapper
    // The anonymous user id is the fixed prefix followed by 64 lower-case hex digits.
    EXPECT_TRUE (std::regex_match (json["user_identifier"].get<std::string>(), std::regex ("^unauthenticated_user_[0-9a-f]{64}$")));
    EXPECT_TRUE (json["host_app"].is_string());
    EXPECT_TRUE (json["operating_system"].is_string());
    EXPECT_TRUE (json["cpu_model"].is_string());
    EXPECT_TRUE (json["region"].is_string());
    EXPECT_EQ (json["entry_point"], "ProductOpened");
}

//==============================================================================
TEST (AnalyticsEvents, SessionStartAndEndReachTheServer)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));

    EventsSetup setup (server, server.baseUrl());
    // Constructing the processor and answering health checks alone must not produce an event.
    EXPECT_TRUE (server.requestsTo (eventsPath).empty()) << "nothing is sent before any activity";

    setup.playAudio (0.2);
    ASSERT_TRUE (waitForEvents (server, 1));

    const auto start = server.requestsTo (eventsPath).front();
    expectEventRequest (start, "v3_session_start");
    const auto startJson = bodyOf (start)["event_json"];
    // The start event already carries the end-side fields, with their initial values.
    EXPECT_EQ (startJson["exit_point"], "Uninitialized");
    EXPECT_EQ (startJson["plugin_destroyed"], false);
    EXPECT_EQ (startJson["audio_generated_ui_closed"], 0.0);
    // Once the start has gone out, the session no longer reports itself as new.
    EXPECT_FALSE (setup.processor->getSessionInfo()->isNewSession());

    setup.playAudio (0.3);
    setup.destroyProcessor(); // the end event is kept for the next start, never waited for
    EXPECT_EQ (server.requestsTo (eventsPath).size(), 1u);
    EXPECT_TRUE (logContains ("analytics: event v3_session_end kept for the next start"));

    // The new instance in the same folder is what delivers the kept end event.
    setup.startAgain();
    ASSERT_TRUE (waitForEvents (server, 2));
    const auto received = server.requestsTo (eventsPath);
    ASSERT_EQ (received.size(), 2u);
    expectEventRequest (received[1], "v3_session_end");
    const auto endJson = bodyOf (received[1])["event_json"];
    EXPECT_EQ (endJson["exit_point"], "ProductExit");
    EXPECT_EQ (endJson["plugin_destroyed"], true);
    // The end shares the start's funnel id, which ties the two events to one session.
    EXPECT_EQ (endJson["funnel_id"], startJson["funnel_id"]);
    // 9600 + 14400 frames make 24000, that is 0.5 s; the lower bound fails if only the second 0.3
    // s were counted.
    EXPECT_GT (endJson["audio_generated_ui_closed"].get<double>(), 0.3);
    EXPECT_LE (endJson["audio_generated_ui_closed"].get<double>(), 0.5 + 1.0e-6);
    // No editor was open, so all audible time counts as UI closed.
    EXPECT_EQ (endJson["audio_generated_ui_open"], 0.0);
    // Leaving after under 30 s of audio costs the creation score its 10 points.
    EXPECT_LT (endJson["creation_success_score"].get<double>(), -9.0);
}

TEST (AnalyticsEvents, AStartTriggeredByTheLastAudioIsSentBeforeTheEnd)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));

    EventsSetup setup (server, server.baseUrl());
    // Audible audio that the processor has not yet handed on: its destruction starts the funnel
    // after its background work stopped, and ends it at once; both events still go out, in order.
    setup.playAudio (0.1, false);
    // The 0.1 s never handed over is what makes the destruction start the funnel.
    setup.startAgain();
    ASSERT_TRUE (waitForEvents (server, 2));

    const auto received = server.requestsTo (eventsPath);
    ASSERT_EQ (received.size(), 2u);
    EXPECT_EQ (bodyOf (received[0])["event_name"], "v3_session_start");
    EXPECT_EQ (bodyOf (received[1])["event_name"], "v3_session_end");
}

TEST (AnalyticsEvents, InactivityEndsTheSessionOnce)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));

    EventsSetup setup (server, server.baseUrl());
    setup.playAudio (0.1);
    ASSERT_TRUE (waitForEvents (server, 1));

    // Moves the manager's clock on by 121000 ms without waiting in real time; the timeout end is
    // then sent at once, not kept.
    setup.analytics().advanceClockForTesting (121000);
    ASSERT_TRUE (waitForEvents (server, 2));
    const auto end = bodyOf (server.requestsTo (eventsPath)[1]);
    EXPECT_EQ (end["event_name"], "v3_session_end");
    EXPECT_EQ (end["event_json"]["exit_point"], "EngagementTimeout");
    EXPECT_EQ (end["event_json"]["plugin_destroyed"], false);

    // More audio and the processor's end start nothing new in this session.
    setup.playAudio (0.1);
    setup.destroyProcessor();
    // Still two: neither the new audio nor destruction sends anything more for this session.
    EXPECT_EQ (server.requestsTo (eventsPath).size(), 2u);
}

TEST (AnalyticsEvents, TwoInstancesSendTwoSessions)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));

    EventsSetup first (server, server.baseUrl());
    EventsSetup second (server, server.baseUrl());
    first.playAudio (0.05);
    second.playAudio (0.05);
    ASSERT_TRUE (waitForEvents (server, 2));
    first.destroyProcessor();
    second.startAgain(); // sends both ends: the folder is the same for both
    ASSERT_TRUE (waitForEvents (server, 4));

    std::set<std::string> ids;

    for (const auto& request : server.requestsTo (eventsPath))
        ids.insert (bodyOf (request)["event_json"]["funnel_id"].get<std::string>());

    EXPECT_EQ (server.requestsTo (eventsPath).size(), 4u);
    // Four events but two funnel ids: each instance's start and end share one id, and the two
    // instances differ.
    EXPECT_EQ (ids.size(), 2u);
}

//==============================================================================
TEST (AnalyticsEvents, AFailingServerChangesNothingButTheLog)
{
    struct FailureCase
    {
        const char* label;
        std::function<void (LocalHttpServer&)> script;
        // When set, the events address points at a closed local port instead of the server.
        bool refused;
    };

    const FailureCase cases[] = {
        { "server error", [] (LocalHttpServer& s) { s.setRoute (eventsPath, ScriptedResponse::withStatus (500, "down")); }, false },
        { "unavailable", [] (LocalHttpServer& s) { s.setRoute (eventsPath, ScriptedResponse::withStatus (503, "maintenance")); }, false },
        { "no such path", [] (LocalHttpServer&) {}, false },
        { "cut off mid-body", [] (LocalHttpServer& s)
          {
              auto response = ScriptedResponse::withStatus (200, std::string (4096, 'x'));
              response.closeAfterBytes = 10;
              s.setRoute (eventsPath, response);
          }, false },
        { "garbage answer", [] (LocalHttpServer& s) { s.setRoute (eventsPath, ScriptedResponse::withStatus (200, "\x01\xff{{not json")); }, false },
        { "connection refused", [] (LocalHttpServer&) {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh server per case, so request counts start at zero each time.
        LocalHttpServer server;
        server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
        c.script (server);

        // Only the events address changes; the health check still reaches the server, so the
        // connection stays online.
        const auto eventsUrl = c.refused ? "http://127.0.0.1:" + std::to_string (LocalHttpServer::findClosedPort()) : server.baseUrl();
        EventsSetup setup (server, eventsUrl);
        auto* requests = setup.processor->getRequestManagerInterface();
        // Waits until the health check has settled and the connection is up, so the later check
        // that it stays up has meaning.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return requests->connectionStatusInitialized(); }));
        ASSERT_TRUE (requests->hasNetworkConnection());

        setup.playAudio (0.1);

        // The garbage body comes with status 200, so that post is logged as a success; the test
        // then waits for the request instead of a log line.
        const bool garbageIsSuccess = juce::String (c.label) == "garbage answer";
        const auto outcome = juce::String (garbageIsSuccess ? "event post success: name=" : "event post failure: name=") + "v3_session_start";

        if (garbageIsSuccess)
            ASSERT_TRUE (waitForEvents (server, 1));
        else
            ASSERT_TRUE (pumpMessagesUntil ([&] { return logContains (outcome); }, 30000));

        pumpMessagesFor (300); // let the request manager reap and report whatever it would

        EXPECT_TRUE (requests->hasNetworkConnection());
        // A failed event must not count as a lost connection or raise an issue for the user.
        EXPECT_EQ (setup.recorder->count ("NETWORK_CONNECTION_LOST"), 0);
        EXPECT_EQ (setup.recorder->count ("NETWORKING_REQUESTS_STARTED"), 0) << "events are silent requests";
        EXPECT_TRUE (setup.processor->getActionableIssueManager()->getAllIssues().empty());

        if (! garbageIsSuccess)
        {
            const auto failures = logLinesContaining ("event post failure: name=v3_session_start");
            ASSERT_FALSE (failures.isEmpty());
            // The failure line is logged at ERROR level.
            EXPECT_TRUE (failures[0].contains ("ERROR")) << failures[0];
        }

        // Counted before destruction so the check sees whether leaving itself posted anything.
        const auto sentBefore = server.requestsTo (eventsPath).size();
        setup.destroyProcessor();
        EXPECT_EQ (server.requestsTo (eventsPath).size(), sentBefore) << "leaving sends nothing";
        EXPECT_TRUE (logContains ("analytics: event v3_session_end kept for the next start"));
    }
}

TEST (AnalyticsEvents, AStalledServerDelaysTheProcessorsEndOnlyBriefly)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    auto stalled = ScriptedResponse::withStatus (200, "{}");
    // The headers stay unsent for 120 s, far beyond both the 30 s wait and the 20 s bound, so the
    // start request is still open while the processor is destroyed.
    stalled.delayBeforeHeadersMs = 120000;
    server.setRoute (eventsPath, stalled);

    EventsSetup setup (server, server.baseUrl());
    setup.playAudio (0.1);
    // The server records the request on arrival, so it is counted although it never gets an
    // answer.
    ASSERT_TRUE (waitForEvents (server, 1)); // the start event hangs in the server

    // The message thread is not held by the hanging start event.
    bool delivered = false;
    // A posted callback that runs within 5 s shows the message loop is still turning.
    juce::MessageManager::callAsync ([&] { delivered = true; });
    EXPECT_TRUE (pumpMessagesUntil ([&] { return delivered; }, 5000));

    const auto before = std::chrono::steady_clock::now();
    setup.destroyProcessor();
    const auto took = std::chrono::steady_clock::now() - before;

    // A generous bound: leaving stops the hanging start event and keeps the end on disk; it
    // never waits for the server.
    EXPECT_LT (took, std::chrono::seconds (20));
    EXPECT_EQ (server.requestsTo (eventsPath).size(), 1u);
    EXPECT_TRUE (logContains ("analytics: event v3_session_end kept for the next start"));
}

TEST (AnalyticsEvents, WithoutAnAddressNothingIsSent)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute (eventsPath, ScriptedResponse::withStatus (200, "{}"));

    // An empty events address, while the health check still succeeds.
    EventsSetup setup (server, std::string());
    setup.playAudio (0.1);
    // Among the offline lines, exactly one must come from the event request.
    ASSERT_TRUE (pumpMessagesUntil ([] { return countContaining (logLinesContaining ("offline: no service address, request not sent"),
                                                                 "[Event Request") == 1; }, 30000));

    // Offline the start event writes its one line, without its payload or a failure.
    pumpMessagesFor (300);
    // One event-request line in all: the offline start logs nothing else.
    EXPECT_EQ (logLinesContaining ("[Event Request").size(), 1);
    EXPECT_FALSE (logContains ("event post failure"));

    // Nobody to send the end to, now or later: nothing is kept for it.
    setup.startAgain();
    pumpMessagesFor (300);
    EXPECT_TRUE (server.requestsTo (eventsPath).empty());
    EXPECT_TRUE (logContains ("analytics: offline: no events address, event v3_session_end dropped"));
    // No JSON file is left in the pending-events folder for a later start.
    EXPECT_EQ (ZRTPendingEvents::getFolder().getNumberOfChildFiles (juce::File::findFiles, "*.json"), 0);
}
} // namespace

// The network as a whole processor uses it: the health check every construction sends, the
// offline case, a download cut short by the processor's destruction, and answers that make the
// request's own code throw.
#include "network/NetworkTestSupport.h"

#include "services/ZRTDownloadRequest.h"
#include "shell/PellixAudioProcessor.h"
#include "support/TestSupportFolder.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace
{
using namespace pellix::test;
using Status = ZRTRequestCompletionStatus;


TEST (ProcessorNetwork, HealthCheckOfEveryNewProcessorReachesTheConfiguredService)
{
    LocalHttpServer server;
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "{}"));

    // The address as a user may write it: a trailing slash does not double the path's slash.
    for (const auto& base : { server.baseUrl(), server.baseUrl() + "/" })
    {
        SCOPED_TRACE (base);
        TemporarySupportFolder support;
        ScopedEnvironment api ("PELLIX_API_URL", base);
        const auto before = server.requestsTo ("/api/v1/health").size();

        auto processor = std::make_unique<PellixAudioProcessor>();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return server.requestsTo ("/api/v1/health").size() > before; }, 20000));

        const auto received = server.requestsTo ("/api/v1/health").back();
        EXPECT_EQ (received.method, "GET");
        EXPECT_EQ (received.query, "");
        EXPECT_EQ (received.body, "");
        EXPECT_EQ (received.headerCount ("User-Agent"), 1u);
        EXPECT_EQ (received.header ("User-Agent"), "Quorvel Audio Client/Pellix/1.3.0");
        EXPECT_EQ (received.headerCount ("X-Request-ID"), 1u);
        EXPECT_TRUE (std::regex_match (received.header ("X-Request-ID"), requestIdPattern)) << received.header ("X-Request-ID");

        // The answer arrives and counts: the instance knows it is online.
        auto* requests = processor->getRequestManagerInterface();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return requests->connectionStatusInitialized(); }, 20000));
        EXPECT_TRUE (requests->hasNetworkConnection());
        processor.reset();
    }
}

TEST (ProcessorNetwork, WithoutAnAddressTheHealthCheckStaysOfflineQuietly)
{
    LocalHttpServer server; // listening, but nobody is told where
    TemporarySupportFolder support;
    ScopedEnvironment api ("PELLIX_API_URL", "");

    auto processor = std::make_unique<PellixAudioProcessor>();
    auto* requests = processor->getRequestManagerInterface();

    // The update check also reports the connection and may finish first, so the wait is for the
    // health check's own end, which offline is its one line.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return countContaining (logLinesContaining ("offline: no service address, request not sent"), "[Ping Test") == 1; }, 20000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return requests->connectionStatusInitialized(); }, 20000));

    EXPECT_FALSE (requests->hasNetworkConnection());
    EXPECT_EQ (countContaining (logLinesContaining ("[Ping Test"), ""), 1) << "one log line per request offline";

    // The health check suppresses connection issues: the offline start bothers nobody.
    for (const auto& issue : processor->getActionableIssueManager()->getAllIssues())
        EXPECT_NE (issue->getMessageToUser(), "Connection failed");

    processor.reset();
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST (ProcessorNetworkThreads, DestroyingTheProcessorEndsAStalledDownloadWithoutLeavingFiles)
{
    LocalHttpServer server;
    auto stalled = ScriptedResponse::withStatus (200, std::string (200000, 's'));
    stalled.trickleBytes = 10000;
    stalled.trickleIntervalMs = 600000;
    server.setRoute ("/stall", stalled);

    TemporarySupportFolder support;
    ScopedEnvironment api ("PELLIX_API_URL", "");
    const auto folder = support.getRoot().getChildFile ("Pellix/Updates/2.0.0");
    const auto target = folder.getChildFile ("Pellix.pkg");

    auto processor = std::make_unique<PellixAudioProcessor>();
    auto request = std::make_shared<ZRTDownloadRequest> ("Installer Download", processor.get());
    request->initialize (juce::String (server.urlFor ("/stall")), "Installer", target);
    processor->getRequestManagerInterface()->processRequest (request);

    ASSERT_TRUE (server.waitForRequestCount (1, 20000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return folder.getNumberOfChildFiles (juce::File::findFiles, "*") > 0; }, 20000))
        << "the transfer has opened its temporary file";

    // Must come back although the server never sends the rest (its pause lasts ten minutes).
    processor.reset();

    ASSERT_TRUE (request->mLastResponse.has_value());
    EXPECT_EQ (request->mLastResponse->status, Status::EarlyTermination);
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 0) << "neither target nor temporary file";
    EXPECT_FALSE (target.exists());
}

/** A request whose own processing parses an answer that is not JSON. */
class ParsingRequest : public ZRTRequestBase
{
public:
    explicit ParsingRequest (ZRTProcessorInterface* processor) : ZRTRequestBase ("Parsing", processor)
    {
        mKind = ZRTRequestKind::Custom;
    }

    ZRTRequestResponse processCustom() override
    {
        const auto json = nlohmann::json::parse ("{\"version\": ");
        return ZRTRequestResponse (Status::Success, 200, juce::String (json.dump()));
    }
};

TEST (RequestsThatThrow, ParsingFailuresEndAsOutcomesNotAsCrashes)
{
    LocalHttpServer server;
    server.setRoute ("/not-json", ScriptedResponse::withStatus (200, "<html>surprise</html>"));
    ServicesTestProcessor processor;
    MessageRecorder recorder (&processor, networkMessageNames);

    // A callback that parses the answer and throws: the outcome stands, the pool thread lives.
    auto request = std::make_shared<TestStringRequest> (&processor, juce::String (server.urlFor ("/not-json")));
    std::atomic<int> failures { 0 };
    request->mOnSuccess = [] (const ZRTRequestResponse& response)
    {
        const auto json = nlohmann::json::parse (response.responseText->toStdString());
        EXPECT_TRUE (json.is_object());
    };
    request->mOnFailure = [&] (const ZRTRequestResponse&) { ++failures; };

    const auto response = runThroughManager (processor, recorder, request);
    EXPECT_EQ (response.status, Status::Success);
    EXPECT_EQ (failures.load(), 0);
    EXPECT_EQ (countContaining (logLinesOf (*request), "completion callback failed: "), 1);

    // A processing step that throws ends as an unparsable answer.
    auto parsing = std::make_shared<ParsingRequest> (&processor);
    const auto parsed = runThroughManager (processor, recorder, parsing);
    EXPECT_EQ (parsed.status, Status::JSONParseFailure);
    EXPECT_EQ (countContaining (logLinesOf (*parsing), "answer could not be read as JSON: "), 1);
    EXPECT_EQ (countContaining (logLinesOf (*parsing), "finished"), 1);

    // Both requests still reported and were reaped.
    EXPECT_EQ (recorder.count ("REQUEST_FINISHED"), 2);
    EXPECT_TRUE (processor.requests().hasNetworkConnection());
}
} // namespace

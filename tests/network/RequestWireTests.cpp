// What requests put on the wire: method, path, query, body and the default headers.
#include "network/NetworkTestSupport.h"

#include "services/ZRTDownloadRequest.h"
#include "services/ZRTPingTestRequest.h"

#include <regex>

namespace
{
using namespace pellix::test;


// Checks the two headers every wire case must carry. There must be exactly one User-Agent with the
// fixed client string, and exactly one X-Request-ID that equals the request's own mRequestId and
// matches requestIdPattern. A count of 1 also rules out a header sent twice.
void expectDefaultHeaders (const RecordedRequest& received, const ZRTRequestBase& request)
{
    EXPECT_EQ (received.headerCount ("User-Agent"), 1u);
    EXPECT_EQ (received.header ("User-Agent"), "Quorvel Audio Client/Pellix/1.3.0");
    EXPECT_EQ (received.headerCount ("X-Request-ID"), 1u);
    EXPECT_EQ (received.header ("X-Request-ID"), request.mRequestId.toStdString());
    // The header value is streamed into the failure message, so a malformed ID shows in the test
    // output.
    EXPECT_TRUE (std::regex_match (received.header ("X-Request-ID"), requestIdPattern)) << received.header ("X-Request-ID");
}

// One row of the table-driven wire test: make builds the request against the local server, and
// every other field is what the server must record for that request.
struct WireCase
{
    const char* label;
    // Takes the processor and the server, so each row builds its request with the loop's fresh
    // processor and a URL from urlFor.
    std::function<std::shared_ptr<ZRTRequestBase> (ZRTProcessorInterface*, const LocalHttpServer&)> make;
    std::string method;
    std::string path;
    std::string query;
    // Decoded query parameters as the server recorded them. A multimap keeps repeated names and
    // sorts by name, so the row lists "os" before "product_version" although the query string
    // sends them the other way round.
    std::multimap<std::string, std::string> params;
    std::string body;
    // An empty string means no Content-Type is expected, since header() is compared with it
    // directly.
    std::string contentType;
};

TEST (RequestWire, MethodPathQueryBodyAndHeaders)
{
    LocalHttpServer server;
    server.setRoute ("/api/v2/products/pellix/versions/latest", ScriptedResponse::withStatus (200, "{}"));
    server.setRoute ("/api/v2/events", ScriptedResponse::withStatus (200, "{}"));
    server.setRoute ("/api/v1/health", ScriptedResponse::withStatus (200, "ok"));
    server.setRoute ("/files/installer.pkg", ScriptedResponse::withStatus (200, "package bytes"));

    // createTempFile only yields an unused name; createDirectory turns it into the folder that
    // receives the downloaded installer.
    const auto support = juce::File::createTempFile ("wire");
    support.createDirectory();

    const WireCase cases[] = {
        { "GET with query parameters",
          [] (ZRTProcessorInterface* p, const LocalHttpServer& s)
          {
              auto request = std::make_shared<TestStringRequest> (p, s.urlFor ("/api/v2/products/pellix/versions/latest"));
              // Set in this order, the parameters go out as product_version=1.3.0&os=linux, the
              // exact raw query the row expects.
              request->mParameters.set ("product_version", "1.3.0");
              request->mParameters.set ("os", "linux");
              return request;
          },
          "GET", "/api/v2/products/pellix/versions/latest", "product_version=1.3.0&os=linux",
          { { "os", "linux" }, { "product_version", "1.3.0" } }, "", "" },
        { "POST with a JSON body",
          [] (ZRTProcessorInterface* p, const LocalHttpServer& s)
          {
              auto request = std::make_shared<TestStringRequest> (p, s.urlFor ("/api/v2/events"));
              // mUsePost switches the verb; the body and content type set next are compared byte
              // for byte with what the server received.
              request->mUsePost = true;
              request->mContentType = "application/json";
              request->mBody = R"({"event_json":{"a":1},"event_name":"v3_session_start"})";
              return request;
          },
          "POST", "/api/v2/events", "", {}, R"({"event_json":{"a":1},"event_name":"v3_session_start"})", "application/json" },
        { "health check",
          [] (ZRTProcessorInterface* p, const LocalHttpServer&) { return std::make_shared<ZRTPingTestRequest> (p); },
          "GET", "/api/v1/health", "", {}, "", "" },
        { "download",
          [support] (ZRTProcessorInterface* p, const LocalHttpServer& s)
          {
              auto request = std::make_shared<ZRTDownloadRequest> ("Installer Download", p);
              // initialize takes the source URL, a label and the destination file; that file's
              // content is checked only after the loop.
              request->initialize (s.urlFor ("/files/installer.pkg"), "Installer", support.getChildFile ("installer.pkg"));
              return request;
          },
          "GET", "/files/installer.pkg", "", {}, "", "" },
    };

    // The health check builds its own address from the API base, so the base points at the local
    // server for the whole loop and is restored when this scope ends.
    ScopedEnvironment api ("PELLIX_API_URL", server.baseUrl());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ServicesTestProcessor processor;
        MessageRecorder recorder (&processor, networkMessageNames);
        // The server keeps every request across cases, so the count taken before each case
        // isolates that case's single request.
        const auto before = server.requestCount();

        auto request = c.make (&processor, server);
        const auto response = runThroughManager (processor, recorder, request);
        EXPECT_EQ (response.status, ZRTRequestCompletionStatus::Success);

        const auto received = server.requests();
        // An ASSERT here stops the case before received.back() could read an earlier case's
        // request.
        ASSERT_EQ (received.size(), before + 1);
        const auto& last = received.back();
        EXPECT_EQ (last.method, c.method);
        EXPECT_EQ (last.path, c.path);
        EXPECT_EQ (last.query, c.query);
        EXPECT_EQ (last.params, c.params);
        EXPECT_EQ (last.body, c.body);
        EXPECT_EQ (last.header ("Content-Type"), c.contentType);
        expectDefaultHeaders (last, *request);
    }

    // The installer file holds the served "package bytes" only after the download case has run.
    EXPECT_EQ (support.getChildFile ("installer.pkg").loadFileAsString(), "package bytes");
    support.deleteRecursively();
}
} // namespace

// String requests against a misbehaving server: each fault ends in a bounded time with the
// outcome, log lines, connection state, messages and issues it calls for.
#include "network/NetworkTestSupport.h"

#include "services/ZRTRequestLoggingHelpers.h"

#include <atomic>

namespace
{
using namespace pellix::test;
using Status = ZRTRequestCompletionStatus;

// One fault scenario: route scripts the server, or returns an address that needs no server, and
// the remaining fields are the outcome the request must reach.
struct FaultCase
{
    const char* label;
    std::function<std::string (LocalHttpServer&)> route; // scripts the server, returns the URL
    // Passed to the request's constructor. The retried rows allow one retry, so a sequence of 500,
    // 500, 200 ends as BadStatus after two requests and never reaches the 200.
    bool retries;
    Status status;
    // The HTTP status seen, or nullopt when no usable answer came: refused, timed out, cut short,
    // oversize or never sent.
    std::optional<int> code;
    // Requests the server counted. Refused and unsent addresses give 0, and a redirect chain
    // counts every hop, so three redirects plus the target give 4.
    size_t requestsReceived;
    // Whether the processor must end up believing it has a connection. A 503 counts as lost,
    // together with the maintenance issue.
    bool connected;
    juce::String issue;       // message of the connection issue queued, or empty
    juce::String logFragment; // a WARN line the request must write
};

TEST (StringRequestFaults, EveryFaultEndsWithItsOutcome)
{
    LocalHttpServer server;
    // A port with nothing listening; both connection-refused rows use it.
    const auto closedPort = LocalHttpServer::findClosedPort();

    const FaultCase cases[] = {
        { "200", [] (LocalHttpServer& s) { return scripted (s, "/ok", ScriptedResponse::withStatus (200, "fine")); },
          false, Status::Success, 200, 1, true, "", "" },
        { "204 is not a success", [] (LocalHttpServer& s) { return scripted (s, "/empty", ScriptedResponse::withStatus (204)); },
          false, Status::BadStatus, 204, 1, true, "", "request failed. status=BadStatus code=204" },
        { "404", [] (LocalHttpServer& s) { return scripted (s, "/missing", ScriptedResponse::withStatus (404, "nope")); },
          false, Status::BadStatus, 404, 1, true, "", "request failed. status=BadStatus code=404" },
        { "500 twice with one retry",
          [] (LocalHttpServer& s)
          {
              // Three answers served in turn. With one retry the client stops after the second
              // 500, so the row expects BadStatus after 2 requests, not the final 200.
              s.setRouteSequence ("/flaky", { ScriptedResponse::withStatus (500), ScriptedResponse::withStatus (500),
                                              ScriptedResponse::withStatus (200, "late") });
              return s.urlFor ("/flaky");
          },
          true, Status::BadStatus, 500, 2, true, "", "retrying after response status BadStatus code=500" },
        { "500 without retry", [] (LocalHttpServer& s) { return scripted (s, "/broken", ScriptedResponse::withStatus (500)); },
          false, Status::BadStatus, 500, 1, true, "", "request failed. status=BadStatus code=500" },
        { "503", [] (LocalHttpServer& s) { return scripted (s, "/maintenance", ScriptedResponse::withStatus (503)); },
          false, Status::BadStatus, 503, 1, false, "Maintenance Mode", "request failed. status=BadStatus code=503" },
        { "connection refused", [closedPort] (LocalHttpServer&) { return "http://127.0.0.1:" + std::to_string (closedPort) + "/x"; },
          false, Status::NetworkFailure, std::nullopt, 0, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "connection refused, retried", [closedPort] (LocalHttpServer&) { return "http://127.0.0.1:" + std::to_string (closedPort) + "/y"; },
          true, Status::NetworkFailure, std::nullopt, 0, false, "Connection failed", "retrying after response status NetworkFailure" },
        { "no answer before headers",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse silent = ScriptedResponse::withStatus (200, "too late");
              // 120000 ms before headers is far beyond the deadline this row keeps (see the loop),
              // so it must end as a network failure while the server still counts the one request.
              silent.delayBeforeHeadersMs = 120000;
              return scripted (s, "/silent", silent);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "body trickled slower than the timeout",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse slow = ScriptedResponse::withStatus (200, std::string (400, 'x'));
              // At 1 byte every 300 ms the 400-byte body would take 120 s, so the request's own
              // deadline has to end it.
              slow.trickleBytes = 1;
              slow.trickleIntervalMs = 300;
              return scripted (s, "/trickle", slow);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "closed mid-body with Content-Length",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse cut = ScriptedResponse::withStatus (200, std::string (20000, 'x'));
              // Content-Length promises 20000 bytes but only 1000 arrive, so the shortfall is
              // detectable and the request fails.
              cut.closeAfterBytes = 1000;
              return scripted (s, "/cut-length", cut);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "closed mid-body, chunked",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse cut = ScriptedResponse::withStatus (200, std::string (20000, 'x'));
              // Chunked framing has its own end marker, so a close after 1000 bytes is still
              // recognised as a cut.
              cut.framing = BodyFraming::Chunked;
              cut.closeAfterBytes = 1000;
              return scripted (s, "/cut-chunked", cut);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "closed mid-body without any framing",
          [] (LocalHttpServer& s)
          {
              // The end of the connection is the end of such a body: nothing can tell it apart.
              ScriptedResponse cut = ScriptedResponse::withStatus (200, std::string (20000, 'x'));
              cut.framing = BodyFraming::CloseDelimited;
              cut.closeAfterBytes = 1000;
              return scripted (s, "/cut-unframed", cut);
          },
          false, Status::Success, 200, 1, true, "", "" },
        { "three redirects are followed",
          [] (LocalHttpServer& s)
          {
              s.setRoute ("/target", ScriptedResponse::withStatus (200, "arrived"));
              // addRedirectChain returns the chain's first hop. Three hops plus /target make the 4
              // requests expected, and the request succeeds.
              return s.urlFor (s.addRedirectChain ("three", 3, "/target"));
          },
          false, Status::Success, 200, 4, true, "", "" },
        { "more redirects than allowed",
          [] (LocalHttpServer& s)
          {
              s.setRoute ("/target", ScriptedResponse::withStatus (200, "arrived"));
              // Four hops exceed the allowed number. The server sees 4 requests, so the target is
              // never reached, and the request ends as a network failure.
              return s.urlFor (s.addRedirectChain ("four", 4, "/target"));
          },
          false, Status::NetworkFailure, std::nullopt, 4, false, "Connection failed", "request failed. status=NetworkFailure" },
        { "huge body with Content-Length",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse huge;
              // 64 MiB, far beyond the 65536-byte limit named in the expected log line, so reading
              // is abandoned and no status is reported.
              huge.generatedBodyBytes = 64u * 1024 * 1024;
              return scripted (s, "/huge", huge);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "answer larger than 65536 bytes" },
        { "huge body, chunked",
          [] (LocalHttpServer& s)
          {
              ScriptedResponse huge;
              huge.generatedBodyBytes = 64u * 1024 * 1024;
              // The same limit must hold without a Content-Length, when the size only becomes
              // known while chunks are read.
              huge.framing = BodyFraming::Chunked;
              return scripted (s, "/huge-chunked", huge);
          },
          false, Status::NetworkFailure, std::nullopt, 1, false, "Connection failed", "answer larger than 65536 bytes" },
        { "offline", [] (LocalHttpServer&) { return std::string(); },
          false, Status::NetworkFailure, std::nullopt, 0, false, "Connection failed", "offline: no service address, request not sent" },
        { "not a web address", [] (LocalHttpServer&) { return std::string ("file:///etc/hostname"); },
          false, Status::NetworkFailure, std::nullopt, 0, false, "Connection failed", "not sent: unsupported address" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ServicesTestProcessor processor;
        MessageRecorder recorder (&processor, networkMessageNames);
        // requestCount is cumulative on the shared server, so the difference after the run is this
        // case's count.
        const auto before = server.requestCount();

        // route is called only here, so each case scripts its own path on the shared server just
        // before its request is built.
        auto request = std::make_shared<TestStringRequest> (&processor, juce::String (c.route (server)), c.retries);

        // Only the silent and the trickling server end by the deadline; the other cases get room
        // for a heavily loaded machine, where a 64 MB answer under the sanitisers can be slow to start.
        const juce::String label (c.label);

        // The two rows that must time out are recognised by their label text; renaming either one
        // would give it the 20000 ms deadline, and its fault might then no longer end in time.
        if (label != "no answer before headers" && label != "body trickled slower than the timeout")
            request->mDeadlineMs = 20000;

        const auto response = runThroughManager (processor, recorder, request);

        EXPECT_EQ (response.status, c.status) << completionStatusToString (response.status);
        EXPECT_EQ (response.responseCode, c.code);
        // Refused, offline and non-web rows expect 0 here, which shows that nothing reached the
        // server.
        EXPECT_EQ (server.requestCount() - before, c.requestsReceived);

        // The connection message comes from the pool thread; it may arrive after the reaper's.
        const auto expectedConnectionMessage = c.connected ? "NETWORK_CONNECTION_GAINED" : "NETWORK_CONNECTION_LOST";
        EXPECT_TRUE (pumpMessagesUntil ([&] { return recorder.count (expectedConnectionMessage) > 0; }, 10000));

        EXPECT_TRUE (processor.requests().connectionStatusInitialized());
        EXPECT_EQ (processor.requests().hasNetworkConnection(), c.connected);
        // Exactly one connection message of the expected kind and none of the other: the state is
        // set once and never flips back.
        EXPECT_EQ (recorder.count (c.connected ? "NETWORK_CONNECTION_GAINED" : "NETWORK_CONNECTION_LOST"), 1);
        EXPECT_EQ (recorder.count (c.connected ? "NETWORK_CONNECTION_LOST" : "NETWORK_CONNECTION_GAINED"), 0);
        EXPECT_EQ (recorder.count ("NETWORKING_REQUESTS_STARTED"), 1);
        // Connection messages are removed because their position depends on thread timing. What is
        // left must be the fixed order of started, finished and all completed, with no duplicates.
        auto activity = recorder.mNames;
        activity.removeString ("NETWORK_CONNECTION_GAINED");
        activity.removeString ("NETWORK_CONNECTION_LOST");
        EXPECT_EQ (activity, juce::StringArray ({ "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED", "ALL_NETWORKING_REQUESTS_COMPLETED" }));

        juce::StringArray issues;

        for (const auto& issue : processor.issues().getAllIssues())
            issues.add (issue->getMessageToUser());

        // At most one issue per case; an empty issue field means the issue list must stay empty.
        EXPECT_EQ (issues, c.issue.isEmpty() ? juce::StringArray() : juce::StringArray (c.issue));

        const auto lines = logLinesOf (*request);

        // The offline row never starts a request, so the starting/finished and failure-line checks
        // below do not apply to it.
        if (label == "offline")
        {
            // Nothing to send: one line says so, and nothing else is written.
            EXPECT_EQ (lines, juce::StringArray (lines[0])) << lines.joinIntoString ("\n");
            EXPECT_TRUE (lines[0].contains (c.logFragment)) << lines[0];
            // Skips the checks that assume a started request.
            continue;
        }

        EXPECT_EQ (countContaining (lines, "starting"), 1);
        EXPECT_EQ (countContaining (lines, "finished"), 1);

        if (c.logFragment.isNotEmpty())
        {
            // Exactly one occurrence: a retried row logs its retry once, and a failing row logs
            // its status line once.
            EXPECT_EQ (countContaining (lines, c.logFragment), 1) << lines.joinIntoString ("\n");
        }

        // The failure text is built from the expected status. A success row must produce no such
        // line, and every failing row, retried or not, must produce exactly one.
        const auto failureLines = countContaining (lines, "request failed. status=" + completionStatusToString (c.status));
        EXPECT_EQ (failureLines, c.status == Status::Success ? 0 : 1);
    }
}

TEST (StringRequestFaults, SuccessCarriesTheBodyAndCallsBack)
{
    LocalHttpServer server;
    // The body is a two-byte UTF-8 sequence inside plain text; the response text must equal those
    // bytes decoded as UTF-8.
    server.setRoute ("/text", ScriptedResponse::withStatus (200, "h\xc3\xa9llo"));
    ServicesTestProcessor processor;
    MessageRecorder recorder (&processor, networkMessageNames);

    // Atomic counters, so the callbacks can be counted from whichever thread runs them.
    std::atomic<int> successes { 0 }, failures { 0 };
    auto request = std::make_shared<TestStringRequest> (&processor, juce::String (server.urlFor ("/text")));
    request->mOnSuccess = [&] (const ZRTRequestResponse&) { ++successes; };
    request->mOnFailure = [&] (const ZRTRequestResponse&) { ++failures; };

    const auto response = runThroughManager (processor, recorder, request);
    EXPECT_EQ (response.responseText, juce::String::fromUTF8 ("h\xc3\xa9llo"));
    EXPECT_EQ (successes.load(), 1);
    EXPECT_EQ (failures.load(), 0);

    // With only one callback set, neither is called.
    auto halfWired = std::make_shared<TestStringRequest> (&processor, juce::String (server.urlFor ("/text")));
    halfWired->mOnSuccess = [&] (const ZRTRequestResponse&) { ++successes; };
    runThroughManager (processor, recorder, halfWired);
    // successes is shared with the first request, so a count still at 1 shows that halfWired's
    // success callback did not run.
    EXPECT_EQ (successes.load(), 1);
}

TEST (StringRequestFaults, DebugLogsFramedFailureWithSecretsFiltered)
{
    LocalHttpServer server;
    server.setRoute ("/denied", ScriptedResponse::withStatus (401, "denied"));
    ServicesTestProcessor processor;
    // At Debug level a failure is written as the framed BEGIN/END block searched for below instead
    // of the single failure line.
    processor.logger().setLogLevel (ZRTLogLevel::Debug);
    MessageRecorder recorder (&processor, networkMessageNames);

    auto request = std::make_shared<TestStringRequest> (&processor, juce::String (server.urlFor ("/denied")));
    // The access_token value may appear only as [FILTERED], while product_version shows that other
    // parameters are logged unchanged.
    request->mParameters.set ("access_token", "s3cr3t-value");
    request->mParameters.set ("product_version", "1.3.0");
    request->mUsePost = true;
    request->mBody = "payload";
    runThroughManager (processor, recorder, request);

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    // The block is found through this request's ID. The search takes the last "RID: <id>" in the
    // log, goes back to the nearest BEGIN marker before it and forward to the first END marker
    // after it, so blocks from earlier tests in the same log file are skipped.
    const auto begin = log.lastIndexOf ("RID: " + request->mRequestId);
    ASSERT_GE (begin, 0);
    const auto block = log.substring (log.substring (0, begin).lastIndexOf ("BEGIN REQUEST FAILURE"),
                                      log.indexOf (begin, "END REQUEST FAILURE"));

    for (const auto* expected : { "Name: Test Request", "Status: \"BadStatus\" Code: 401", "\"access_token\": \"[FILTERED]\"",
                                  "\"product_version\": \"1.3.0\"", "Post Body Data:", "payload", "Response Text: denied",
                                  "User-Agent: Quorvel Audio Client/Pellix/1.3.0" })
        EXPECT_TRUE (block.contains (expected)) << expected << "\n" << block;

    EXPECT_FALSE (block.contains ("s3cr3t-value"));
    // The block must not carry the per-line preamble: it is written as one framed entry, not as
    // ordinary request lines.
    EXPECT_FALSE (block.contains (ZRTRequestLoggingHelpers::getLogLinePreamble (request->mRequestId, request->mName)));
    EXPECT_EQ (countContaining (logLinesOf (*request), "request failed. status="), 0) << "the framed block replaces the one line";
    EXPECT_GE (countContaining (logLinesOf (*request), "processed in "), 1) << "DEBUG shows the duration";
    processor.logger().setLogLevel (ZRTLogLevel::Info);
}

TEST (StringRequestFaults, ServerTextReachesTheLogBoundedAndOnOneLine)
{
    // A failure answer of a few hundred KB of line breaks with a forged log line in it, and at
    // its end a text the log must never show.
    const std::string forged = "[2026-01-01T00:00:00.000Z][ERROR] forged entry";
    // About 300000 newlines push the marker far beyond any excerpt. The forged line, the CRLF and
    // the escape byte sit at the start, which the excerpt does reach, so they must come out
    // escaped.
    const std::string body = "bad\n" + forged + "\r\n\x1b[31m" + std::string (300000, '\n') + "TAIL-MARKER";

    LocalHttpServer server;
    server.setRoute ("/broken", ScriptedResponse::withStatus (500, body));

    // Debug writes the escaped excerpt of the answer and Info does not; at both levels the raw
    // text must never reach the log.
    for (const auto level : { ZRTLogLevel::Debug, ZRTLogLevel::Info })
    {
        SCOPED_TRACE (static_cast<int> (level));
        ServicesTestProcessor processor;
        processor.logger().setLogLevel (level);
        MessageRecorder recorder (&processor, networkMessageNames);
        // The log size before the request, so the bytes written for this one failure can be
        // bounded.
        const auto sizeBefore = ZRTLogger::getLogFile().getSize();

        auto request = std::make_shared<TestStringRequest> (&processor, juce::String (server.urlFor ("/broken")));
        // The limit is raised to 1 MiB so the answer of roughly 300 KB is read whole with its 500
        // status instead of being rejected as oversize, and the log itself has to do the
        // shortening.
        request->mMaxResponseBytes = 1024 * 1024;
        EXPECT_EQ (runThroughManager (processor, recorder, request).responseCode, 500);
        // The level is reset right after the request, before the log is read.
        processor.logger().setLogLevel (ZRTLogLevel::Info);

        const auto added = ZRTLogger::getLogFile().getSize() - sizeBefore;
        EXPECT_LT (added, 16 * 1024) << "an excerpt of the answer, not all of it";

        juce::StringArray lines;
        lines.addLines (ZRTLogger::getLogFile().loadFileAsString());

        // Every line of the whole log file is scanned, not only the lines this request added.
        for (const auto& line : lines)
        {
            EXPECT_FALSE (line.startsWith (juce::String (forged))) << "no answer starts a log line of its own";
            EXPECT_FALSE (line.contains ("\x1b")) << "nor does its terminal escape reach the log";
            EXPECT_FALSE (line.contains ("TAIL-MARKER"));
        }

        if (level == ZRTLogLevel::Debug)
        {
            // The expected text is the start of the answer, with the line breaks and the escape
            // byte written as backslash sequences, followed by the first newlines of the long run.
            const auto responseLines = countContaining (lines, "Response Text: bad\\n" + juce::String (forged) + "\\r\\n\\u001b[31m\\n\\n");
            EXPECT_EQ (responseLines, 1) << "the answer's start, escaped, on the response line";
            EXPECT_EQ (countContaining (lines, " more bytes]"), 1);
        }
    }
}
} // namespace

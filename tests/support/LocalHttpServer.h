#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace pellix::test
{
/** One request as the server received it. */
struct RecordedRequest
{
    std::string method;
    std::string path;
    /** The raw query string (after "?"), empty when there was none. */
    std::string query;
    /** Decoded query parameters. */
    std::multimap<std::string, std::string> params;
    /** Header names in lower case. */
    std::multimap<std::string, std::string> headers;
    std::string body;

    /** The first value of a header (name compared without case), or empty. */
    std::string header (const std::string& name) const;
    bool hasHeader (const std::string& name) const;
    /** How often a header (name compared without case) occurs. */
    std::size_t headerCount (const std::string& name) const;
};

/** How a response body is framed on the wire. */
enum class BodyFraming
{
    ContentLength,  // "Content-Length" header
    Chunked,        // "Transfer-Encoding: chunked"
    CloseDelimited  // neither: the body ends when the connection closes
};

/** A scripted answer. Defaults: 200 with an empty body. */
struct ScriptedResponse
{
    int status = 200;
    std::string body;
    std::string contentType = "text/plain";
    std::vector<std::pair<std::string, std::string>> headers;

    /** Waits this long before anything (headers included) is sent. */
    int delayBeforeHeadersMs = 0;

    BodyFraming framing = BodyFraming::ContentLength;
    /** Sends the body in pieces of `trickleBytes` with a pause between them. 0: all at once. */
    int trickleIntervalMs = 0;
    std::size_t trickleBytes = 1;
    /** Closes the connection after this many body bytes (the advertised length stays whole). */
    std::optional<std::size_t> closeAfterBytes;
    /** A generated body of this many bytes replaces `body` (it is never held in memory). */
    std::size_t generatedBodyBytes = 0;
    /** Answers with a redirect to this location (status 302 unless `status` is a 3xx). */
    std::string redirectTo;

    static ScriptedResponse withStatus (int status, std::string body = {});
    static ScriptedResponse redirect (std::string location);
};

/** An HTTP server for tests on 127.0.0.1 at a free port, with scripted routes. It records every
    request it receives. Paths without a route answer 404. Destroying it (or stop()) wakes every
    scripted pause, so a test never waits for a stalled answer to finish. */
class LocalHttpServer
{
public:
    LocalHttpServer();
    ~LocalHttpServer();

    int port() const { return mPort; }
    /** "http://127.0.0.1:<port>" */
    std::string baseUrl() const;
    std::string urlFor (const std::string& path) const { return baseUrl() + path; }

    /** Every request to `path` (any method) gets this answer. */
    void setRoute (const std::string& path, ScriptedResponse response);
    /** Successive requests to `path` get these answers in turn; the last one repeats. */
    void setRouteSequence (const std::string& path, std::vector<ScriptedResponse> responses);
    /** "/<prefix>/<n>" redirects to "/<prefix>/<n-1>" down to "/<prefix>/1", which redirects to
        `finalPath`. Returns the first path of the chain ("/<prefix>/<hops>"). */
    std::string addRedirectChain (const std::string& prefix, int hops, const std::string& finalPath);

    std::vector<RecordedRequest> requests() const;
    std::vector<RecordedRequest> requestsTo (const std::string& path) const;
    std::size_t requestCount() const;
    /** Waits (not on the message thread's behalf) until at least `count` requests arrived. */
    bool waitForRequestCount (std::size_t count, int timeoutMs) const;

    /** Stops listening and wakes every paused answer. Idempotent. */
    void stop();

    /** A port on 127.0.0.1 at which nothing listens (for connection-refused cases). */
    static int findClosedPort();

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    int mPort = 0;
};
} // namespace pellix::test

// The Debian build of cpp-httplib is compiled with these options; the header must agree with it.
#define CPPHTTPLIB_OPENSSL_SUPPORT 1
#define CPPHTTPLIB_ZLIB_SUPPORT 1
#define CPPHTTPLIB_BROTLI_SUPPORT 1
#include <httplib.h>

#include "support/LocalHttpServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pellix::test
{
namespace
{
// Each byte goes through unsigned char, so bytes above 127 never reach std::tolower as negative
// values. The header lookups below lower-case the asked name too, because record stores every
// header name lower-cased.
std::string toLower (std::string text)
{
    std::transform (text.begin(), text.end(), text.begin(), [] (unsigned char c) { return (char) std::tolower (c); });
    return text;
}

// Depends only on the absolute offset into the body, so pieces written at any offset join into one
// repeating alphabet; for example, index 27 gives 'b'.
char generatedByte (std::size_t index)
{
    return (char) ('a' + (index % 26));
}
} // namespace

std::string RecordedRequest::header (const std::string& name) const
{
    // Looks up the lower-cased name among the stored headers and returns an empty string when no
    // header of that name came.
    auto it = headers.find (toLower (name));
    return it != headers.end() ? it->second : std::string();
}

bool RecordedRequest::hasHeader (const std::string& name) const
{
    return headers.count (toLower (name)) > 0;
}

std::size_t RecordedRequest::headerCount (const std::string& name) const
{
    return headers.count (toLower (name));
}

ScriptedResponse ScriptedResponse::withStatus (int status, std::string body)
{
    ScriptedResponse response;
    response.status = status;
    response.body = std::move (body);
    return response;
}

ScriptedResponse ScriptedResponse::redirect (std::string location)
{
    ScriptedResponse response;
    response.status = 302;
    response.redirectTo = std::move (location);
    return response;
}

// Server, listener thread and the state that handler threads share with the test thread, all
// guarded by one mutex. `changed` is notified both when a request is recorded and when stopping
// begins, so waitForRequestCount and pause both wake on it.
struct LocalHttpServer::Impl
{
    httplib::Server server;
    std::thread listener;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool stopping = false;
    std::map<std::string, std::vector<ScriptedResponse>> routes;
    std::map<std::string, std::size_t> served;
    std::vector<RecordedRequest> recorded;

    /** Sleeps up to `ms`; returns false when the server is stopping. */
    bool pause (int ms)
    {
        // The predicate makes stop() end the wait early; false then tells the caller to abandon
        // its answer.
        std::unique_lock lock (mutex);
        changed.wait_for (lock, std::chrono::milliseconds (ms), [this] { return stopping; });
        return ! stopping;
    }

    bool isStopping() const
    {
        std::lock_guard lock (mutex);
        return stopping;
    }

    std::optional<ScriptedResponse> record (const httplib::Request& request)
    {
        RecordedRequest entry;
        entry.method = request.method;
        entry.path = request.path;

        // The query is cut from the raw target, so it stays undecoded; `params` holds the decoded
        // form.
        if (auto q = request.target.find ('?'); q != std::string::npos)
            entry.query = request.target.substr (q + 1);

        for (const auto& [key, value] : request.params)
            entry.params.emplace (key, value);

        for (const auto& [key, value] : request.headers)
            entry.headers.emplace (toLower (key), value);

        entry.body = request.body;

        std::lock_guard lock (mutex);
        recorded.push_back (std::move (entry));
        changed.notify_all();

        // Routes are matched by path alone, whatever the method. A request without a route is
        // still recorded before the 404.
        auto route = routes.find (request.path);

        if (route == routes.end() || route->second.empty())
            return std::nullopt;

        // Counts answers per path and clamps to the last one. With three answers, the fifth
        // request has count 4, and min(4, 2) picks index 2, the last.
        auto& count = served[request.path];
        auto index = std::min (count, route->second.size() - 1);
        ++count;
        return route->second[index];
    }

    void handle (const httplib::Request& request, httplib::Response& response)
    {
        auto scripted = record (request);

        if (! scripted)
        {
            response.status = 404;
            response.set_content ("not found", "text/plain");
            return;
        }

        // A copy taken under the lock, so a setRoute during a slow answer does not change it.
        auto script = *scripted;

        if (script.delayBeforeHeadersMs > 0 && ! pause (script.delayBeforeHeadersMs))
            return;

        response.status = script.status;

        for (const auto& [key, value] : script.headers)
            response.set_header (key, value);

        if (! script.redirectTo.empty())
        {
            // With status 200 and a location, the redirect goes out as 302; with status 301 it
            // stays 301.
            const bool isRedirectStatus = script.status >= 300 && script.status < 400;
            response.set_redirect (script.redirectTo, isRedirectStatus ? script.status : 302);
            return;
        }

        // A generated size replaces the scripted body entirely; `body` is then never read.
        const auto total = script.generatedBodyBytes > 0 ? script.generatedBodyBytes : script.body.size();
        // Only a plain whole body skips the content provider; trickling, cutting or generating
        // needs the piecewise writer.
        const bool simple = script.framing == BodyFraming::ContentLength && script.trickleIntervalMs <= 0
                            && ! script.closeAfterBytes && script.generatedBodyBytes == 0;

        if (simple)
        {
            response.set_content (script.body, script.contentType);
            return;
        }

        // Shared so each provider copy of the writer keeps the script alive after handle returns.
        auto body = std::make_shared<ScriptedResponse> (script);

        // Writes the next piece at `offset`; false aborts the connection.
        auto writePiece = [this, body, total] (std::size_t offset, httplib::DataSink& sink) -> bool
        {
            if (isStopping())
                return false;

            if (body->closeAfterBytes && offset >= *body->closeAfterBytes)
                return false;

            // With trickling, pieces are trickleBytes long (at least 1); otherwise they are 64
            // KiB. With total 10 and trickleBytes 4, offsets 0, 4 and 8 write 4, 4 and 2 bytes.
            std::size_t piece = body->trickleIntervalMs > 0 ? std::max<std::size_t> (body->trickleBytes, 1) : 65536;
            piece = std::min (piece, total - offset);

            // With total 10, closeAfterBytes 5 and no trickle, the first piece is min(65536, 10,
            // 5) = 5. The next call at offset 5 returns false and aborts while the advertised
            // length still says 10.
            if (body->closeAfterBytes)
                piece = std::min (piece, *body->closeAfterBytes - offset);

            std::string bytes (piece, '\0');

            for (std::size_t i = 0; i < piece; ++i)
                bytes[i] = body->generatedBodyBytes > 0 ? generatedByte (offset + i) : body->body[offset + i];

            if (! sink.write (bytes.data(), bytes.size()))
                return false;

            // The pause follows every piece, so a stop during a trickle aborts the connection
            // instead of waiting it out.
            if (body->trickleIntervalMs > 0 && ! pause (body->trickleIntervalMs))
                return false;

            return true;
        };

        switch (script.framing)
        {
            case BodyFraming::ContentLength:
                response.set_content_provider (total, script.contentType,
                    [writePiece] (std::size_t offset, std::size_t, httplib::DataSink& sink) { return writePiece (offset, sink); });
                break;

            case BodyFraming::Chunked:
            case BodyFraming::CloseDelimited:
            {
                auto provider = [writePiece, total, body] (std::size_t offset, httplib::DataSink& sink)
                {
                    // These framings call the provider again past the end. Normally that ends the
                    // body cleanly with done(). A cut at or below the total, such as
                    // closeAfterBytes 10 with total 10, aborts instead.
                    if (offset >= total)
                    {
                        if (body->closeAfterBytes && offset >= *body->closeAfterBytes)
                            return false;

                        sink.done();
                        return true;
                    }

                    return writePiece (offset, sink);
                };

                if (script.framing == BodyFraming::Chunked)
                    response.set_chunked_content_provider (script.contentType, provider);
                else
                    response.set_content_provider (script.contentType, provider);
                break;
            }
        }
    }
};

LocalHttpServer::LocalHttpServer() : mImpl (std::make_unique<Impl>())
{
    // The raw Impl pointer stays valid because the destructor's stop() joins the listener before
    // mImpl is destroyed.
    auto handler = [impl = mImpl.get()] (const httplib::Request& request, httplib::Response& response)
    {
        impl->handle (request, response);
    };

    // Every path and method reaches handle, which itself decides between a scripted answer and
    // 404.
    const std::string any = ".*";
    mImpl->server.Get (any, handler);
    mImpl->server.Post (any, handler);
    mImpl->server.Put (any, handler);
    mImpl->server.Delete (any, handler);
    mImpl->server.Patch (any, handler);
    // Allows one request per connection, so each request comes over a connection of its own.
    mImpl->server.set_keep_alive_max_count (1);

    // Binding happens before the listener thread starts, so the port is known when the constructor
    // returns.
    mPort = mImpl->server.bind_to_any_port ("127.0.0.1");
    mImpl->listener = std::thread ([impl = mImpl.get()] { impl->server.listen_after_bind(); });

    // Waits at most 500 × 10 ms = 5 s for the server to report running, then returns either way.
    for (int i = 0; i < 500 && ! mImpl->server.is_running(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
}

LocalHttpServer::~LocalHttpServer()
{
    stop();
}

void LocalHttpServer::stop()
{
    {
        // Set under the lock and notified so every pause wakes and returns false and every writer
        // sees isStopping. Only then is the listener stopped and joined; the joinable check makes
        // a second call harmless.
        std::lock_guard lock (mImpl->mutex);
        mImpl->stopping = true;
        mImpl->changed.notify_all();
    }

    mImpl->server.stop();

    if (mImpl->listener.joinable())
        mImpl->listener.join();
}

std::string LocalHttpServer::baseUrl() const
{
    return "http://127.0.0.1:" + std::to_string (mPort);
}

void LocalHttpServer::setRoute (const std::string& path, ScriptedResponse response)
{
    setRouteSequence (path, { std::move (response) });
}

void LocalHttpServer::setRouteSequence (const std::string& path, std::vector<ScriptedResponse> responses)
{
    for (auto& response : responses)
        if (! response.redirectTo.empty() && response.redirectTo.front() == '/')
            response.redirectTo = baseUrl() + response.redirectTo;

    std::lock_guard lock (mImpl->mutex);
    mImpl->routes[path] = std::move (responses);
    // Resets the count so a replaced sequence starts again at its first answer.
    mImpl->served[path] = 0;
}

std::string LocalHttpServer::addRedirectChain (const std::string& prefix, int hops, const std::string& finalPath)
{
    for (int n = 1; n <= hops; ++n)
    {
        // With prefix "r", 3 hops and "/end": "/r/3" leads to "/r/2", then to "/r/1", then to
        // "/end", and "/r/3" is returned. With 0 hops no route is set, yet "/r/0" is returned.
        const auto target = n == 1 ? finalPath : "/" + prefix + "/" + std::to_string (n - 1);
        setRoute ("/" + prefix + "/" + std::to_string (n), ScriptedResponse::redirect (target));
    }

    return "/" + prefix + "/" + std::to_string (hops);
}

std::vector<RecordedRequest> LocalHttpServer::requests() const
{
    std::lock_guard lock (mImpl->mutex);
    return mImpl->recorded;
}

std::vector<RecordedRequest> LocalHttpServer::requestsTo (const std::string& path) const
{
    std::vector<RecordedRequest> result;

    // requests() copies under the lock; the filtering then runs on the copy without it.
    for (auto& request : requests())
        if (request.path == path)
            result.push_back (request);

    return result;
}

std::size_t LocalHttpServer::requestCount() const
{
    std::lock_guard lock (mImpl->mutex);
    return mImpl->recorded.size();
}

bool LocalHttpServer::waitForRequestCount (std::size_t count, int timeoutMs) const
{
    std::unique_lock lock (mImpl->mutex);
    // wait_for with a predicate returns the predicate's last value, so the result says whether the
    // count was reached.
    return mImpl->changed.wait_for (lock, std::chrono::milliseconds (timeoutMs),
                                    [&] { return mImpl->recorded.size() >= count; });
}

int LocalHttpServer::findClosedPort()
{
    // Binding to port 0 lets the system pick a free loopback port. Closing the socket without
    // listening leaves nothing there. Any failure yields port 1.
    const int fd = ::socket (AF_INET, SOCK_STREAM, 0);

    if (fd < 0)
        return 1;

    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl (INADDR_LOOPBACK);
    address.sin_port = 0;

    int port = 1;

    if (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)) == 0)
    {
        socklen_t length = sizeof (address);

        if (::getsockname (fd, reinterpret_cast<sockaddr*> (&address), &length) == 0)
            port = ntohs (address.sin_port);
    }

    ::close (fd);
    return port;
}
} // namespace pellix::test

#pragma once

// Shared pieces of the network tests: a string request with a retry switch and a runner that
// hands a request to the real request manager and waits until it has been reaped.

#include "services/ServicesTestProcessor.h"
#include "services/ZRTRequestBase.h"
#include "support/LocalHttpServer.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace pellix::test
{
class TestStringRequest : public ZRTRequestBase
{
public:
    TestStringRequest (ZRTProcessorInterface* processor, const juce::String& url, bool retries = false)
        : ZRTRequestBase ("Test Request", processor), mRetries (retries)
    {
        mEndpoint = url;
        mKind = ZRTRequestKind::StringResponse;
        // Short limits keep the failure cases quick.
        mConnectionTimeoutMs = 1000;
        mDeadlineMs = 4000;
        mMaxResponseBytes = 64 * 1024;
    }

    bool shouldRetry (const ZRTRequestResponse&) override { return mRetries; }

    bool mRetries;
};

/** Hands the request to the manager and pumps the message loop until it has been reaped. */
inline ZRTRequestResponse runThroughManager (ServicesTestProcessor& processor, MessageRecorder& recorder,
                                             const std::shared_ptr<ZRTRequestBase>& request, int timeoutMs = 30000)
{
    processor.requests().processRequest (request);

    const bool reaped = pumpMessagesUntil ([&]
    {
        for (int i = 0; i < recorder.mNames.size(); ++i)
            if (recorder.mNames[i] == "REQUEST_FINISHED" && recorder.mFirstValues[i] == request->mRequestId)
                return true;

        return false;
    }, timeoutMs);

    EXPECT_TRUE (reaped) << "request not finished within " << timeoutMs << " ms";
    return request->mLastResponse.value_or (ZRTRequestResponse());
}

/** The log entries of one request (lines that carry its id). */
inline juce::StringArray logLinesOf (const ZRTRequestBase& request)
{
    return logLinesContaining (request.mRequestId.substring (0, 8) + "] ");
}

inline int countContaining (const juce::StringArray& lines, const juce::String& fragment)
{
    int n = 0;

    for (const auto& line : lines)
        n += line.contains (fragment) ? 1 : 0;

    return n;
}

/** Routes `path` on the server to one scripted answer and returns its address. */
inline std::string scripted (LocalHttpServer& server, const std::string& path, ScriptedResponse response)
{
    server.setRoute (path, std::move (response));
    return server.urlFor (path);
}

/** A request id as the services send it: a random (version 4) UUID in lower case. */
inline const std::regex requestIdPattern ("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
} // namespace pellix::test

#pragma once

#include "core/ZRTThreadPoolJobBase.h"
#include "services/ZRTRequestKind.h"
#include "services/ZRTRequestResponse.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

#include <atomic>

#include <functional>
#include <optional>
#include <string>

/** One exchange with a web service, run as a thread-pool job through the request manager or
    synchronously by a job that calls processBlocking() itself.

    Creators set the public fields after construction and before the request runs; a request
    object runs once (the one retry being part of that run). Everything that runs the request
    happens on one pool thread, never the message thread. Failures never throw: every path ends
    in a ZRTRequestResponse. */
class ZRTRequestBase : public ZRTThreadPoolJobBase,
                       public ZRTProcessorAccess
{
public:
    using Callback = std::function<void (const ZRTRequestResponse&)>;

    /** Limits of a string exchange: the connection (and stall) timeout, an overall deadline and a
        cap on the body size. */
    static constexpr int kStringConnectionTimeoutMs = 5000;
    static constexpr int kStringMaxRedirects = 3;
    static constexpr int kStringDeadlineMs = 20000;
    static constexpr juce::int64 kStringMaxBytes = 4 * 1024 * 1024;

    /** Limits of a download: the transfer is aborted when it makes (almost) no progress for the
        stall timeout, grows past the cap or outlasts the generous overall deadline. */
    static constexpr int kDownloadStallTimeoutMs = 30000;
    static constexpr int kDownloadDeadlineMs = 60 * 60 * 1000;
    static constexpr int kDownloadMaxRedirects = 5;
    static constexpr juce::int64 kDownloadMaxBytes = juce::int64 (1) << 30;

    ZRTRequestBase (juce::String name, ZRTProcessorInterface* processorInterface);
    ~ZRTRequestBase() override;

    /** Pool thread: runs processBlocking() and drops its result. */
    JobStatus runJob() override;

    /** Whether one more run is wanted after an outcome without code 200. */
    virtual bool shouldRetry (const ZRTRequestResponse& response);
    virtual bool requiresFactoryFolder() const;
    /** A silent request does not announce the start of network activity. */
    virtual bool isSilent() const;
    /** The de-duplication key of the request manager: "RequestID=<id>_ThreadPoolType=<type>". */
    virtual std::string getUniqueIdentifier() const;
    /** The processing step of kind Custom; the base answers {Unknown}. */
    virtual ZRTRequestResponse processCustom();

    /** Runs the request on the calling (pool) thread, from the first log line to the connection
        report, and returns the outcome. */
    ZRTRequestResponse processBlocking();

    /** Whether the last run found no address to send to (offline): it then wrote its one log
        line and nothing else. */
    bool wasOffline() const noexcept { return mOffline.load (std::memory_order_acquire); }

    /** The endpoint with the body as POST data and the query parameters added. */
    juce::URL getURL() const;

    ZRTRequestResponse processStringResponse();
    ZRTRequestResponse processDownloadRequest();

    /** The common end of every run: stores the outcome, calls back, logs failures, reports the
        outcome to the request manager. */
    void _onRequestCompletion (ZRTRequestResponse response);

    /** Whether the thread-pool job running the calling thread (if any) was asked to stop. */
    static bool currentJobShouldExit();

    /** A new version-4 UUID in lower case, 8-4-4-4-12 digits. */
    static juce::String createRequestId();

    juce::String mName;
    juce::String mRequestId;
    juce::String mEndpoint;
    juce::StringPairArray mParameters { true };
    juce::String mBody;
    juce::String mContentType;
    juce::StringArray mHeaders;
    bool mUsePost = false;
    juce::String mItemName;
    juce::File mTargetFile;
    std::optional<ZRTRequestKind> mKind;
    Callback mOnSuccess;
    Callback mOnFailure;
    std::optional<ZRTRequestResponse> mLastResponse;
    bool mHasRetried = false;
    bool mReportsConnectionStatus = true;
    bool mSuppressesConnectionIssues = false;

    /** Transfer limits; derived requests and tests may tighten them before the request runs. */
    int mConnectionTimeoutMs = kStringConnectionTimeoutMs;
    int mMaxRedirects = kStringMaxRedirects;
    int mDeadlineMs = kStringDeadlineMs;
    juce::int64 mMaxResponseBytes = kStringMaxBytes;
    int mDownloadStallTimeoutMs = kDownloadStallTimeoutMs;
    int mDownloadDeadlineMs = kDownloadDeadlineMs;
    int mDownloadMaxRedirects = kDownloadMaxRedirects;
    juce::int64 mMaxDownloadBytes = kDownloadMaxBytes;

private:
    std::atomic<bool> mOffline { false };

    ZRTRequestResponse _processDownloadOnce();
    void _logFailure (const ZRTRequestResponse& response);
    void _log (int level, const juce::String& text);
    juce::String _preamble() const;

    JUCE_DECLARE_NON_COPYABLE (ZRTRequestBase)
};

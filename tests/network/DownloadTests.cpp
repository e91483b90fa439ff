// File downloads: complete ones replace the target in one step; every failure leaves the old
// target alone and no temporary file behind, also when the job is stopped mid-transfer.
#include "network/NetworkTestSupport.h"

#include "services/ZRTDownloadRequest.h"
#include "support/ScopedFileSizeLimit.h"
#include "support/TestSupportFolder.h"

namespace
{
using namespace pellix::test;
using Status = ZRTRequestCompletionStatus;

juce::StringArray namesIn (const juce::File& folder)
{
    juce::StringArray names;

    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        names.add (entry.getFile().getFileName());

    // Passing false sorts case-sensitively, so the comparison with an expected StringArray does
    // not depend on the order in which the directory iterator returns entries.
    names.sort (false);
    return names;
}

// Builds a download to target for processor. The 2000 ms stall timeout lets the stalled case end
// soon: its 120000 ms pause between trickles is far longer. Callers may still change fields such
// as the byte cap or the stall timeout before handing the request on.
std::shared_ptr<ZRTDownloadRequest> makeDownload (ZRTProcessorInterface* processor, const std::string& url, const juce::File& target)
{
    auto request = std::make_shared<ZRTDownloadRequest> ("Installer Download", processor);
    request->initialize (juce::String (url), "Installer", target);
    request->mDownloadStallTimeoutMs = 2000;
    return request;
}

// One row of the outcome table. route registers the server's answer and returns the URL to fetch.
// The remaining fields give the expected outcome, and logFragment must appear exactly once in the
// request's log; an empty fragment skips that check.
struct DownloadCase
{
    const char* label;
    std::function<std::string (LocalHttpServer&)> route;
    bool targetExists;
    Status status;
    // std::nullopt where no HTTP status is expected, as when the transfer breaks off or the
    // connection is refused.
    std::optional<int> code;
    // Compared with the growth of the shared server's request count during the case: 2 for the
    // retry cases, 0 for the refused port.
    size_t requestsReceived;
    juce::String logFragment;
};

TEST (Downloads, OutcomesAndWhatIsLeftOnDisk)
{
    LocalHttpServer server;
    // 300000 bytes stays below the 1 MiB cap set per case, and cutting it at 100000 bytes leaves a
    // clearly partial body.
    const std::string payload (300000, 'p');

    const DownloadCase cases[] = {
        { "complete", [&] (LocalHttpServer& s) { return scripted (s, "/ok", ScriptedResponse::withStatus (200, payload)); },
          false, Status::Success, 200, 1, "" },
        { "complete over an old target", [&] (LocalHttpServer& s) { return scripted (s, "/ok", ScriptedResponse::withStatus (200, payload)); },
          true, Status::Success, 200, 1, "" },
        { "complete, chunked", [&] (LocalHttpServer& s)
          {
              auto response = ScriptedResponse::withStatus (200, payload);
              response.framing = BodyFraming::Chunked;
              return scripted (s, "/ok-chunked", response);
          },
          true, Status::Success, 200, 1, "" },
        { "truncated with Content-Length", [&] (LocalHttpServer& s)
          {
              auto response = ScriptedResponse::withStatus (200, payload);
              // Content-Length still announces 300000 bytes, but the connection closes after
              // 100000, so the short body has to be noticed against the announced length.
              response.closeAfterBytes = 100000;
              return scripted (s, "/cut", response);
          },
          true, Status::NetworkFailure, std::nullopt, 1, "request failed. status=NetworkFailure" },
        { "truncated, chunked", [&] (LocalHttpServer& s)
          {
              auto response = ScriptedResponse::withStatus (200, payload);
              response.framing = BodyFraming::Chunked;
              response.closeAfterBytes = 100000;
              return scripted (s, "/cut-chunked", response);
          },
          true, Status::NetworkFailure, std::nullopt, 1, "download broke off" },
        { "500 twice: one retry", [] (LocalHttpServer& s) { return scripted (s, "/error", ScriptedResponse::withStatus (500, "oops")); },
          true, Status::BadStatus, 500, 2, "retrying after response status BadStatus code=500" },
        { "404 then the file", [&] (LocalHttpServer& s)
          {
              // The first answer is a 404 and the second the file. Two requests and a success show
              // that a bad status is retried once and the retry's answer is kept.
              s.setRouteSequence ("/later", { ScriptedResponse::withStatus (404), ScriptedResponse::withStatus (200, payload) });
              return s.urlFor ("/later");
          },
          true, Status::Success, 200, 2, "retrying after response status BadStatus code=404" },
        { "stalled mid-body", [&] (LocalHttpServer& s)
          {
              auto response = ScriptedResponse::withStatus (200, payload);
              // After 50000 bytes the server waits 120000 ms before the next piece, well past the
              // 2000 ms stall timeout, so the stall check ends the download rather than the test's
              // timeout.
              response.trickleBytes = 50000;
              response.trickleIntervalMs = 120000;
              return scripted (s, "/stall", response);
          },
          true, Status::NetworkFailure, std::nullopt, 1, "download broke off" },
        { "larger than the cap", [] (LocalHttpServer& s)
          {
              ScriptedResponse huge;
              // 3 MiB sent chunked announces no length, so the 1048576-byte cap (1024 * 1024, set
              // per case) can only be hit while bytes are counted as they arrive.
              huge.generatedBodyBytes = 3u * 1024 * 1024;
              huge.framing = BodyFraming::Chunked;
              return scripted (s, "/huge", huge);
          },
          true, Status::NetworkFailure, std::nullopt, 1, "download larger than 1048576 bytes" },
        { "announced larger than the cap", [] (LocalHttpServer& s)
          {
              ScriptedResponse huge;
              // 512 MiB announced through Content-Length; the expected log line is the same as
              // when the cap is reached mid-transfer.
              huge.generatedBodyBytes = 512u * 1024 * 1024;
              return scripted (s, "/huge-length", huge);
          },
          true, Status::NetworkFailure, std::nullopt, 1, "download larger than 1048576 bytes" },
        { "refused", [] (LocalHttpServer&) { return "http://127.0.0.1:" + std::to_string (LocalHttpServer::findClosedPort()) + "/f"; },
          true, Status::NetworkFailure, std::nullopt, 0, "request failed. status=NetworkFailure" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh support folder, processor and recorder per case keep files and recorded messages
        // from leaking between cases. The server is shared, which is why the request count is
        // taken as a difference.
        TemporarySupportFolder support;
        ServicesTestProcessor processor;
        MessageRecorder recorder (&processor, networkMessageNames);
        const auto folder = support.getRoot().getChildFile ("Updates/1.4.0");
        const auto target = folder.getChildFile ("Pellix.pkg");

        // Without an old target the folder is not created here, so the download must create it
        // itself.
        if (c.targetExists)
        {
            ASSERT_TRUE (folder.createDirectory().wasOk());
            ASSERT_TRUE (target.replaceWithText ("previous installer"));
        }

        const auto before = server.requestCount();
        auto request = makeDownload (&processor, c.route (server), target);
        // This cap is the 1048576 bytes named in the two oversize log fragments.
        request->mMaxDownloadBytes = 1024 * 1024;
        const auto response = runThroughManager (processor, recorder, request);

        EXPECT_EQ (response.status, c.status) << completionStatusToString (response.status);
        EXPECT_EQ (response.responseCode, c.code);
        EXPECT_EQ (server.requestCount() - before, c.requestsReceived);

        // A success must leave exactly the payload. A failure with an old target must leave its
        // text unchanged.
        if (c.status == Status::Success)
        {
            EXPECT_EQ (target.loadFileAsString().toStdString(), payload);
        }
        else if (c.targetExists)
        {
            EXPECT_EQ (target.loadFileAsString(), "previous installer") << "the old target is replaced only by a complete download";
        }

        // The folder may hold only the target, either the new file or the old one. Any other entry
        // would be a leftover temporary file.
        EXPECT_EQ (namesIn (folder), (c.status == Status::Success || c.targetExists) ? juce::StringArray ("Pellix.pkg") : juce::StringArray())
            << "no temporary file is left";

        const auto lines = logLinesOf (*request);

        if (c.logFragment.isNotEmpty())
        {
            // Exactly one is required, so a message repeated on each attempt also fails the case.
            EXPECT_EQ (countContaining (lines, c.logFragment), 1) << lines.joinIntoString ("\n");
        }
    }
}

TEST (Downloads, FolderIsCreatedAndAFolderTargetIsRefused)
{
    LocalHttpServer server;
    server.setRoute ("/f", ScriptedResponse::withStatus (200, "data"));
    TemporarySupportFolder support;
    ServicesTestProcessor processor;
    MessageRecorder recorder (&processor, networkMessageNames);

    // None of the folders on this path exist yet, so success shows the download creates the whole
    // chain.
    const auto nested = support.getRoot().getChildFile ("Updates/9.9.9/deeper/Pellix.pkg");
    auto created = makeDownload (&processor, server.urlFor ("/f"), nested);
    EXPECT_EQ (runThroughManager (processor, recorder, created).status, Status::Success);
    EXPECT_EQ (nested.loadFileAsString(), "data");

    const auto folderTarget = support.getRoot().getChildFile ("Updates/occupied");
    ASSERT_TRUE (folderTarget.createDirectory().wasOk());
    // The target is an existing folder. The download must end as a file failure and leave the
    // folder in place.
    auto refused = makeDownload (&processor, server.urlFor ("/f"), folderTarget);
    EXPECT_EQ (runThroughManager (processor, recorder, refused).status, Status::FileFailure);
    EXPECT_TRUE (folderTarget.isDirectory());
}

TEST (Downloads, AFullDiskFailsTheDownloadAndKeepsTheOldTarget)
{
    LocalHttpServer server;
    server.setRoute ("/big", ScriptedResponse::withStatus (200, std::string (400000, 'b')));
    TemporarySupportFolder support;
    ServicesTestProcessor processor;
    MessageRecorder recorder (&processor, networkMessageNames);

    const auto folder = support.getRoot().getChildFile ("Updates/1.4.0");
    ASSERT_TRUE (folder.createDirectory().wasOk());
    const auto target = folder.getChildFile ("Pellix.pkg");
    ASSERT_TRUE (target.replaceWithText ("previous installer"));

    auto request = makeDownload (&processor, server.urlFor ("/big"), target);
    ZRTRequestResponse response;

    {
        // The 400000-byte body passes the 64 KiB limit partway through. The inner block lifts the
        // limit before the checks read files.
        ScopedFileSizeLimit limit (64 * 1024); // writes beyond 64 KiB fail like a full disk
        response = runThroughManager (processor, recorder, request);
    }

    EXPECT_EQ (response.status, Status::FileFailure) << completionStatusToString (response.status);
    EXPECT_EQ (target.loadFileAsString(), "previous installer");
    EXPECT_EQ (namesIn (folder), juce::StringArray ("Pellix.pkg"));
    EXPECT_FALSE (processor.requests().connectionStatusInitialized()) << "a file failure says nothing about the connection";
}

/** Runs a download synchronously inside a pool job, as the update jobs do. */
class DownloadJob : public ZRTThreadPoolJobBase
{
public:
    explicit DownloadJob (std::shared_ptr<ZRTDownloadRequest> request) : ZRTThreadPoolJobBase ("Download Job"), mRequest (std::move (request)) {}

    // Signals mStarted before blocking in processBlocking, then keeps the response. Returning
    // jobHasFinished lets the pool drop the job.
    JobStatus runJob() override
    {
        mStarted.signal();
        mResponse = mRequest->processBlocking();
        return jobHasFinished;
    }

    std::shared_ptr<ZRTDownloadRequest> mRequest;
    ZRTRequestResponse mResponse;
    // Constructed with true, it resets manually: once signalled, it stays signalled.
    juce::WaitableEvent mStarted { true };
};

TEST (DownloadCancelThreads, StoppingAStalledDownloadEndsItWithoutLeavingFiles)
{
    LocalHttpServer server;
    auto stalled = ScriptedResponse::withStatus (200, std::string (200000, 's'));
    stalled.trickleBytes = 10000;
    stalled.trickleIntervalMs = 600000;
    server.setRoute ("/stall", stalled);

    // The same stalled download is ended in two ways: by tearing down the request manager, or by
    // stopping the pool's jobs directly.
    const struct
    {
        const char* label;
        bool throughManager;
    } cases[] = { { "request manager destroyed", true }, { "pool jobs stopped", false } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        TemporarySupportFolder support;
        ServicesTestProcessor processor;
        const auto folder = support.getRoot().getChildFile ("Updates/2.0.0");
        const auto target = folder.getChildFile ("Pellix.pkg");
        ASSERT_TRUE (folder.createDirectory().wasOk());
        ASSERT_TRUE (target.replaceWithText ("previous installer"));

        auto request = makeDownload (&processor, server.urlFor ("/stall"), target);
        request->mDownloadStallTimeoutMs = 600000; // only the stop request may end it
        const auto before = server.requestCount();

        // Stays null in the manager case. The pool check below then looks for the request itself.
        std::shared_ptr<DownloadJob> job;

        if (c.throughManager)
        {
            processor.requests().processRequest (request);
        }
        else
        {
            job = std::make_shared<DownloadJob> (request);
            processor.threadPool().processJob (job);
        }

        // The stop must come after the transfer has reached the server. Otherwise the test would
        // only cover a request that never started.
        ASSERT_TRUE (server.waitForRequestCount (before + 1, 20000));

        // Either call must return even though the server holds back the rest for ten minutes. The
        // checks that follow show the request was ended, not left running.
        if (c.throughManager)
            processor.destroyRequestManager();
        else
            processor.threadPool().stopAllJobs();

        // The pooled item is the request itself in the manager case and the wrapper job otherwise.
        // The static_pointer_cast gives both branches of the conditional the same type.
        EXPECT_FALSE (processor.threadPool().containsJob (job ? std::static_pointer_cast<ZRTThreadPoolJobBase> (job) : request));
        ASSERT_TRUE (request->mLastResponse.has_value());
        // EarlyTermination marks the stop, unlike NetworkFailure from the stall check, which
        // cannot fire with the 600000 ms timeout.
        EXPECT_EQ (request->mLastResponse->status, Status::EarlyTermination);
        EXPECT_EQ (target.loadFileAsString(), "previous installer");
        EXPECT_EQ (namesIn (folder), juce::StringArray ("Pellix.pkg"));
    }
}
} // namespace

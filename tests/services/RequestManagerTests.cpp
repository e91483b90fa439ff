// The request manager: de-duplication, reaping, its messages and the connection state.
#include <gtest/gtest.h>

#include "services/ServicesTestProcessor.h"
#include "services/ZRTIssues.h"
#include "services/ZRTPingTestRequest.h"
#include "services/ZRTRequestBase.h"
#include "support/MessagePump.h"

#include <atomic>

namespace
{
using pellix::test::MessageRecorder;
using pellix::test::networkMessageNames;
using pellix::test::pumpMessagesUntil;
using pellix::test::ServicesTestProcessor;
using Status = ZRTRequestCompletionStatus;

/** A request that holds its pool thread until released (or asked to stop) and then answers
    with a fixed outcome. */
class HeldRequest : public ZRTRequestBase
{
public:
    // The answer is returned once released; silent marks a request that does not start activity;
    // honoursStops false makes it ignore stop requests until released or the minute runs out.
    HeldRequest (ZRTProcessorInterface* processor, ZRTRequestResponse answer, bool silent = false, bool honoursStops = true)
        : ZRTRequestBase ("Held", processor), mAnswer (answer), mSilent (silent), mHonoursStops (honoursStops)
    {
        mKind = ZRTRequestKind::Custom;
    }

    // Counts runs so a duplicate run can be seen, then signals mStarted so the test knows the
    // request holds its thread before acting.
    ZRTRequestResponse processCustom() override
    {
        ++mRuns;
        mStarted.signal();

        // One that ignores stop requests still gives up after a minute, so a test never hangs.
        for (int waited = 0; ! mRelease.wait (10) && waited < 60000; waited += 10)
        {
            // Checked every 10 ms; a request that honours stops answers EarlyTermination as soon
            // as its job is asked to exit, which the destroy test expects as the last response.
            if (mHonoursStops && currentJobShouldExit())
            {
                // Set before each return so a test can tell whether the body has finished.
                mReturned = true;
                return ZRTRequestResponse (Status::EarlyTermination);
            }
        }

        mReturned = true;
        return mAnswer;
    }

    bool isSilent() const override { return mSilent; }

    ZRTRequestResponse mAnswer;
    bool mSilent;
    bool mHonoursStops;
    // Atomic because the pool thread writes these while the test thread reads them.
    std::atomic<int> mRuns { 0 };
    std::atomic<bool> mReturned { false };
    // Manual-reset events stay signalled once set, so a wait after the signal, or a release before
    // the run starts, still passes.
    juce::WaitableEvent mStarted { true };
    juce::WaitableEvent mRelease { true };
};

// Connection messages are posted from the pool thread and can land anywhere in the order, so
// sequence checks drop them.
juce::StringArray withoutConnectionMessages (juce::StringArray names)
{
    names.removeString ("NETWORK_CONNECTION_GAINED");
    names.removeString ("NETWORK_CONNECTION_LOST");
    return names;
}

class RequestManagerTest : public ::testing::Test
{
protected:
    // Pumps the message loop until at least count "all completed" messages have arrived, failing
    // after 20 s.
    bool waitForAllCompleted (int count = 1)
    {
        return pumpMessagesUntil ([&] { return recorder.count ("ALL_NETWORKING_REQUESTS_COMPLETED") >= count; }, 20000);
    }

    ServicesTestProcessor processor;
    // Records the networking messages the processor posts, in arrival order, with their first
    // values.
    MessageRecorder recorder { &processor, networkMessageNames };
};

TEST_F (RequestManagerTest, TheSameRequestHandedInTwiceRunsOnce)
{
    // Raised to Debug for the duplicate-request log line checked below; set back to Info at the
    // end of the test.
    processor.logger().setLogLevel (ZRTLogLevel::Debug);
    auto request = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200));

    // Handing in the same shared pointer again while it runs returns that request and keeps one
    // table entry; the ignored duplicate is logged once under its identifier.
    EXPECT_EQ (processor.requests().processRequest (request), request);
    ASSERT_TRUE (request->mStarted.wait (10000));
    EXPECT_EQ (processor.requests().processRequest (request), request) << "the running request is returned";
    EXPECT_EQ (processor.requests().getNumRecordedRequests(), 1);

    const auto identifier = juce::String (request->getUniqueIdentifier());
    EXPECT_EQ (pellix::test::logLinesContaining ("request ignored due to matching data string: " + identifier).size(), 1);

    request->mRelease.signal();
    ASSERT_TRUE (waitForAllCompleted());

    EXPECT_EQ (request->mRuns.load(), 1);
    EXPECT_EQ (withoutConnectionMessages (recorder.mNames),
               juce::StringArray ({ "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED", "ALL_NETWORKING_REQUESTS_COMPLETED" }));
    // The first value of REQUEST_FINISHED carries the id of the finished request.
    EXPECT_EQ (recorder.mFirstValues[recorder.mNames.indexOf ("REQUEST_FINISHED")], request->mRequestId);
    // Posted from the pool thread, so it may arrive after the reaper's messages.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return recorder.count ("NETWORK_CONNECTION_GAINED") == 1; }, 10000));
    // Once everything has completed, the table is empty and the reaper has stopped.
    EXPECT_EQ (processor.requests().getNumRecordedRequests(), 0);
    EXPECT_FALSE (processor.requests().isReaperRunning());
    processor.logger().setLogLevel (ZRTLogLevel::Info);
}

TEST_F (RequestManagerTest, ActivityStartsOnlyWithTheFirstAudibleRequest)
{
    // NETWORKING_REQUESTS_STARTED is expected once only when the first request handed in is
    // audible; an audible request arriving while a silent one runs does not start it.
    const struct
    {
        const char* label;
        bool firstSilent;
        bool secondSilent;
        int expectedStarted;
    } cases[] = {
        { "silent alone", true, true, 0 },
        { "audible first", false, false, 1 },
        { "audible while a silent one runs", true, false, 0 },
        { "silent while an audible one runs", false, true, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Cleared per case; both requests are still held when the second is handed in, so the
        // table holds two.
        recorder.clear();
        auto first = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200), c.firstSilent);
        auto second = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200), c.secondSilent);

        processor.requests().processRequest (first);
        processor.requests().processRequest (second);
        EXPECT_EQ (processor.requests().getNumRecordedRequests(), 2);

        first->mRelease.signal();
        second->mRelease.signal();
        ASSERT_TRUE (waitForAllCompleted());

        EXPECT_EQ (recorder.count ("NETWORKING_REQUESTS_STARTED"), c.expectedStarted);
        EXPECT_EQ (recorder.count ("REQUEST_FINISHED"), 2);
        // In every case the last non-connection message closes the batch.
        EXPECT_EQ (withoutConnectionMessages (recorder.mNames).strings.getLast(), "ALL_NETWORKING_REQUESTS_COMPLETED");
    }
}

TEST_F (RequestManagerTest, ASteadyStreamOfRequestsIsStillReaped)
{
    // New requests arrive faster than the reaping interval; finished ones must still be reaped
    // while the stream goes on.
    std::vector<std::shared_ptr<HeldRequest>> sent;

    // A timer on the message thread hands in an already released request every 20 ms, so new
    // requests keep arriving while earlier ones finish.
    struct Feeder : juce::Timer
    {
        std::function<void()> tick;
        void timerCallback() override { tick(); }
    } feeder;

    feeder.tick = [&]
    {
        auto request = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200));
        request->mRelease.signal();
        sent.push_back (request);
        processor.requests().processRequest (request);
    };

    feeder.startTimer (20);
    // At least three REQUEST_FINISHED messages must arrive while the feeder still runs, so reaping
    // is not held off until the stream stops.
    const bool reapedDuringStream = pumpMessagesUntil ([&] { return recorder.count ("REQUEST_FINISHED") >= 3; }, 20000);
    const auto sentWhileReaping = sent.size();
    feeder.stopTimer();

    EXPECT_TRUE (reapedDuringStream);
    EXPECT_GT (sentWhileReaping, 0u);

    // "All completed" may already have come during the stream, whenever the table ran empty
    // between two requests: wait for every request instead, then for the closing message.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return recorder.count ("REQUEST_FINISHED") == (int) sent.size(); }, 20000));
    ASSERT_TRUE (pumpMessagesUntil ([&] {
        return withoutConnectionMessages (recorder.mNames).strings.getLast() == "ALL_NETWORKING_REQUESTS_COMPLETED";
    }, 20000));
    // After the closing message the table is empty and the reaper idle.
    EXPECT_EQ (processor.requests().getNumRecordedRequests(), 0);
    EXPECT_FALSE (processor.requests().isReaperRunning());
}

TEST_F (RequestManagerTest, RequestsFromPoolThreadsAreReaped)
{
    auto request = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200));
    request->mRelease.signal();

    // Handed in from a thread other than the message thread; the request must still run once and
    // be reaped.
    std::thread worker ([&] { processor.requests().processRequest (request); });
    worker.join();

    ASSERT_TRUE (waitForAllCompleted());
    EXPECT_EQ (recorder.count ("REQUEST_FINISHED"), 1);
    EXPECT_EQ (request->mRuns.load(), 1);
}

// One notified outcome: status and optional HTTP code for the response, whether the request
// suppresses connection issues, and whether it reports connection status at all.
struct Outcome
{
    Status status;
    std::optional<int> code = std::nullopt;
    bool suppressIssues = false;
    bool reports = true;
};

// Expected after all outcomes of a case: whether the state was set, whether connected, the
// messages in order, and the messages of issues the manager queued.
struct StateCase
{
    const char* label;
    std::vector<Outcome> outcomes;
    bool initialised;
    bool connected;
    juce::StringArray messages;
    juce::StringArray issueMessages; // messages of the queued issues at the end
};

TEST_F (RequestManagerTest, ConnectionStateFollowsOutcomes)
{
    // Success, 404 and unparsable answers count as connected; a network failure or a 503 counts as
    // lost and queues Connection failed or Maintenance Mode. File, permission, early-termination
    // and unknown outcomes leave the state unset. A repeated loss queues nothing more, and a later
    // success pops the connection issues.
    const StateCase cases[] = {
        { "success", { { Status::Success, 200 } }, true, true, { "NETWORK_CONNECTION_GAINED" }, {} },
        { "bad status", { { Status::BadStatus, 404 } }, true, true, { "NETWORK_CONNECTION_GAINED" }, {} },
        { "unparsable answer", { { Status::JSONParseFailure } }, true, true, { "NETWORK_CONNECTION_GAINED" }, {} },
        { "no connection", { { Status::NetworkFailure } }, true, false, { "NETWORK_CONNECTION_LOST" }, { "Connection failed" } },
        { "maintenance", { { Status::BadStatus, 503 } }, true, false, { "NETWORK_CONNECTION_LOST" }, { "Maintenance Mode" } },
        { "suppressed failure still goes down", { { Status::NetworkFailure, std::nullopt, true } }, true, false,
          { "NETWORK_CONNECTION_LOST" }, {} },
        { "file failure says nothing", { { Status::FileFailure } }, false, false, {}, {} },
        { "permissions failure says nothing", { { Status::PermissionsFailure } }, false, false, {}, {} },
        { "early termination says nothing", { { Status::EarlyTermination } }, false, false, {}, {} },
        { "unknown says nothing", { { Status::Unknown } }, false, false, {}, {} },
        { "not reporting changes nothing", { { Status::NetworkFailure, std::nullopt, false, false } }, false, false, {}, {} },
        { "a second failure changes nothing", { { Status::NetworkFailure }, { Status::NetworkFailure } }, true, false,
          { "NETWORK_CONNECTION_LOST" }, { "Connection failed" } },
        { "maintenance after no connection adds nothing", { { Status::NetworkFailure }, { Status::BadStatus, 503 } }, true, false,
          { "NETWORK_CONNECTION_LOST" }, { "Connection failed" } },
        { "recovery pops the connection issues", { { Status::Success, 200 }, { Status::BadStatus, 503 }, { Status::Success, 200 } },
          true, true, { "NETWORK_CONNECTION_GAINED", "NETWORK_CONNECTION_LOST", "NETWORK_CONNECTION_GAINED" }, {} },
        { "a failing event keeps the state", { { Status::Success, 200 }, { Status::NetworkFailure, std::nullopt, false, false } },
          true, true, { "NETWORK_CONNECTION_GAINED" }, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A fresh processor per case, since connection state and queued issues carry over between
        // notifications.
        ServicesTestProcessor fresh;
        MessageRecorder messages (&fresh, networkMessageNames);
        // An unrelated issue queued first must survive, so the manager may remove only its own
        // connection issues.
        fresh.issues().addActionableIssue (std::make_shared<ZRTIssues::Notification> (&fresh, "Unrelated", "", ""), false, false);

        for (const auto& outcome : c.outcomes)
        {
            // Never run; it only supplies the suppress and report flags to the notification.
            ZRTRequestBase request ("Outcome", &fresh);
            request.mSuppressesConnectionIssues = outcome.suppressIssues;
            request.mReportsConnectionStatus = outcome.reports;
            fresh.requests().notifyOfConnectionStatus (&request, ZRTRequestResponse (outcome.status, outcome.code));
        }

        EXPECT_EQ (fresh.requests().connectionStatusInitialized(), c.initialised);
        EXPECT_EQ (fresh.requests().hasNetworkConnection(), c.connected);
        EXPECT_EQ (messages.mNames, c.messages);

        juce::StringArray queued;

        for (const auto& issue : fresh.issues().getAllIssues())
            if (issue->getMessageToUser() != "Unrelated")
                queued.add (issue->getMessageToUser());

        EXPECT_EQ (queued, c.issueMessages);
        // Counts the unrelated issue too, so issues popped on recovery cannot take it with them.
        EXPECT_EQ (fresh.issues().getNumIssues(), c.issueMessages.size() + 1) << "other issues stay";
    }
}

TEST_F (RequestManagerTest, ConnectionIssuesAskForThePopup)
{
    MessageRecorder issueMessages (&processor, pellix::test::issueMessageNames);
    ZRTRequestBase request ("Outcome", &processor);
    // A 503 queues a MaintenanceMode issue and asks for the popup, with the queue-change message
    // first.
    processor.requests().notifyOfConnectionStatus (&request, ZRTRequestResponse (Status::BadStatus, 503));

    EXPECT_EQ (issueMessages.mNames, juce::StringArray ({ "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP" }));
    ASSERT_NE (processor.issues().getActiveIssue(), nullptr);
    EXPECT_NE (dynamic_cast<ZRTIssues::MaintenanceMode*> (processor.issues().getActiveIssue().get()), nullptr);
}

TEST_F (RequestManagerTest, DestroyingTheManagerStopsItsRunningRequests)
{
    auto held = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200));
    processor.requests().processRequest (held);
    ASSERT_TRUE (held->mStarted.wait (10000));

    // The held request is never released, so this returning shows the manager stopped it: the
    // request answered EarlyTermination and the pool no longer holds it.
    processor.destroyRequestManager(); // must return although the request is never released

    EXPECT_EQ (held->mLastResponse.value_or (ZRTRequestResponse()).status, Status::EarlyTermination);
    EXPECT_FALSE (processor.threadPool().containsJob (held));
}
TEST_F (RequestManagerTest, DestroyingTheManagerWaitsOnlyBoundedForARequestThatIgnoresStops)
{
    auto stubborn = std::make_shared<HeldRequest> (&processor, ZRTRequestResponse (Status::Success, 200), false, false);
    processor.requests().processRequest (stubborn);
    ASSERT_TRUE (stubborn->mStarted.wait (10000));

    processor.destroyRequestManager();
    // The request ignores stops and could keep its thread for up to a minute; mReturned still
    // false shows the manager did not wait that long.
    EXPECT_FALSE (stubborn->mReturned.load()) << "the manager went without waiting for the request to give up";

    // The request outlives the manager safely and ends once released.
    stubborn->mRelease.signal();
    // The pool still holds the job after the manager has gone, and drops it once the released
    // request returns.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! processor.threadPool().containsJob (stubborn); }, 20000));
    EXPECT_TRUE (stubborn->mReturned.load());
}
} // namespace

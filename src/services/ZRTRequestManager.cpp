/*
 * Keeps a table of in-flight requests keyed by their unique identifier, drops duplicates and hands
 * each new request to its thread pool. A message-thread timer then reaps entries the pool no
 * longer holds and posts bus messages as the table fills and empties. Separately, each request
 * outcome updates a shared connected flag. On every change of that flag, connection and
 * maintenance issues are added or removed and a gained or lost message is posted. mRequestsLock
 * guards the table, mFlagsLock the flags, and mTransitionLock serialises connection changes.
 */
#include "services/ZRTRequestManager.h"

#include "core/ZRTThreadPoolManager.h"

#include "core/ZRTLogger.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueConnectionFailed.h"
#include "services/ZRTIssueMaintenanceMode.h"
#include "services/ZRTRequestBase.h"
#include "services/ZRTRequestLoggingHelpers.h"

#include <map>
#include <vector>

ZRTRequestManager::ZRTRequestManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
}

ZRTRequestManager::~ZRTRequestManager()
{
    // Stopped first so that no reap and no queued timer start runs while the table is being torn
    // down.
    stopTimer();
    cancelPendingUpdate();

    // Grouped by pool type because removeJobs acts on one pool at a time. The copies are taken
    // under the lock, and the waiting happens outside it.
    std::map<int, std::vector<std::shared_ptr<ZRTThreadPoolJobBase>>> runningByPool;

    {
        const juce::ScopedLock sl (mRequestsLock);

        for (const auto& entry : mRequests)
            runningByPool[static_cast<int> (entry.second->getPoolType())].push_back (entry.second);
    }

    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;

    // Requests honour a stop request within a fraction of a second (their transfers are
    // cancelled from a watchdog); one that does not is waited for no longer than any other job.
    // The thread-pool manager keeps such a request alive until it ends.
    if (pools != nullptr)
        for (const auto& [poolType, jobs] : runningByPool)
            pools->removeJobs (static_cast<ZRTThreadPoolType> (poolType), jobs, ZRTThreadPoolManager::stopTimeoutMs);

    const juce::ScopedLock sl (mRequestsLock);
    // Cleared only after the pools have finished with the jobs, so the table's shared pointers
    // keep each request alive until then.
    mRequests.clear();
}

void ZRTRequestManager::_log (int level, const juce::String& text)
{
    if (auto* logger = mProcessorInterface != nullptr ? mProcessorInterface->getLogger() : nullptr)
        logger->writeToLog (text, static_cast<ZRTLogLevel> (level));
}

void ZRTRequestManager::_post (const juce::String& name, const juce::var& value1)
{
    if (auto* messages = mProcessorInterface != nullptr ? mProcessorInterface->getMessageManagerInterface() : nullptr)
        messages->postMessage (name, value1, {}, {}, {});
}

// Returns the request that ends up in the table. For a duplicate this is the earlier object, and
// the one passed in is never run.
std::shared_ptr<ZRTRequestBase> ZRTRequestManager::processRequest (std::shared_ptr<ZRTRequestBase> request)
{
    if (request == nullptr)
        return nullptr;

    const juce::ScopedLock sl (mRequestsLock);
    const juce::String identifier (request->getUniqueIdentifier());

    // Two requests with the same id and pool type count as the same, even if their endpoints
    // differ.
    if (auto existing = mRequests.find (identifier); existing != mRequests.end())
    {
        _log ((int) ZRTLogLevel::Debug, "request ignored due to matching data string: " + identifier);
        return existing->second;
    }

    _log ((int) ZRTLogLevel::Trace, ZRTRequestLoggingHelpers::getLogLinePreamble (request->mRequestId, request->mName)
                                        + "added to request manager queue");
    mRequests[identifier] = request;

    // The message is posted only on the step from an empty table to one entry. If the first
    // request is silent, a later non-silent one finds two entries and posts nothing.
    if (! request->isSilent() && mRequests.size() == 1)
        _post ("NETWORKING_REQUESTS_STARTED");

    // The entry stays in the table even when no pool exists. The next reap treats it as finished
    // because it finds no pool to hold it.
    if (auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr)
        pools->processJob (request, {}, {});
    else
        _log ((int) ZRTLogLevel::Error, "request manager: no thread pool, request not run");

    _startReaperIfNeeded();
    _log ((int) ZRTLogLevel::Trace, "requests not yet processed: " + juce::String ((int) mRequests.size()));
    return request;
}

// Reached from any thread. Off the message thread, the timer start is deferred to
// handleAsyncUpdate.
void ZRTRequestManager::_startReaperIfNeeded()
{
    // Start only when not running: restarting on every request would let a steady stream of
    // requests postpone the reaper forever. The timer is touched on the message thread only.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        if (! isTimerRunning())
            startTimer (kReapIntervalMs);
    }
    else
    {
        triggerAsyncUpdate();
    }
}

void ZRTRequestManager::handleAsyncUpdate()
{
    const juce::ScopedLock sl (mRequestsLock);

    // The table may have emptied between the trigger and this call, in which case no timer is
    // started.
    if (! mRequests.empty() && ! isTimerRunning())
        startTimer (kReapIntervalMs);
}

// Each tick removes every request that its pool no longer contains. Example: of three entries two
// are gone, so two REQUEST_FINISHED messages are posted and the timer keeps running for the third.
void ZRTRequestManager::timerCallback()
{
    // The lock is held across the posts. Being a juce CriticalSection it is re-entrant, so a
    // listener on this thread can still call processRequest.
    const juce::ScopedLock sl (mRequestsLock);
    auto* pools = mProcessorInterface != nullptr ? mProcessorInterface->getThreadPoolManagerInterface() : nullptr;

    std::vector<std::pair<juce::String, std::shared_ptr<ZRTRequestBase>>> finished;

    for (const auto& entry : mRequests)
        if (pools == nullptr || ! pools->containsJob (entry.second))
            finished.emplace_back (entry.first, entry.second);

    // Listeners run inside _post and may queue new requests, so the table is not iterated here.
    for (const auto& [identifier, request] : finished)
    {
        mRequests.erase (identifier);
        _post ("REQUEST_FINISHED", request->mRequestId);
        _log ((int) ZRTLogLevel::Trace, ZRTRequestLoggingHelpers::getLogLinePreamble (request->mRequestId, request->mName)
                                            + "removed from request manager queue\nrequests not yet processed: "
                                            + juce::String ((int) mRequests.size()));
    }

    // Checked after the posts, so a request queued by a listener keeps the timer running.
    if (mRequests.empty())
    {
        stopTimer();
        _post ("ALL_NETWORKING_REQUESTS_COMPLETED");
    }
}

// The count includes requests that have already finished but have not yet been reaped by the
// timer.
int ZRTRequestManager::getNumRecordedRequests() const
{
    const juce::ScopedLock sl (mRequestsLock);
    return (int) mRequests.size();
}

bool ZRTRequestManager::hasNetworkConnection() const
{
    const juce::ScopedLock sl (mFlagsLock);
    return mConnected;
}

// Stays false until the first outcome that says something about the connection.
bool ZRTRequestManager::connectionStatusInitialized() const
{
    const juce::ScopedLock sl (mFlagsLock);
    return mConnectionStatusInitialized;
}

void ZRTRequestManager::notifyOfConnectionStatus (ZRTRequestBase* request, const ZRTRequestResponse& response)
{
    if (request == nullptr || ! request->mReportsConnectionStatus)
        return;

    bool connected = false;

    // A server answer, even a bad or unparsable one, counts as connected. Code 503 counts as
    // offline, for example BadStatus with 404 is connected, but with 503 it is not. Local failures
    // give no answer unless they carry 503.
    switch (response.status)
    {
        case ZRTRequestCompletionStatus::Success:          connected = true; break;
        case ZRTRequestCompletionStatus::BadStatus:        connected = ! response.hasCode (503); break;
        case ZRTRequestCompletionStatus::JSONParseFailure: connected = true; break;
        case ZRTRequestCompletionStatus::NetworkFailure:   connected = false; break;
        case ZRTRequestCompletionStatus::PermissionsFailure:
        case ZRTRequestCompletionStatus::FileFailure:
        case ZRTRequestCompletionStatus::EarlyTermination:
        case ZRTRequestCompletionStatus::Unknown:
        default:
            if (! response.hasCode (503))
                return; // says nothing about the connection
            connected = false;
            break;
    }

    // Transitions are serialised so that their issues and messages come out in order, but the
    // flags lock is released before the issue manager and the bus are called: their listeners
    // may ask for the connection state from inside those calls.
    const juce::ScopedLock transition (mTransitionLock);

    {
        const juce::ScopedLock sl (mFlagsLock);

        // A repeated state is ignored, so issues and messages appear only on a real change or on
        // the first report.
        if (mConnectionStatusInitialized && connected == mConnected)
            return;

        mConnectionStatusInitialized = true;
        mConnected = connected;
    }

    auto* issues = mProcessorInterface != nullptr ? mProcessorInterface->getActionableIssueManager() : nullptr;

    if (connected)
    {
        if (issues != nullptr)
        {
            // A single snapshot of the issues is taken. Connection-failed issues are popped before
            // maintenance issues.
            const auto queued = issues->getAllIssues();

            for (const auto& issue : queued)
                if (dynamic_cast<ZRTIssues::ConnectionFailed*> (issue.get()) != nullptr)
                    issues->popActionableIssue (issue);

            for (const auto& issue : queued)
                if (dynamic_cast<ZRTIssues::MaintenanceMode*> (issue.get()) != nullptr)
                    issues->popActionableIssue (issue);
        }

        _post ("NETWORK_CONNECTION_GAINED");
    }
    else
    {
        // The lost message is posted even when the request suppresses issues. Code 503 raises a
        // maintenance issue instead of a connection failure.
        if (! request->mSuppressesConnectionIssues && issues != nullptr)
        {
            std::shared_ptr<ZRTIssues::IssueBase> issue;

            if (response.hasCode (503))
                issue = std::make_shared<ZRTIssues::MaintenanceMode> (mProcessorInterface);
            else
                issue = std::make_shared<ZRTIssues::ConnectionFailed> (mProcessorInterface);

            issues->addActionableIssue (issue, true, true);
        }

        _post ("NETWORK_CONNECTION_LOST");
    }
}

#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>

class ZRTRequestBase;
struct ZRTRequestResponse;

/** Starts requests as background jobs and keeps the instance's view of its network connection.
    Reached through ZRTProcessorInterface::getRequestManagerInterface(). */
class ZRTRequestManagerInterface
{
public:
    virtual ~ZRTRequestManagerInterface() = default;

    /** Any thread. Queues the request, or returns the one already running under the same unique
        identifier (the new one is then not run). */
    virtual std::shared_ptr<ZRTRequestBase> processRequest (std::shared_ptr<ZRTRequestBase> request) = 0;

    /** Any thread: the last connection state. */
    virtual bool hasNetworkConnection() const = 0;
    /** Any thread: whether any outcome has set the connection state yet. */
    virtual bool connectionStatusInitialized() const = 0;

    /** Called by every request at the end of its run, on the thread that ran it. */
    virtual void notifyOfConnectionStatus (ZRTRequestBase* request, const ZRTRequestResponse& response) = 0;

protected:
    /** Running requests by unique identifier, guarded by mRequestsLock. */
    std::unordered_map<juce::String, std::shared_ptr<ZRTRequestBase>> mRequests;
    juce::CriticalSection mRequestsLock;
};

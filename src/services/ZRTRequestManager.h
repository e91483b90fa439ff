#pragma once

#include "services/ZRTRequestManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_events/juce_events.h>

/** Starts requests on the thread pool, reaps the finished ones every 100 ms on the message
    thread, and turns request outcomes into the instance's connection state, with its messages
    and connection issues.

    Messages: "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED" (first value: the request id),
    "ALL_NETWORKING_REQUESTS_COMPLETED", "NETWORK_CONNECTION_LOST", "NETWORK_CONNECTION_GAINED".

    The request table and the connection flags have separate locks; the table lock is never taken
    while the flags lock is held, and the flags lock is never held while other managers or the
    bus are called. */
class ZRTRequestManager : public ZRTRequestManagerInterface,
                          public ZRTProcessorAccess,
                          private juce::Timer,
                          private juce::AsyncUpdater
{
public:
    static constexpr int kReapIntervalMs = 100;

    explicit ZRTRequestManager (ZRTProcessorInterface* processorInterface);
    /** Message thread. Stops the requests still running (waiting for them) so that none reports
        to a destroyed manager. */
    ~ZRTRequestManager() override;

    std::shared_ptr<ZRTRequestBase> processRequest (std::shared_ptr<ZRTRequestBase> request) override;
    bool hasNetworkConnection() const override;
    bool connectionStatusInitialized() const override;
    void notifyOfConnectionStatus (ZRTRequestBase* request, const ZRTRequestResponse& response) override;

    /** Requests still in the table (for tests and diagnostics). Any thread. */
    int getNumRecordedRequests() const;
    /** Whether the reaper runs. Message thread. */
    bool isReaperRunning() const { return isTimerRunning(); }

private:
    void timerCallback() override;
    void handleAsyncUpdate() override;
    void _startReaperIfNeeded();
    void _post (const juce::String& name, const juce::var& value1 = {});
    void _log (int level, const juce::String& text);

    bool mConnected = false;
    bool mConnectionStatusInitialized = false;
    juce::CriticalSection mFlagsLock;
    juce::CriticalSection mTransitionLock;

    JUCE_DECLARE_NON_COPYABLE (ZRTRequestManager)
};

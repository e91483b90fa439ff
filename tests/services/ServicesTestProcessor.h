/*
 * Provides a processor interface for service tests that owns the real logger, issue manager,
 * thread pools, message bus, settings and request manager, and answers every audio, preset,
 * parameter and editor query with null or a fixed value. Each service is constructed with this
 * object as its interface, so the getters below are how the services reach one another. The
 * destructor removes the request manager first, then stops pool jobs, then resets the rest in
 * reverse order of creation. MessageRecorder logs the names and first values of chosen messages in
 * arrival order, and logLinesContaining searches the whole log file on disk.
 */
#pragma once

// A processor interface for service tests: the real logger, thread pools, message bus, settings
// and the real issue and request managers, without audio or editor parts.

#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManager.h"
#include "core/ZRTThreadPoolManager.h"
#include "services/ZRTActionableIssueManager.h"
#include "services/ZRTRequestManager.h"
#include "core/ZRTProcessorInterface.h"
#include "shell/ZRTProcessorSettings.h"

#include <juce_events/juce_events.h>

#include <memory>
#include <vector>

namespace pellix::test
{
// Owns every service it hands out; the raw pointers from the getters stay valid until the
// destructor, or destroyRequestManager for the request manager, resets them.
class ServicesTestProcessor : public ZRTProcessorInterface
{
public:
    /** Message thread. The service addresses are read from the environment now. */
    ServicesTestProcessor()
    {
        // The logger is created first and reset last, so it outlives every other service owned
        // here.
        mLogger = std::make_unique<ZRTLogger> (this);
        mIssues = std::make_unique<ZRTActionableIssueManager> (this);
        mThreadPool = std::make_unique<ZRTThreadPoolManager> (this);
        mMessages = std::make_unique<ZRTMessageManager> (this);
        mSettings = std::make_unique<ZRTProcessorSettings> (this);
        mRequests = std::make_unique<ZRTRequestManager> (this);
    }

    ~ServicesTestProcessor() override
    {
        // Pool jobs are stopped only after the request manager is gone and before the settings,
        // message bus and pool are reset; the remaining resets run in reverse order of creation.
        destroyRequestManager();
        mThreadPool->stopAllJobs();
        mSettings.reset();
        mMessages.reset();
        mThreadPool.reset();
        mIssues.reset();
        mLogger.reset();
    }

    /** Destroys the request manager early (to test its destruction). */
    void destroyRequestManager() { mRequests.reset(); }

    // These accessors dereference without a check, so requests() must not be called after
    // destroyRequestManager().
    ZRTRequestManager& requests() { return *mRequests; }
    ZRTActionableIssueManager& issues() { return *mIssues; }
    ZRTLogger& logger() { return *mLogger; }
    ZRTThreadPoolManager& threadPool() { return *mThreadPool; }

    // Services that are not built here are returned as nullptr, so code reached from these tests
    // must cope without them.
    juce::AudioProcessor* getProcessor() override { return nullptr; }
    ZRTProcessorSettings* getProcessorSettings() override { return mSettings.get(); }
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override { return mIssues.get(); }
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    ZRTGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    ZRTMessageManagerInterface* getMessageManagerInterface() override { return mMessages.get(); }
    ZRTModulationManager* getModulationManager() override { return nullptr; }
    ZRTParameterManagerInterface* getParameterManagerInterface() override { return nullptr; }
    ZRTPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    ZRTRequestManagerInterface* getRequestManagerInterface() override { return mRequests.get(); }
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    ZRTSessionInfo* getSessionInfo() override { return nullptr; }
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mThreadPool.get(); }
    ZRTGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    ZRTLogger* getLogger() override { return mLogger.get(); }
    ZRTLoggerStream getLogStream() override { return ZRTLoggerStream (mLogger.get()); }

    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    // Audio-side queries give fixed answers: no CPU load, 120 BPM, no timeline skip, and audio
    // already processed with background work running.
    float getLastBPM() override { return 120.0f; }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
    bool hasProcessedAudio() const override { return true; }
    bool isBackgroundWorkRunning() const override { return true; }

private:
    std::unique_ptr<ZRTLogger> mLogger;
    std::unique_ptr<ZRTActionableIssueManager> mIssues;
    std::unique_ptr<ZRTThreadPoolManager> mThreadPool;
    std::unique_ptr<ZRTMessageManager> mMessages;
    std::unique_ptr<ZRTProcessorSettings> mSettings;
    std::unique_ptr<ZRTRequestManager> mRequests;
};

/** Records the messages of the given names in delivery order (message thread). */
class MessageRecorder : public ZRTMessageListener
{
public:
    // Subscribes to each listed name once when constructed; names that are not listed are never
    // subscribed.
    MessageRecorder (ZRTProcessorInterface* processorInterface, const juce::StringArray& names)
        : ZRTMessageListener (processorInterface)
    {
        for (const auto& name : names)
            listenToMessage (name);
    }

    // Appends to two parallel arrays, so index i of mNames and of mFirstValues describe the same
    // message, with value1 stored as text.
    void messageReceived (const ZRTMessage* message) override
    {
        mNames.add (message->name);
        mFirstValues.add (message->value1.toString());
    }

    // Linear scan over all recorded names; returns 0 when no message of that name has arrived.
    int count (const juce::String& name) const
    {
        int n = 0;

        for (const auto& entry : mNames)
            n += entry == name ? 1 : 0;

        return n;
    }

    // Clears both arrays together so they stay aligned by index.
    void clear()
    {
        mNames.clear();
        mFirstValues.clear();
    }

    juce::StringArray mNames;
    juce::StringArray mFirstValues;
};

// The request manager's progress and connection messages, for passing to a MessageRecorder.
inline const juce::StringArray networkMessageNames { "NETWORKING_REQUESTS_STARTED", "REQUEST_FINISHED",
                                                     "ALL_NETWORKING_REQUESTS_COMPLETED", "NETWORK_CONNECTION_LOST",
                                                     "NETWORK_CONNECTION_GAINED" };

// The issue queue's change and popup messages, for passing to a MessageRecorder.
inline const juce::StringArray issueMessageNames { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP" };

/** The log lines (entries) written so far that contain `fragment`. */
inline juce::StringArray logLinesContaining (const juce::String& fragment)
{
    // The whole log file is read again on each call, so matches include every line written so far
    // and not only lines since the last call; a missing or empty file gives no matches.
    juce::StringArray lines;
    lines.addLines (ZRTLogger::getLogFile().loadFileAsString());
    juce::StringArray matches;

    for (const auto& line : lines)
        if (line.contains (fragment))
            matches.add (line);

    return matches;
}
} // namespace pellix::test

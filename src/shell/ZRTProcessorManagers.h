#pragma once

#include "core/ZRTProcessorInterface.h"
#include "shell/ZRTProcessorOverrides.h"

#include <atomic>
#include <memory>

class ZRTGlobalInfo;
class ZRTMessageManager;
class ZRTAudioGraphManager;
class ZRTParameterManager;
class ZRTRequestManager;
class ZRTThreadPoolManager;
class ZRTPresetManager;
class ZRTActionableIssueManager;
class ZRTAnalyticsManager;

/** The layer of the processor that creates, owns and hands out every manager of one plug-in
    instance, and implements the getters of ZRTProcessorInterface.

    Construction builds the managers in a fixed order (each may use those built before it) and
    starts no background work: the health check is sent by startBackgroundWork(), which the most
    derived processor calls once it is fully constructed. Destruction stops every background job
    before any manager goes; the managers then go in the reverse of their declaration order.

    The getters are plain reads and may be called from any thread between the end of
    construction and the start of destruction. */
class ZRTProcessorManagers : public ZRTProcessorOverrides,
                             public ZRTProcessorInterface
{
public:
    ZRTProcessorManagers();
    ~ZRTProcessorManagers() override;

    juce::AudioProcessor* getProcessor() override;
    ZRTProcessorSettings* getProcessorSettings() override;
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override;
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override;
    ZRTGlobalInfoInterface* getGlobalInfo() override;
    ZRTMessageManagerInterface* getMessageManagerInterface() override;
    ZRTModulationManager* getModulationManager() override;
    ZRTParameterManagerInterface* getParameterManagerInterface() override;
    ZRTPresetManagerInterface* getPresetManagerInterface() override;
    ZRTRequestManagerInterface* getRequestManagerInterface() override;
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override;
    ZRTSessionInfo* getSessionInfo() override;
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override;
    ZRTGlobalFormatManager* getGlobalFormatManager() override;
    ZRTLogger* getLogger() override;
    /** A stream on the instance's logger; makes the logger first when it is missing (only
        possible during construction). */
    ZRTLoggerStream getLogStream() override;

    /** The graph as the processor drives it (prepare, process, reset). */
    ZRTAudioGraphManager* getAudioGraphManager() noexcept { return mAudioGraphManager.get(); }

    /** Any thread: pool jobs ask it while the message thread starts or stops the work. */
    bool isBackgroundWorkRunning() const noexcept override { return mBackgroundWorkStarted.load() && ! mBackgroundWorkStopped.load(); }

protected:
    /** Ends the global settings' construction (see ZRTGlobalInfo::constructionFinished) and
        sends the health check. Called once by the most derived processor at the end of its
        constructor, so that no pool thread sees a half-built processor: the thread that built
        the processor, which need not be the message thread. Allocates; does not wait. */
    virtual void startBackgroundWork();

    /** Stops every background job (idempotent), waiting a bounded time: a job that will not stop
        is left to finish on its own and no longer reaches this instance. Called first thing in
        the most derived destructor, while every manager and the whole object still exist. */
    virtual void stopBackgroundWork();

private:
    std::atomic<bool> mBackgroundWorkStarted { false };
    std::atomic<bool> mBackgroundWorkStopped { false };

    // Declaration order is destruction order reversed; see the constructor for build order.
    std::unique_ptr<ZRTGlobalInfo> mGlobalInfo;
    std::unique_ptr<ZRTMessageManager> mMessageManager;
    std::unique_ptr<ZRTProcessorSettings> mProcessorSettings;
    std::unique_ptr<ZRTLogger> mLogger;
    std::unique_ptr<ZRTPresetManager> mPresetManager;
    std::unique_ptr<ZRTAudioGraphManager> mAudioGraphManager;
    std::unique_ptr<ZRTActionableIssueManager> mActionableIssueManager;
    std::unique_ptr<ZRTParameterManager> mParameterManager;
    std::unique_ptr<ZRTModulationManager> mModulationManager;
    std::unique_ptr<ZRTSessionInfo> mSessionInfo;
    std::unique_ptr<ZRTRequestManager> mRequestManager;
    std::unique_ptr<ZRTAnalyticsManager> mAnalyticsManager;
    std::unique_ptr<ZRTThreadPoolManager> mThreadPoolManager;
    std::unique_ptr<ZRTGlobalFormatManager> mGlobalFormatManager;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorManagers)
};

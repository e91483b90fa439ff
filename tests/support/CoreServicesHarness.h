#pragma once

#include "core/ZRTGlobalInfo.h"
#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageManager.h"
#include "core/ZRTThreadPoolManager.h"
#include "core/ZRTProcessorInterface.h"

#include <atomic>
#include <memory>

namespace pellix::test
{
/** A processor interface for tests that owns the real core managers (global settings, message
    bus, logger, thread pools) and hands out whatever other managers a test plugs in (null
    otherwise). Processing operations do nothing; `fadeIn` and `waitForFadeout` count their calls.

    Construct it on the message thread, after pointing PELLIX_SUPPORT_DIR at a temporary folder
    (TestMain does that for the whole run; `TemporarySupportFolder` does it per test). Like the
    processor, it creates the application folder first, then the managers in the processor's
    order, and then ends the settings' construction; it stops all jobs before its managers go. */
class CoreServicesHarness : public ZRTProcessorInterface
{
public:
    struct Options
    {
        bool createLogger = true;
        bool createThreadPoolManager = true;
    };

    CoreServicesHarness();
    explicit CoreServicesHarness (Options options);
    ~CoreServicesHarness() override;

    // Plug-ins for managers built by other parts (not owned).
    void setProcessor (juce::AudioProcessor* processor) { mProcessor = processor; }
    void setProcessorSettings (ZRTProcessorSettings* settings) { mProcessorSettings = settings; }
    void setActionableIssueManager (ZRTActionableIssueManagerInterface* manager) { mIssueManager = manager; }
    void setAudioGraphManager (ZRTAudioGraphManagerInterface* manager) { mAudioGraphManager = manager; }
    void setModulationManager (ZRTModulationManager* manager) { mModulationManager = manager; }
    void setParameterManager (ZRTParameterManagerInterface* manager) { mParameterManager = manager; }
    void setPresetManager (ZRTPresetManagerInterface* manager) { mPresetManager = manager; }
    void setRequestManager (ZRTRequestManagerInterface* manager) { mRequestManager = manager; }
    void setAnalyticsManager (ZRTAnalyticsManagerInterface* manager) { mAnalyticsManager = manager; }
    void setSessionInfo (ZRTSessionInfo* sessionInfo) { mSessionInfo = sessionInfo; }
    void setGlobalFormatManager (ZRTGlobalFormatManager* manager) { mGlobalFormatManager = manager; }
    void setLastBPM (float bpm) { mLastBPM = bpm; }
    void setTimelineJustSkipped (bool skipped) { mTimelineSkipped = skipped; }
    /** Both true unless a test says otherwise: a harness stands for a processor that has played
        and whose background work runs. */
    void setHasProcessedAudio (bool processed) { mProcessedAudio = processed; }
    void setBackgroundWorkRunning (bool running) { mBackgroundWorkRunning = running; }

    // The real core managers, by their classes.
    ZRTGlobalInfo& getGlobalInfoObject() { return *mGlobalInfo; }
    ZRTMessageManager& getMessageManager() { return *mMessageManager; }
    ZRTThreadPoolManager* getThreadPoolManager() { return mThreadPoolManager.get(); }

    int getFadeInCount() const noexcept { return mFadeInCount.load(); }
    int getWaitForFadeoutCount() const noexcept { return mWaitForFadeoutCount.load(); }
    int getSessionStartActionCount() const noexcept { return mSessionStartCount.load(); }
    bool isLimiterOn() const noexcept { return mLimiterOn.load(); }
    bool isMidiOutputFromGraphOn() const noexcept { return mMidiOutput.load(); }
    bool isCPUProfilingActive() const noexcept { return mProfiling.load(); }

    // ZRTProcessorInterface
    juce::AudioProcessor* getProcessor() override { return mProcessor; }
    ZRTProcessorSettings* getProcessorSettings() override { return mProcessorSettings; }
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override { return mIssueManager; }
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return mAudioGraphManager; }
    ZRTGlobalInfoInterface* getGlobalInfo() override { return mGlobalInfo.get(); }
    ZRTMessageManagerInterface* getMessageManagerInterface() override { return mMessageManager.get(); }
    ZRTModulationManager* getModulationManager() override { return mModulationManager; }
    ZRTParameterManagerInterface* getParameterManagerInterface() override { return mParameterManager; }
    ZRTPresetManagerInterface* getPresetManagerInterface() override { return mPresetManager; }
    ZRTRequestManagerInterface* getRequestManagerInterface() override { return mRequestManager; }
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return mAnalyticsManager; }
    ZRTSessionInfo* getSessionInfo() override { return mSessionInfo; }
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mThreadPoolManager.get(); }
    ZRTGlobalFormatManager* getGlobalFormatManager() override { return mGlobalFormatManager; }
    ZRTLogger* getLogger() override { return mLogger.get(); }
    ZRTLoggerStream getLogStream() override;

    void fadeIn() override { ++mFadeInCount; }
    void waitForFadeout() override { ++mWaitForFadeoutCount; }
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool shouldBeActive) override { mProfiling = shouldBeActive; }
    float getLastBPM() override { return mLastBPM.load(); }
    bool didTimelineJustSkip() override { return mTimelineSkipped.load(); }
    void performGlobalSessionStartActions() override { ++mSessionStartCount; }
    void setIsLimiterOn (bool shouldBeOn) override { mLimiterOn = shouldBeOn; }
    void setShouldOutputMidiFromGraph (bool shouldOutput) override { mMidiOutput = shouldOutput; }
    bool hasProcessedAudio() const override { return mProcessedAudio.load(); }
    bool isBackgroundWorkRunning() const override { return mBackgroundWorkRunning.load(); }

    CoreServicesHarness (const CoreServicesHarness&) = delete;
    CoreServicesHarness& operator= (const CoreServicesHarness&) = delete;

private:
    // Declared in the processor's member order, so they go in its reverse order.
    std::unique_ptr<ZRTGlobalInfo> mGlobalInfo;
    std::unique_ptr<ZRTMessageManager> mMessageManager;
    std::unique_ptr<ZRTLogger> mLogger;
    std::unique_ptr<ZRTThreadPoolManager> mThreadPoolManager;

    juce::AudioProcessor* mProcessor = nullptr;
    ZRTProcessorSettings* mProcessorSettings = nullptr;
    ZRTActionableIssueManagerInterface* mIssueManager = nullptr;
    ZRTAudioGraphManagerInterface* mAudioGraphManager = nullptr;
    ZRTModulationManager* mModulationManager = nullptr;
    ZRTParameterManagerInterface* mParameterManager = nullptr;
    ZRTPresetManagerInterface* mPresetManager = nullptr;
    ZRTRequestManagerInterface* mRequestManager = nullptr;
    ZRTAnalyticsManagerInterface* mAnalyticsManager = nullptr;
    ZRTSessionInfo* mSessionInfo = nullptr;
    ZRTGlobalFormatManager* mGlobalFormatManager = nullptr;

    std::atomic<int> mFadeInCount { 0 };
    std::atomic<int> mWaitForFadeoutCount { 0 };
    std::atomic<int> mSessionStartCount { 0 };
    std::atomic<float> mLastBPM { 120.0f };
    std::atomic<bool> mTimelineSkipped { false };
    std::atomic<bool> mLimiterOn { false };
    std::atomic<bool> mMidiOutput { false };
    std::atomic<bool> mProfiling { false };
    std::atomic<bool> mProcessedAudio { true };
    std::atomic<bool> mBackgroundWorkRunning { true };
};
} // namespace pellix::test

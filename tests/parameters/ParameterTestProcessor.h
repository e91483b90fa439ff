/*
 * A stereo-in, stereo-out processor that builds the eleven parameters through a
 * ZRTParameterManager and lets tests reach them by index. The session info and the manager are
 * both created with this processor as their ZRTProcessorInterface, and getSessionInfo and
 * getParameterManagerInterface hand them back. The remaining accessors return null or fixed
 * answers, apart from getLastBPM, which returns what a test last passed to setLastBPM.
 */
#pragma once

// A small real processor for the parameter tests: a juce::AudioProcessor that owns the eleven
// parameters (built by a real parameter manager) and serves a real session tree through the
// processor interface. Services this folder does not use answer null.

#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManager.h"
#include "parameters/ZRTSessionInfo.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTProcessorInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include "support/InertAudioProcessor.h"

namespace pellix::test
{
class ParameterTestProcessor final : public InertAudioProcessor,
                                     public ZRTProcessorInterface
{
public:
    // Session first, then the manager, then buildParameters. After that, getParameters lists the
    // parameters in table order, as ParameterTable checks.
    ParameterTestProcessor()
        : InertAudioProcessor (BusesProperties()
                                    .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                    .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
    {
        mSession = std::make_unique<ZRTSessionInfo> (this);
        mParameterManager = std::make_unique<ZRTParameterManager> (this);
        mParameterManager->buildParameters (*this);
    }

    // Tears down in reverse order of construction, inside the destructor body and so before the
    // base classes go.
    ~ParameterTestProcessor() override
    {
        mParameterManager.reset();
        mSession.reset();
    }

    ZRTParameterManager& manager() { return *mParameterManager; }
    ZRTSessionInfo& session() { return *mSession; }
    // No null check: getParameterForID answers null outside 0..10, so the index must be in range.
    ZRTParameter& parameter (int index) { return *mParameterManager->getParameterForID (index); }
    // Atomic, so one thread can set the tempo while another reads it through getLastBPM. The
    // rate's conversion cases at 60 and 120 bpm depend on it.
    void setLastBPM (float bpm) { mLastBPM.store (bpm); }

    // juce::AudioProcessor
    const juce::String getName() const override { return "ParameterTestProcessor"; }

    // ZRTProcessorInterface
    juce::AudioProcessor* getProcessor() override { return this; }
    ZRTProcessorSettings* getProcessorSettings() override { return nullptr; }
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override { return nullptr; }
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return nullptr; }
    ZRTGlobalInfoInterface* getGlobalInfo() override { return nullptr; }
    ZRTMessageManagerInterface* getMessageManagerInterface() override { return nullptr; }
    ZRTModulationManager* getModulationManager() override { return nullptr; }
    ZRTParameterManagerInterface* getParameterManagerInterface() override { return mParameterManager.get(); }
    ZRTPresetManagerInterface* getPresetManagerInterface() override { return nullptr; }
    ZRTRequestManagerInterface* getRequestManagerInterface() override { return nullptr; }
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return nullptr; }
    ZRTSessionInfo* getSessionInfo() override { return mSession.get(); }
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return nullptr; }
    ZRTGlobalFormatManager* getGlobalFormatManager() override { return nullptr; }
    ZRTLogger* getLogger() override { return nullptr; }
    ZRTLoggerStream getLogStream() override { return ZRTLoggerStream (nullptr); }
    void fadeIn() override {}
    void waitForFadeout() override {}
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return mLastBPM.load(); }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
    // Fixed answers: audio counts as already processed and background work as running.
    bool hasProcessedAudio() const override { return true; }
    bool isBackgroundWorkRunning() const override { return true; }

private:
    std::unique_ptr<ZRTSessionInfo> mSession;
    std::unique_ptr<ZRTParameterManager> mParameterManager;
    // 120 bpm until a test sets another tempo.
    std::atomic<float> mLastBPM { 120.0f };
};
} // namespace pellix::test

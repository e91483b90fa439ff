#pragma once

namespace juce
{
class AudioProcessor;
}

class ZRTProcessorSettings;
class ZRTActionableIssueManagerInterface;
class ZRTAudioGraphManagerInterface;
class ZRTGlobalInfoInterface;
class ZRTMessageManagerInterface;
class ZRTModulationManager;
class ZRTParameterManagerInterface;
class ZRTPresetManagerInterface;
class ZRTRequestManagerInterface;
class ZRTAnalyticsManagerInterface;
class ZRTSessionInfo;
class ZRTThreadPoolManagerInterface;
class ZRTGlobalFormatManager;
class ZRTLogger;
class ZRTLoggerStream;

/** The one access point to an instance's services. Every manager, node, job, request, issue and
    widget reaches the others only through these getters. The getters are plain reads and may be
    called from any thread between the end of construction and the start of destruction. */
class ZRTProcessorInterface
{
public:
    virtual ~ZRTProcessorInterface() = default;

    virtual juce::AudioProcessor* getProcessor() = 0;
    virtual ZRTProcessorSettings* getProcessorSettings() = 0;
    virtual ZRTActionableIssueManagerInterface* getActionableIssueManager() = 0;
    virtual ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() = 0;
    virtual ZRTGlobalInfoInterface* getGlobalInfo() = 0;
    virtual ZRTMessageManagerInterface* getMessageManagerInterface() = 0;
    virtual ZRTModulationManager* getModulationManager() = 0;
    virtual ZRTParameterManagerInterface* getParameterManagerInterface() = 0;
    virtual ZRTPresetManagerInterface* getPresetManagerInterface() = 0;
    virtual ZRTRequestManagerInterface* getRequestManagerInterface() = 0;
    virtual ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() = 0;
    virtual ZRTSessionInfo* getSessionInfo() = 0;
    virtual ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() = 0;
    virtual ZRTGlobalFormatManager* getGlobalFormatManager() = 0;
    virtual ZRTLogger* getLogger() = 0;
    virtual ZRTLoggerStream getLogStream() = 0;

    virtual void fadeIn() = 0;
    virtual void waitForFadeout() = 0;
    virtual float getCurrentCPUUsage() = 0;
    virtual void setCPUProfilingActive (bool shouldBeActive) = 0;
    virtual float getLastBPM() = 0;
    virtual bool didTimelineJustSkip() = 0;
    virtual void performGlobalSessionStartActions() = 0;
    virtual void setIsLimiterOn (bool shouldBeOn) = 0;
    virtual void setShouldOutputMidiFromGraph (bool shouldOutput) = 0;

    /** Whether a block has been processed since construction: before that nothing was heard, so
        a preset or state load has nothing to fade. Any thread. */
    virtual bool hasProcessedAudio() const = 0;
    /** Whether the instance's background work was started and not yet stopped: while it is not,
        nothing may be handed to a pool thread. Any thread. */
    virtual bool isBackgroundWorkRunning() const = 0;

    /** Open and close a change made of several steps (a state restore, a preset or sub-preset
        load): until the outermost one closes, a save on another thread reports the whole state
        from before it, never a mix. Message thread (or a thread holding its lock); nestable;
        the outermost opening and closing allocate. See ZRTScopedStateChange. */
    virtual void beginStateChange() {}
    virtual void endStateChange() {}
};

/** Brackets a change made of several steps for its scope (see beginStateChange). Does nothing
    without a processor interface. */
class ZRTScopedStateChange
{
public:
    explicit ZRTScopedStateChange (ZRTProcessorInterface* processorInterface) : mProcessorInterface (processorInterface)
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->beginStateChange();
    }

    ~ZRTScopedStateChange()
    {
        if (mProcessorInterface != nullptr)
            mProcessorInterface->endStateChange();
    }

    ZRTScopedStateChange (const ZRTScopedStateChange&) = delete;
    ZRTScopedStateChange& operator= (const ZRTScopedStateChange&) = delete;

private:
    ZRTProcessorInterface* mProcessorInterface;
};

/** The global info of a processor interface that may be absent (a widget built without one). */
inline ZRTGlobalInfoInterface* globalInfoOf (ZRTProcessorInterface* processorInterface)
{
    return processorInterface != nullptr ? processorInterface->getGlobalInfo() : nullptr;
}

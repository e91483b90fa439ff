/*
 * Provides the shared setup for sub-preset tests: a real PellixAudioProcessor in a temporary
 * support folder, an interface over it that counts fade-outs and fade-ins and records analytics
 * events, sub-preset actions that reach the processor only through that interface, and a listener
 * that collects load-finished messages. The interface forwards most of its calls to the processor.
 * The CPU, timeline-skip, session-start, limiter and MIDI-output members give fixed answers or do
 * nothing. The fixture's members depend on declaration order: counting refers to *processor and
 * the actions to &counting. Members are destroyed in reverse, so each dependency outlives its
 * user. The recorder listens through the processor itself.
 */
#pragma once

// A real processor seen through an interface that counts what sub-preset loads ask of it: fades
// (passed on to the processor) and analytics events (recorded instead of the processor's own
// analytics). Everything else is the processor's.

#include "RecordingAnalytics.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLoggerStream.h"
#include "core/ZRTMessageListener.h"
#include "presets/ZRTSubPresetActions.h"
#include "shell/PellixAudioProcessor.h"
#include "support/TestSupportFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace pellix::test
{
/** The files' paths below `root`, in their order. */
inline juce::StringArray relativePaths (const juce::Array<juce::File>& files, const juce::File& root)
{
    // Keeps the input order, so tests can compare a listing's order and not just its content.
    juce::StringArray paths;

    for (const auto& file : files)
        paths.add (file.getRelativePathFrom (root));

    return paths;
}

class CountingProcessorInterface final : public ZRTProcessorInterface
{
public:
    // Holds the processor by reference. In the fixture the processor is declared earlier and
    // therefore destroyed later than this interface.
    explicit CountingProcessorInterface (PellixAudioProcessor& processor) : mProcessor (processor) {}

    RecordingAnalytics analytics;
    // Counters read with load() by the tests, including after a load that runs on the message
    // thread.
    std::atomic<int> fadeOuts { 0 };
    std::atomic<int> fadeIns { 0 };

    juce::AudioProcessor* getProcessor() override { return mProcessor.getProcessor(); }
    ZRTProcessorSettings* getProcessorSettings() override { return mProcessor.getProcessorSettings(); }
    ZRTActionableIssueManagerInterface* getActionableIssueManager() override { return mProcessor.getActionableIssueManager(); }
    ZRTAudioGraphManagerInterface* getAudioGraphManagerInterface() override { return mProcessor.getAudioGraphManagerInterface(); }
    ZRTGlobalInfoInterface* getGlobalInfo() override { return mProcessor.getGlobalInfo(); }
    ZRTMessageManagerInterface* getMessageManagerInterface() override { return mProcessor.getMessageManagerInterface(); }
    ZRTModulationManager* getModulationManager() override { return mProcessor.getModulationManager(); }
    ZRTParameterManagerInterface* getParameterManagerInterface() override { return mProcessor.getParameterManagerInterface(); }
    ZRTPresetManagerInterface* getPresetManagerInterface() override { return mProcessor.getPresetManagerInterface(); }
    ZRTRequestManagerInterface* getRequestManagerInterface() override { return mProcessor.getRequestManagerInterface(); }
    // The only accessor not forwarded: analytics events go to the recorder, which the tests query
    // with count().
    ZRTAnalyticsManagerInterface* getAnalyticsManagerInterface() override { return &analytics; }
    ZRTSessionInfo* getSessionInfo() override { return mProcessor.getSessionInfo(); }
    ZRTThreadPoolManagerInterface* getThreadPoolManagerInterface() override { return mProcessor.getThreadPoolManagerInterface(); }
    ZRTGlobalFormatManager* getGlobalFormatManager() override { return mProcessor.getGlobalFormatManager(); }
    ZRTLogger* getLogger() override { return mProcessor.getLogger(); }
    ZRTLoggerStream getLogStream() override { return mProcessor.getLogStream(); }
    // Each fade is counted before it is passed on to the processor.
    void fadeIn() override
    {
        ++fadeIns;
        mProcessor.fadeIn();
    }
    void waitForFadeout() override
    {
        ++fadeOuts;
        mProcessor.waitForFadeout();
    }
    // Fixed answers, so CPU and timeline queries do not depend on the host or on timing.
    float getCurrentCPUUsage() override { return 0.0f; }
    void setCPUProfilingActive (bool) override {}
    float getLastBPM() override { return mProcessor.getLastBPM(); }
    bool didTimelineJustSkip() override { return false; }
    void performGlobalSessionStartActions() override {}
    void setIsLimiterOn (bool) override {}
    void setShouldOutputMidiFromGraph (bool) override {}
    bool hasProcessedAudio() const override { return mProcessor.hasProcessedAudio(); }
    bool isBackgroundWorkRunning() const override { return mProcessor.isBackgroundWorkRunning(); }

private:
    PellixAudioProcessor& mProcessor;
};

/** Collects the "SUB_PRESET_LOAD_FINISHED" messages of one processor. */
class LoadFinishedRecorder final : public ZRTMessageListener
{
public:
    // Subscribes when constructed, so only messages posted after the fixture is built are
    // recorded.
    explicit LoadFinishedRecorder (ZRTProcessorInterface* processorInterface) : ZRTMessageListener (processorInterface)
    {
        listenToMessage (ZRTSubPresetActions::LoadFinishedMessage);
    }

    // The first value of each message is stored as text. The tests compare it to the group name.
    void messageReceived (const ZRTMessage* message) override { groups.add (message->value1.toString()); }

    juce::StringArray groups;
};

/** One fresh support folder, a real processor, the counting interface and the actions under
    test, all for one test. */
class SubPresetFixture : public ::testing::Test
{
public:
    static constexpr int nodeID = 3;
    // The group name, which is also the tree type of a standard sub-preset ("ZRTPellixNode").
    static constexpr const char* group = "ZRTPellixNode";

    TemporarySupportFolder supportFolder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    CountingProcessorInterface counting { *processor };
    ZRTSubPresetActions actions { &counting };
    LoadFinishedRecorder finished { processor.get() };

    // Dereferences the node pointer for nodeID, so it relies on the processor's graph having node
    // 3.
    ZRTProcessorNodeBase& node() { return *processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeID); }
    // A ValueTree handle that shares the node's state, so property changes made through it reach
    // the node's tree.
    juce::ValueTree nodeState() { return node().mNodeState; }

    juce::File groupFolder() const
    {
        // Mirrors the layout <support root>/Pellix/SubPresets/<group>, which the tests reproduce
        // by hand rather than ask for.
        return supportFolder.getRoot().getChildFile ("Pellix").getChildFile ("SubPresets").getChildFile (group);
    }

    /** Writes `text` as a file below the group folder (folders made as needed). */
    juce::File writeText (const juce::String& relativePath, const juce::String& text) const
    {
        auto file = groupFolder().getChildFile (relativePath);
        // Makes the parent folder first so that nested paths such as "Factory 2/Deep/Abyss.xml"
        // can be written.
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
        return file;
    }

    void load (juce::File file, bool fade = true)
    {
        // Fades by default. The result is observed through the counters, the recorder and the node
        // state, since nothing is returned.
        actions.loadSubPreset (file, actions.getStandardSubPresetLoadFunction (nodeID), group, fade);
    }
};
} // namespace pellix::test

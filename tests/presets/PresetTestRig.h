#pragma once

// Fixtures of the preset tests: a real processor in a temporary support folder, preset trees
// and files made from its state, and a rig that applies presets through a separate
// ZRTPresetActions whose every fade, message and analytics call is recorded in order.

#include "RecordingAnalytics.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTFolderManager.h"
#include "core/ZRTLogger.h"
#include "core/ZRTMessageListener.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "presets/ZRTCurrentPresetInfo.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueBase.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ZRTProcessorSettings.h"
#include "shell/ZRTProcessorStateChunk.h"
#include "support/CoreServicesHarness.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include <memory>
#include <vector>

namespace pellix::test::presets
{
/** The instance's state as a host would save it. */
inline juce::MemoryBlock stateOf (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** Hands a saved state back to an instance, as a host does when a session is reopened. */
inline void restore (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

inline ZRTProcessorNodeBase& effectNodeOf (ZRTProcessorInterface& processor)
{
    return *processor.getAudioGraphManagerInterface()->getNodeProcessor (3);
}

inline ZRTParameter& parameterOf (ZRTProcessorInterface& processor, int index)
{
    return *processor.getParameterManagerInterface()->getParameterForID (index);
}

inline ZRTCurrentPresetInfo& currentPresetOf (ZRTProcessorInterface& processor)
{
    return *processor.getPresetManagerInterface()->getCurrentPresetInfo();
}

/** The state of `processor` as a preset tree: the state's "Meta" and "App_State" only. */
inline juce::ValueTree makePresetFrom (ZRTProcessorInterface& processor)
{
    auto tree = juce::ValueTree::fromXml (*ZRTProcessorStateChunk::createStateXml (processor));
    tree.removeChild (tree.getChildWithName ("SessionInfo"), nullptr);
    tree.removeChild (tree.getChildWithName ("session_preset_meta"), nullptr);
    return tree;
}

/** A section child of a preset tree's "App_State". */
inline juce::ValueTree sectionOf (const juce::ValueTree& preset, const char* section)
{
    return preset.getChildWithName ("App_State").getChildWithName (section);
}

/** The issue texts queued so far: message, sub-message and prompt joined by " | ". */
inline juce::StringArray issueTexts (ZRTProcessorInterface& processor)
{
    juce::StringArray texts;

    for (auto& issue : processor.getActionableIssueManager()->getAllIssues())
        texts.add (issue->getMessageToUser() + " | " + issue->getSubMessageToUser() + " | " + issue->getPromptToUser());

    return texts;
}

inline juce::String readLog()
{
    return ZRTLogger::getLogFile().loadFileAsString();
}

/** Writes `xmlText` as a preset file of `pack` below "Presets". */
inline juce::File writePresetFile (const juce::String& pack, const juce::String& fileName, const juce::String& xmlText)
{
    auto file = ZRTFolderManager::getPresetsFolder().getChildFile (pack).getChildFile (fileName);
    file.getParentDirectory().createDirectory();
    file.replaceWithText (xmlText);
    return file;
}

/** A processor of its own support folder: the preset objects read that folder when built. */
struct ProcessorInFolder
{
    TemporarySupportFolder folder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
};

/** A real processor whose managers are handed, through a harness, to a ZRTPresetActions of the
    test's own. Everything a load does is written to `events` in the order it happens:
    "fadeOut", "fadeIn", the bus messages (with their first value), "node" for the first node
    property change, "parameter" for the first parameter change, "settings" for the first
    processing-settings change and "analytics" for a session event. */
class PresetRig : private juce::ValueTree::Listener,
                  private ZRTParameter::Listener
{
public:
    class Harness final : public CoreServicesHarness
    {
    public:
        explicit Harness (PresetRig& rig) : mRig (rig) {}
        void waitForFadeout() override { CoreServicesHarness::waitForFadeout(); mRig.note ("fadeOut"); }
        void fadeIn() override { CoreServicesHarness::fadeIn(); mRig.note ("fadeIn"); }

    private:
        PresetRig& mRig;
    };

    PresetRig()
    {
        // Prepared and heard once, so that loads fade as they do while a host plays.
        processor->setRateAndBufferSizeDetails (48000.0, 512);
        processor->prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> block (2, 512);
        juce::MidiBuffer midi;
        block.clear();
        processor->processBlock (block, midi);
        harness.setProcessor (processor.get());
        harness.setProcessorSettings (processor->getProcessorSettings());
        harness.setActionableIssueManager (processor->getActionableIssueManager());
        harness.setAudioGraphManager (processor->getAudioGraphManagerInterface());
        harness.setModulationManager (processor->getModulationManager());
        harness.setParameterManager (processor->getParameterManagerInterface());
        harness.setPresetManager (processor->getPresetManagerInterface());
        harness.setSessionInfo (processor->getSessionInfo());
        harness.setAnalyticsManager (&analytics);
        analytics.onSessionEvent = [this] (ZRTEventType) { note ("analytics"); };

        listener.mCallback = [this] (const ZRTMessage* message)
        {
            note (message->name + (message->value1.isVoid() ? juce::String() : "(" + message->value1.toString() + ")"));
            versionsSeen.add (message->name + ":" + record().version);
        };

        for (auto* name : { "PRESET_LOAD_STARTED", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS", "PRESET_LOAD_FINISHED" })
            listener.listenToMessage (name);

        effectNode().mNodeState.addListener (this);
        processor->getProcessorSettings()->getSettingsTree().addListener (this);

        for (int index = 0; index < ZRTParameters::NumParameters; ++index)
            parameter (index).addListener (static_cast<ZRTParameter::Listener*> (this));
    }

    ~PresetRig() override
    {
        for (int index = 0; index < ZRTParameters::NumParameters; ++index)
            parameter (index).removeListener (static_cast<ZRTParameter::Listener*> (this));

        processor->getProcessorSettings()->getSettingsTree().removeListener (this);
        effectNode().mNodeState.removeListener (this);
    }

    ZRTProcessorNodeBase& effectNode() { return effectNodeOf (*processor); }
    ZRTParameter& parameter (int index) { return parameterOf (*processor, index); }
    ZRTCurrentPresetInfo& record() { return currentPresetOf (*processor); }
    juce::ValueTree& settingsTree() { return processor->getProcessorSettings()->getSettingsTree(); }

    void note (const juce::String& event)
    {
        if ((event == "node" || event == "parameter" || event == "settings") && events.contains (event))
            return;

        events.add (event);
    }

    TemporarySupportFolder folder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    Harness harness { *this };
    RecordingAnalytics analytics;
    ZRTPresetActions actions { &harness };
    ZRTMessageListener listener { &harness };
    juce::StringArray events;
    /** "message:record version" for every message, in order. */
    juce::StringArray versionsSeen;

private:
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&) override
    {
        note (tree == settingsTree() ? "settings" : "node");
    }

    void parameterChanged (const juce::String&) override { note ("parameter"); }
    void parameterMappingChanged (const juce::String&) override {}
    void modulatorConnectionChanged (const juce::String&, int) override {}
    void lockStateChanged (const juce::String&) override {}
};

/** Everything a load may change, as text: the running state, the session and the record. */
inline juce::String snapshotOf (PresetRig& rig)
{
    auto& record = rig.record();
    return makePresetFrom (*rig.processor).toXmlString() + rig.processor->getSessionInfo()->getTree().toXmlString() + record.path
           + "|" + record.name + "|" + record.uid + "|" + record.pack + "|" + record.version;
}
} // namespace pellix::test::presets

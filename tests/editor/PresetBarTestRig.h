#pragma once

// A real processor in a support folder of its own, seen through the counting interface (fades and
// analytics), with the desktop launcher recording instead of opening anything, and helpers that
// write real sub-preset files into the product's group folder.

#include "presets/SubPresetTestFixture.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTVersion.h"
#include "platform/ZRTPlatformLauncher.h"
#include "presets/ZRTPresetManagerInterface.h"
#include "services/ZRTActionableIssueManagerInterface.h"
#include "services/ZRTIssueBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace pellix::test
{
/** Records the messages of the given names (name and first value), in order. */
class BusRecorder final : public ZRTMessageListener
{
public:
    BusRecorder (ZRTProcessorInterface* processorInterface, const juce::StringArray& names)
        : ZRTMessageListener (processorInterface)
    {
        for (const auto& name : names)
            listenToMessage (name);
    }

    void messageReceived (const ZRTMessage* message) override
    {
        names.add (message->name);
        firstValues.add (message->value1);
    }

    int count (const juce::String& name) const
    {
        int found = 0;
        for (const auto& each : names)
            found += each == name ? 1 : 0;
        return found;
    }

    void clear()
    {
        names.clear();
        firstValues.clear();
    }

    juce::StringArray names;
    juce::Array<juce::var> firstValues;
};

class PresetBarRig
{
public:
    static constexpr int nodeID = 3;
    static inline const juce::String group { "Pellix" };

    TemporarySupportFolder supportFolder;
    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    CountingProcessorInterface counting { *processor };
    ZRTPlatformLauncher::Recorder launcher;

    ZRTProcessorNodeBase& node() { return *processor->getAudioGraphManagerInterface()->getNodeProcessor (nodeID); }
    juce::ValueTree nodeState() { return node().mNodeState; }
    juce::String nodeName() { return nodeState().getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName).toString(); }
    void setNodeName (const juce::String& name) { nodeState().setProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, name, nullptr); }
    int voiceCountOption() { return static_cast<int> (nodeState().getProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier)); }
    void setVoiceCountOption (int option) { nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, option, nullptr); }

    ZRTSubPresetActions& actions() { return *processor->getPresetManagerInterface()->getSubPresetActions(); }

    juce::File subPresetsRoot() const { return supportFolder.getRoot().getChildFile ("Pellix").getChildFile ("SubPresets"); }
    juce::File groupFolder() const { return subPresetsRoot().getChildFile (group); }
    juce::File userFolder() const { return groupFolder().getChildFile ("User"); }

    /** A real sub-preset of the node below the group folder, named after the file and holding
        `voiceCountOption`; the node itself is left as it was. */
    juce::File writeSubPreset (const juce::String& relativePath, int voiceCountOption = 2)
    {
        const auto file = groupFolder().getChildFile (relativePath);
        const auto previousName = nodeState().getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName);
        const auto previousOption = nodeState().getProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier);

        setVoiceCountOption (voiceCountOption);
        const auto tree = actions().getStandardSubPreset (nodeID, file.getFileNameWithoutExtension());
        EXPECT_TRUE (ZRTSubPresetActions::writeSubPresetFile (tree, file)) << file.getFullPathName();

        nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, previousOption, nullptr);
        if (previousName.isVoid())
            nodeState().removeProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, nullptr);
        else
            nodeState().setProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName, previousName, nullptr);

        return file;
    }

    /** Writes a real sub-preset and then stores `storedNameXml` in it as its "SubPresetName",
        written as the file's own XML text (so character references like "&#10;" reach the reader
        as they are). */
    juce::File writeSubPresetStoring (const juce::String& relativePath, int voiceCountOption, const juce::String& storedNameXml)
    {
        const auto file = writeSubPreset (relativePath, voiceCountOption);
        const auto written = file.loadFileAsString();
        const auto attribute = "SubPresetName=\"" + file.getFileNameWithoutExtension() + "\"";
        EXPECT_TRUE (written.contains (attribute)) << written;
        EXPECT_TRUE (file.replaceWithText (written.replace (attribute, "SubPresetName=\"" + storedNameXml + "\"")));
        return file;
    }

    juce::File writeText (const juce::String& relativePath, const juce::String& text)
    {
        const auto file = groupFolder().getChildFile (relativePath);
        file.getParentDirectory().createDirectory();
        EXPECT_TRUE (file.replaceWithText (text));
        return file;
    }

    std::vector<std::shared_ptr<ZRTIssues::IssueBase>> issues()
    {
        return processor->getActionableIssueManager()->getAllIssues();
    }

    /** Empties the queue (equal issues are queued once, so a table of cases starts each case
        empty). */
    void clearIssues()
    {
        for (const auto& issue : issues())
            processor->getActionableIssueManager()->popActionableIssue (issue);
    }

    /** "message | sub-message | prompt" of every queued issue, in order. */
    juce::StringArray issueTexts()
    {
        juce::StringArray texts;
        for (const auto& issue : issues())
            texts.add (issue->getMessageToUser() + " | " + issue->getSubMessageToUser() + " | " + issue->getPromptToUser());
        return texts;
    }

    /** The launcher requests of one kind: their last argument (the path or address). */
    juce::StringArray launched (ZRTPlatformLauncher::Kind kind) const
    {
        juce::StringArray targets;
        for (const auto& request : launcher.getRequests())
            if (request.kind == kind)
                targets.add (request.arguments[request.arguments.size() - 1]);
        return targets;
    }
};
} // namespace pellix::test

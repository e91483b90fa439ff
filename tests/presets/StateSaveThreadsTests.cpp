// Saves on a host thread of its own (autosave, undo snapshots) while the message thread changes
// the state (sub-preset loads, a lock, the voice count, the rate's mode, restores) and audio runs: every saved block is exactly one state the instance passed through,
// with the parameters that belong to its session, node properties and preset record.

#include "PresetTestRig.h"

#include "presets/ZRTSubPresetActions.h"
#include "shell/ProcessorTestHost.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>

using namespace pellix::test;
using namespace pellix::test::presets;
using namespace ZRTParameters;

namespace
{
constexpr int nodeID = 3;
const juce::String group { "Pellix" };

ZRTSubPresetActions& subPresetActionsOf (ZRTProcessorInterface& processor)
{
    return *processor.getPresetManagerInterface()->getSubPresetActions();
}

/** Moves the node's parameters and voice count by `shift`: states made with different shifts
    differ in every one of them. */
void moveNode (PellixAudioProcessor& processor, float shift)
{
    for (int index = 0; index < NumParameters; ++index)
        parameterOf (processor, index).setValueNotifyingHost (std::fmod (shift + 0.17f * static_cast<float> (index), 1.0f));

    effectNodeOf (processor).mNodeState.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 1 + static_cast<int> (shift * 4.0f),
                                                     nullptr);
}

/** A sub-preset file of the node as `moveNode (shift)` leaves it, below the group folder. */
juce::File writeSubPreset (const juce::String& name, float shift)
{
    PellixAudioProcessor source;
    moveNode (source, shift);
    const auto file = ZRTFolderManager::getSubPresetsFolder (group).getChildFile ("User").getChildFile (name + ".xml");
    EXPECT_TRUE (ZRTSubPresetActions::writeSubPresetFile (subPresetActionsOf (source).getStandardSubPreset (nodeID, name), file));
    return file;
}

/** A whole state with its own parameters, locks, voice count, sub-preset record and preset
    record, as a host saved it. */
juce::MemoryBlock makeHostState (const juce::File& subPreset, float shift, const juce::String& presetName)
{
    PellixAudioProcessor source;
    juce::String error;
    auto& actions = subPresetActionsOf (source);
    EXPECT_EQ (actions.tryLoadSubPreset (subPreset, actions.getStandardSubPresetLoadFunction (nodeID), group, false, error),
               ZRTSubPresetActions::LoadOutcome::loaded);
    moveNode (source, shift);
    source.getSessionInfo()->setParameterLocked (StringID[Feedback], true);
    source.getSessionInfo()->setPropertyLocked (nodeID, ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, shift > 0.5f);
    auto& record = currentPresetOf (source);
    record.name = presetName;
    record.uid = presetName + "-uid";
    return stateOf (source);
}

/** A saved block as text, or a note that it does not decode. The new-session flag is left out:
    the usage funnel clears it on its own once audio has run. */
std::string canonicalOf (const std::string& bytes)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (bytes.data(), static_cast<int> (bytes.size()));

    if (xml == nullptr)
        return "a block that does not decode (" + std::to_string (bytes.size()) + " bytes)";

    if (auto* session = xml->getChildByName ("SessionInfo"))
        session->removeAttribute ("IS_NEW_SESSION");

    return xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()).toStdString();
}

std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace

TEST (StateSaveThreads, EverySaveOnTheHostsThreadIsOneWholeStateWhileTheMessageThreadChangesIt)
{
    ProcessorInFolder instance;
    auto& processor = *instance.processor;
    processor.setRateAndBufferSizeDetails (48000.0, 256);
    processor.prepareToPlay (48000.0, 256);

    const juce::File subPresets[] = { writeSubPreset ("Wide", 0.2f), writeSubPreset ("Narrow", 0.7f) };
    const juce::MemoryBlock hostStates[] = { makeHostState (subPresets[1], 0.35f, "First"), makeHostState (subPresets[0], 0.85f, "Second") };

    std::atomic<bool> running { true };

    // Audio runs throughout, at about the pace of real time, so that every load and restore
    // really waits for its fade-out.
    std::thread audio ([&]
    {
        const auto input = makeSine (2, 256, 220.0, 48000.0, 0.5f);
        while (running.load())
        {
            auto block = input;
            processLikeAWrapper (processor, block);
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        }
    });

    std::set<std::string> saved;
    std::atomic<int> saves { 0 };

    std::thread host ([&]
    {
        while (running.load())
        {
            juce::MemoryBlock block;
            processor.getStateInformation (block);
            saved.insert (bytesOf (block));
            ++saves;
        }
    });

    // Each state the instance passes through, taken on the message thread between the steps.
    std::set<std::string> passedThrough;
    const auto notePassedThrough = [&]
    {
        passedThrough.insert (canonicalOf (bytesOf (stateOf (processor))));
        pumpMessagesFor (2);
        passedThrough.insert (canonicalOf (bytesOf (stateOf (processor))));
    };

    notePassedThrough();
    auto& actions = subPresetActionsOf (processor);

    for (int step = 0; step < 60; ++step)
    {
        switch (step % 5)
        {
            case 0:
            {
                juce::String error;
                EXPECT_EQ (actions.tryLoadSubPreset (subPresets[(step / 5) % 2], actions.getStandardSubPresetLoadFunction (nodeID), group, true, error),
                           ZRTSubPresetActions::LoadOutcome::loaded);
                break;
            }
            case 1:
                processor.getSessionInfo()->setParameterLocked (StringID[Width], (step / 5) % 2 == 0);
                break;
            case 2:
                effectNodeOf (processor).mNodeState.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 1 + step % 5, nullptr);
                break;
            case 3:
                // The rate's mode: the node property switches and the rate parameter follows it.
                effectNodeOf (processor).mNodeState.setProperty (ZRTPellixNodeInfo::ModRateCurrentMappingPropertyIdentifier, (step / 5) % 2,
                                                                 nullptr);
                break;
            default:
                restore (processor, hostStates[(step / 5) % 2]);
                break;
        }

        notePassedThrough();
    }

    running = false;
    host.join();
    audio.join();

    EXPECT_GT (saves.load(), 0);

    int mixed = 0;
    for (const auto& bytes : saved)
    {
        const auto canonical = canonicalOf (bytes);

        if (passedThrough.count (canonical) == 0 && ++mixed <= 2)
            ADD_FAILURE() << "a saved block that is none of the " << passedThrough.size() << " states the instance passed through:\n"
                          << canonical;
    }

    EXPECT_EQ (mixed, 0) << "of " << saved.size() << " different blocks in " << saves.load() << " saves";
}

// A host sets a value and saves at once, on its own thread; its wrapper echoes the value on the
// message thread meanwhile. The save must carry the value, not the state published before it,
// whatever else the message thread changed and has not published yet: on a busy machine that
// publication may come long after.
TEST (StateSaveThreads, AParameterSetJustBeforeASaveOnTheHostsThreadIsInTheBlock)
{
    ProcessorInFolder instance;
    auto& processor = *instance.processor;
    pumpMessagesFor (20);

    struct Case
    {
        const char* unpublishedChange;
        std::function<void (int)> make;
    };

    const Case cases[] = {
        { "none", [] (int) {} },
        { "a session field", [&] (int round) { processor.getSessionInfo()->getTree().setProperty ("BROWSER_SORT_TYPE", round, nullptr); } },
        { "a lock", [&] (int round) { processor.getSessionInfo()->setParameterLocked (StringID[Width], round % 2 == 0); } },
        { "the voice count",
          [&] (int round)
          { effectNodeOf (processor).mNodeState.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 1 + round % 4, nullptr); } },
        { "a processing setting",
          [&] (int round) { processor.getProcessorSettings()->getSettingsTree().setProperty ("InternalBlockSize", round % 4, nullptr); } },
    };

    const float values[] = { 0.11f, 0.62f, 0.93f };

    for (const auto& change : cases)
    {
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE (std::string ("unpublished change: ") + change.unpublishedChange + ", value " + std::to_string (values[round]));
            // On the message thread, and no message-loop pass before the save.
            change.make (round);
            parameterOf (processor, Feedback).setValueNotifyingHost (values[round]);

            juce::MemoryBlock block;
            std::thread host ([&] { processor.getStateInformation (block); });
            host.join();

            const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
            ASSERT_NE (xml, nullptr);
            const auto* parameters = xml->getChildByName ("App_State")->getChildByName ("Parameters");
            ASSERT_NE (parameters, nullptr);
            const auto* feedback = parameters->getChildElement (Feedback);
            ASSERT_NE (feedback, nullptr);
            EXPECT_NEAR (feedback->getDoubleAttribute ("unmapped_value"), values[round], 1.0e-4) << feedback->getTagName();
        }
    }
}

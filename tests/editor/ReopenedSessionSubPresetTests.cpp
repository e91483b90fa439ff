// A session closed and opened again: one instance loads a sub-preset file whose stored name is not
// its file name and saves its state; another instance restores that state. The random button and
// the preset bar's arrows then go by that file, as the first instance's would; a state saved
// without the record goes by the name as before, and the record follows a moved support folder.

#include "PresetBarTestRig.h"

#include "editor/ZRTEffectPanelPresetBar.h"
#include "editor/ZRTTopBarRandomPresetButton.h"
#include "parameters/ZRTSessionInfo.h"

#include <set>

namespace pellix::test
{
namespace
{
struct ReopenRig : PresetBarRig
{
    ZRTTopBarRandomPresetButton button { &counting };
    std::unique_ptr<ZRTEffectPanelPresetBar> bar;

    ReopenRig()
    {
        button.setSubPresetMode (nodeID, group);
        // Listing order: Factory/Air, Factory/Blue, Factory/Other Name, User/Named.
        writeSubPreset ("Factory/Air.xml", 0);
        writeSubPreset ("Factory/Blue.xml", 1);
        writeSubPreset ("Factory/Other Name.xml", 2); // named as the loaded file is shown
        named = writeSubPresetStoring ("User/Named.xml", 3, "Other Name");
    }

    /** The state of an instance of its own that loaded "User/Named.xml" and was closed again. */
    juce::MemoryBlock stateOfASessionThatLoadedNamed()
    {
        auto first = std::make_unique<PellixAudioProcessor>();
        auto& actions = *first->getPresetManagerInterface()->getSubPresetActions();
        juce::String error;
        EXPECT_EQ (actions.tryLoadSubPreset (named, actions.getStandardSubPresetLoadFunction (nodeID), group, false, error),
                   ZRTSubPresetActions::LoadOutcome::loaded)
            << error;

        juce::MemoryBlock state;
        first->getStateInformation (state);
        return state;
    }

    void restore (const juce::MemoryBlock& state)
    {
        processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    }

    /** The preset bar as the editor opened after the restore builds it. */
    ZRTEffectPanelPresetBar& openBar()
    {
        bar = std::make_unique<ZRTEffectPanelPresetBar> (
            &counting, ZRTEffectPanelPresetBar::PanelInfo { [] { return nodeID; }, [] { return group; } },
            ZRTFXGlobalOptionsConfig {});
        return *bar;
    }

    /** The file names the random button picks over many seeds, each press from `state` anew. */
    std::set<juce::String> diceFrom (const juce::MemoryBlock& state)
    {
        std::set<juce::String> picked;

        for (juce::int64 step = 1; step <= 30; ++step)
        {
            SCOPED_TRACE (step);
            restore (state);
            EXPECT_EQ (nodeName(), "Other Name");
            button.setRandomSeed (step * 0x9E3779B97F4A7LL);
            picked.insert (button.loadRandomSubPreset().getFileName());
        }

        return picked;
    }

    /** The voice count options of the files the arrows load first, stepping from `state`:
        next, then previous. */
    std::pair<int, int> neighboursFrom (const juce::MemoryBlock& state)
    {
        restore (state);
        openBar().getNextButton().onClick();
        const auto next = voiceCountOption();

        restore (state);
        openBar().getPreviousButton().onClick();
        return { next, voiceCountOption() };
    }

    juce::File named;
};

/** `state` as today's main saved it: without the record of loaded sub-presets. */
juce::MemoryBlock withoutTheRecord (const juce::MemoryBlock& state)
{
    auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    auto* session = xml->getChildByName ("SessionInfo");
    EXPECT_NE (session->getChildByName ("LOADED_SUB_PRESETS"), nullptr) << xml->toString();
    session->deleteAllChildElementsWithTagName ("LOADED_SUB_PRESETS");

    juce::MemoryBlock old;
    juce::AudioProcessor::copyXmlToBinary (*xml, old);
    return old;
}
} // namespace

TEST (ReopenedSessionSubPreset, TheRandomButtonNeverReloadsTheFileTheSavedSessionHadLoaded)
{
    ReopenRig rig;
    const auto state = rig.stateOfASessionThatLoadedNamed();

    rig.restore (state);
    EXPECT_EQ (rig.actions().getLastLoadedSubPreset (PresetBarRig::group).file, rig.named);
    EXPECT_EQ (rig.actions().getLastLoadedSubPreset (PresetBarRig::group).storedName, "Other Name");

    EXPECT_EQ (rig.diceFrom (state), (std::set<juce::String> { "Air.xml", "Blue.xml", "Other Name.xml" }));

    // A whole preset (or a save) names the node anew: the restored file no longer counts, and
    // the name is all there is to go by, as before.
    std::set<juce::String> picked;

    for (juce::int64 step = 1; step <= 30; ++step)
    {
        rig.restore (state);
        rig.setNodeName ("Blue");
        rig.button.setRandomSeed (step * 0x9E3779B97F4A7LL);
        picked.insert (rig.button.loadRandomSubPreset().getFileName());
    }

    EXPECT_EQ (picked, (std::set<juce::String> { "Air.xml", "Other Name.xml", "Named.xml" }));
}

TEST (ReopenedSessionSubPreset, TheArrowsStepFromTheFileTheSavedSessionHadLoaded)
{
    ReopenRig rig;
    const auto state = rig.stateOfASessionThatLoadedNamed();

    // From User/Named (the last file): next wraps to Factory/Air, previous is Factory/Other Name.
    EXPECT_EQ (rig.neighboursFrom (state), std::make_pair (0, 2));
    EXPECT_TRUE (rig.issueTexts().isEmpty()) << rig.issueTexts().joinIntoString ("\n");
}

TEST (ReopenedSessionSubPreset, AStateSavedWithoutTheRecordGoesByTheNameAsBefore)
{
    ReopenRig rig;
    const auto state = rig.stateOfASessionThatLoadedNamed();
    const auto old = withoutTheRecord (state);

    rig.restore (old);
    EXPECT_EQ (rig.actions().getLastLoadedSubPreset (PresetBarRig::group).file, juce::File());
    EXPECT_FALSE (rig.processor->getSessionInfo()->getTree().getChildWithName ("LOADED_SUB_PRESETS").isValid());

    // The name "Other Name" stands for the file of that name. Each restore replaces what the
    // instance knew of earlier loads (the arrows' own load among them) with what the state says.
    EXPECT_EQ (rig.diceFrom (old), (std::set<juce::String> { "Air.xml", "Blue.xml", "Named.xml" }));
    EXPECT_EQ (rig.neighboursFrom (old), std::make_pair (3, 1));

    // Everything else comes back as from the state with the record.
    const auto savedAfter = [&rig] (const juce::MemoryBlock& block)
    {
        rig.restore (block);
        juce::MemoryBlock saved;
        rig.processor->getStateInformation (saved);
        return saved;
    };

    EXPECT_EQ (savedAfter (old), withoutTheRecord (savedAfter (state)));
}

TEST (ReopenedSessionSubPreset, TheRecordFollowsAMovedSupportFolder)
{
    ReopenRig rig;
    const auto state = rig.stateOfASessionThatLoadedNamed();

    {
        // The session keeps the file below its group folder only, never where that lies.
        auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        const auto* record = xml->getChildByName ("SessionInfo")->getChildByName ("LOADED_SUB_PRESETS");
        ASSERT_NE (record, nullptr) << xml->toString();
        const auto* entry = record->getChildElement (0);
        ASSERT_NE (entry, nullptr);
        EXPECT_EQ (entry->getStringAttribute ("PATH"), "User/Named.xml");
        EXPECT_FALSE (xml->toString().contains (rig.supportFolder.getRoot().getFullPathName())) << xml->toString();
    }

    TemporarySupportFolder moved;
    ASSERT_TRUE (rig.subPresetsRoot().copyDirectoryTo (moved.getRoot().getChildFile ("Pellix").getChildFile ("SubPresets")));
    PellixAudioProcessor elsewhere;
    elsewhere.setStateInformation (state.getData(), static_cast<int> (state.getSize()));

    const auto loaded = elsewhere.getPresetManagerInterface()->getSubPresetActions()->getLastLoadedSubPreset (PresetBarRig::group);
    EXPECT_EQ (loaded.file, moved.getRoot().getChildFile ("Pellix/SubPresets/Pellix/User/Named.xml"));
    EXPECT_EQ (loaded.storedName, "Other Name");
}
} // namespace pellix::test

// The session's record of the file each sub-preset group was loaded from: written by a load, kept
// by the session alone (sub-preset files stay as they were), and taken back from a restored state
// only where it names an existing file below its group's folder.

#include "PresetTestRig.h"

#include "presets/ZRTSubPresetActions.h"
#include "support/HostileFiles.h"

#include <gtest/gtest.h>

using namespace pellix::test;
using namespace pellix::test::presets;

namespace
{
// The node and sub-preset group that every test here loads into. The group folder lies below the
// ProcessorInFolder root, at {ROOT}/Pellix/SubPresets/Pellix, as the absolute-path case below
// spells out.
constexpr int nodeID = 3;
const juce::String group { "Pellix" };

// Returns the actions owned by the processor's own preset manager, so loads through them update
// that processor's session record.
ZRTSubPresetActions& subPresetActionsOf (ZRTProcessorInterface& processor)
{
    return *processor.getPresetManagerInterface()->getSubPresetActions();
}

/** A real sub-preset of the processor's node, storing `storedName`, below the group folder. */
juce::File writeSubPreset (ZRTProcessorInterface& processor, const juce::String& relativePath, const juce::String& storedName)
{
    // The stored name becomes SubPresetName in the written tree whatever the file is called, so
    // "User/Named.xml" can store "Other Name" and a test can tell the two apart.
    const auto file = ZRTFolderManager::getSubPresetsFolder (group).getChildFile (relativePath);
    EXPECT_TRUE (ZRTSubPresetActions::writeSubPresetFile (subPresetActionsOf (processor).getStandardSubPreset (nodeID, storedName), file));
    return file;
}

// Loads through tryLoadSubPreset with fading off and returns its outcome. The error text is
// dropped, because the tests check the outcome only.
ZRTSubPresetActions::LoadOutcome load (ZRTProcessorInterface& processor, const juce::File& file)
{
    auto& actions = subPresetActionsOf (processor);
    juce::String error;
    return actions.tryLoadSubPreset (file, actions.getStandardSubPresetLoadFunction (nodeID), group, false, error);
}
} // namespace

TEST (SubPresetSessionRecord, ALoadIsRecordedInTheSessionOnlyAndNeverInTheSubPresetFiles)
{
    ProcessorInFolder instance;
    auto& processor = *instance.processor;
    // The file name and the stored name differ on purpose, so the record can be checked to hold
    // both separately.
    const auto named = writeSubPreset (processor, "User/Named.xml", "Other Name");

    ASSERT_EQ (load (processor, named), ZRTSubPresetActions::LoadOutcome::loaded);
    // afterLoad is the node's tree after a real load, which is recorded in the session.
    // withoutLoad below is the same node state reached by applySubPreset on a second processor.
    const auto afterLoad = subPresetActionsOf (processor).getStandardSubPreset (nodeID, "Saved");

    // The same node state reached without a load: a sub-preset written from either is the same,
    // byte for byte.
    PellixAudioProcessor other;
    juce::String error;
    subPresetActionsOf (other).applySubPreset (nodeID, ZRTSubPresetActions::readSubPresetFile (named, error));
    const auto withoutLoad = subPresetActionsOf (other).getStandardSubPreset (nodeID, "Saved");
    // Applying a tree directly records nothing, so the other processor's session has no entries.
    EXPECT_EQ (other.getSessionInfo()->getNumLoadedSubPresets(), 0);

    TemporaryFolder out;
    ASSERT_TRUE (ZRTSubPresetActions::writeSubPresetFile (afterLoad, out.file ("after load.xml")));
    ASSERT_TRUE (ZRTSubPresetActions::writeSubPresetFile (withoutLoad, out.file ("without load.xml")));
    // Byte-equal files show that the load's record never reaches the node tree from which
    // sub-preset files are written.
    EXPECT_EQ (out.file ("after load.xml").loadFileAsString(), out.file ("without load.xml").loadFileAsString());
    EXPECT_FALSE (out.file ("after load.xml").loadFileAsString().contains ("LOADED_SUB_PRESET"));

    // In the state, the record stands in the session and nowhere else.
    const auto state = stateOf (processor);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
    ASSERT_NE (xml, nullptr);
    // The record is SessionInfo/LOADED_SUB_PRESETS with one child per group, holding the group,
    // the path relative to the group folder and the stored name as attributes.
    const auto* record = xml->getChildByName ("SessionInfo")->getChildByName ("LOADED_SUB_PRESETS");
    ASSERT_NE (record, nullptr);
    ASSERT_EQ (record->getNumChildElements(), 1);
    EXPECT_EQ (record->getChildElement (0)->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<LOADED_SUB_PRESET GROUP=\"Pellix\" PATH=\"User/Named.xml\" STORED_NAME=\"Other Name\"/>");
    // Neither the app state nor a preset made from the processor holds the record; it lives in the
    // session only.
    EXPECT_FALSE (xml->getChildByName ("App_State")->toString().contains ("LOADED_SUB_PRESET"));
    EXPECT_FALSE (makePresetFrom (processor).toXmlString().contains ("LOADED_SUB_PRESET"));

    // A second load of the group replaces its entry; a file from outside the group folder has no
    // place in the record, so the entry goes.
    const auto blue = writeSubPreset (processor, "Factory/Blue.xml", "Blue");
    ASSERT_EQ (load (processor, blue), ZRTSubPresetActions::LoadOutcome::loaded);
    ASSERT_EQ (processor.getSessionInfo()->getNumLoadedSubPresets(), 1);
    // The count stays 1 and the path changes to Factory/Blue.xml, so a second load of the same
    // group replaces its entry rather than adding one.
    EXPECT_EQ (processor.getSessionInfo()->getLoadedSubPresets (8)[0].path.toString(), "Factory/Blue.xml");

    ASSERT_TRUE (named.copyFileTo (out.file ("Elsewhere.xml")));
    // The copy outside the group folder still loads and becomes the last loaded file in memory,
    // but its session entry is removed, leaving a count of 0.
    ASSERT_EQ (load (processor, out.file ("Elsewhere.xml")), ZRTSubPresetActions::LoadOutcome::loaded);
    EXPECT_EQ (processor.getSessionInfo()->getNumLoadedSubPresets(), 0);
    EXPECT_EQ (subPresetActionsOf (processor).getLastLoadedSubPreset (group).file, out.file ("Elsewhere.xml"));
}

TEST (SubPresetSessionRecord, ARestoredEntryCountsOnlyForAnExistingFileBelowItsGroupFolder)
{
    struct Case
    {
        const char* label;
        juce::String entries; // the children of "LOADED_SUB_PRESETS"
        bool known;           // whether "User/Named.xml" is the group's last loaded file afterwards
        juce::String logged;  // part of the line that says why an entry was left out
    };

    // Builds one entry, with the group "Pellix" and the stored name "Other Name" by default,
    // matching what User/Named.xml stores. Only the argument under test then varies from case to
    // case.
    const auto entry = [] (const juce::String& path, const juce::String& groupName = group, const juce::String& storedName = "Other Name")
    {
        return "<LOADED_SUB_PRESET GROUP=\"" + groupName + "\" PATH=\"" + path + "\" STORED_NAME=\"" + storedName + "\"/>";
    };
    // Reasons shared by several cases. Each is matched as the part of a log line that follows "is
    // not known again: ".
    const juce::String notRelative = "a path that is not relative to the group folder";
    const juce::String badPart = "a path with an empty, \".\" or \"..\" part";

    // A path is refused for a "." or ".." part even where it would resolve back to the right file.
    // "../Pellix/User/Named.xml", taken from {ROOT}/Pellix/SubPresets/Pellix, reaches the same
    // file, and the group "../SubPresets/Pellix", taken from {ROOT}/Pellix/SubPresets, reaches the
    // group folder; both are refused. With two entries for one group, the first counts and the
    // second gets its own line. An element of another tag is passed over without a line.
    const std::vector<Case> cases {
        { "a path below the group folder", entry ("User/Named.xml"), true, {} },
        { "an empty stored name", entry ("User/Named.xml", group, ""), true, {} },
        { "an absolute path", entry ("{ROOT}/Pellix/SubPresets/Pellix/User/Named.xml"), false, notRelative },
        { "a path from the home folder", entry ("~/Named.xml"), false, notRelative },
        { "up and down again", entry ("../Pellix/User/Named.xml"), false, badPart },
        { "up out of the support folder", entry ("../../../Outside.xml"), false, badPart },
        { "down and up", entry ("User/../User/Named.xml"), false, badPart },
        { "a dot", entry ("./User/Named.xml"), false, badPart },
        { "an empty part", entry ("User//Named.xml"), false, badPart },
        { "an empty path", entry (""), false, "an empty path" },
        { "a file that is not there", entry ("User/Gone.xml"), false, "no such file: \"User/Gone.xml\"" },
        { "a folder", entry ("User"), false, "no such file" },
        { "no path", "<LOADED_SUB_PRESET GROUP=\"Pellix\" STORED_NAME=\"x\"/>", false, "its group, path or stored name is missing or not text" },
        { "no stored name", "<LOADED_SUB_PRESET GROUP=\"Pellix\" PATH=\"User/Named.xml\"/>", false, "its group, path or stored name is missing or not text" },
        { "no group", "<LOADED_SUB_PRESET PATH=\"User/Named.xml\" STORED_NAME=\"x\"/>", false, "its group, path or stored name is missing or not text" },
        { "a group that is a path", entry ("User/Named.xml", "../SubPresets/Pellix"), false, "no such group folder" },
        { "a group without a folder", entry ("User/Named.xml", "Nowhere"), false, "no such group folder" },
        { "two entries for the group: the first counts", entry ("User/Named.xml") + entry ("Factory/Blue.xml", group, "Blue"), true,
          "the group has an earlier entry" },
        { "an element of another kind is no entry", "<SOMETHING_ELSE GROUP=\"Pellix\" PATH=\"Factory/Blue.xml\"/>" + entry ("User/Named.xml"),
          true, {} },
    };

    // Each case builds its own processor and support folder, so no record or file carries over
    // from an earlier case.
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ProcessorInFolder instance;
        auto& processor = *instance.processor;
        const auto named = writeSubPreset (processor, "User/Named.xml", "Other Name");
        writeSubPreset (processor, "Factory/Blue.xml", "Blue");
        // The copy puts a real file at {ROOT}/Outside.xml. Three ".." steps up from the group
        // folder {ROOT}/Pellix/SubPresets/Pellix reach {ROOT}, so "../../../Outside.xml" is
        // refused for its form and not because the file is missing.
        ASSERT_TRUE (named.copyFileTo (instance.folder.getRoot().getChildFile ("Outside.xml")));

        // A state as a session may hold it, the node named as the file it loaded.
        const auto saved = stateOf (processor);
        auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
        auto* session = xml->getChildByName ("SessionInfo");
        // The saved record is swapped for the case's entries, with {ROOT} replaced by the real
        // root so that the absolute-path case names an existing file.
        session->deleteAllChildElementsWithTagName ("LOADED_SUB_PRESETS");
        const auto recordText = "<LOADED_SUB_PRESETS>" + c.entries.replace ("{ROOT}", instance.folder.getRoot().getFullPathName())
                              + "</LOADED_SUB_PRESETS>";
        session->addChildElement (juce::parseXML (recordText).release());
        xml->getChildByName ("App_State")->getChildByName ("Node_Properties")->getChildElement (0)->setAttribute ("SubPresetName", "Other Name");

        juce::MemoryBlock block;
        juce::AudioProcessor::copyXmlToBinary (*xml, block);
        restore (processor, block);

        EXPECT_EQ (effectNodeOf (processor).mNodeState.getProperty ("SubPresetName").toString(), "Other Name") << "the state was applied";
        // Only an accepted entry makes User/Named.xml the last loaded file; any refusal leaves a
        // default File.
        EXPECT_EQ (subPresetActionsOf (processor).getLastLoadedSubPreset (group).file, c.known ? named : juce::File());

        const auto log = readLog();
        // A bad entry never fails the whole restore.
        EXPECT_FALSE (log.contains ("Host state not restored")) << log;

        // Each refused entry gives exactly one line with its reason; an accepted or passed-over
        // entry gives none.
        if (c.logged.isNotEmpty())
            EXPECT_EQ (countLinesContaining (log, "is not known again: " + c.logged), 1) << log;
        else
            EXPECT_FALSE (log.contains ("is not known again")) << log;

        // The "Nowhere" group is only looked up: no folder is created for it.
        EXPECT_FALSE (ZRTFolderManager::getSubPresetsRootFolder().getChildFile ("Nowhere").exists()) << "a folder was made";
    }
}

TEST (SubPresetSessionRecord, EntriesThatAreNotTextOrTooManyAreLeftOutWithALine)
{
    ProcessorInFolder instance;
    auto& processor = *instance.processor;
    const auto named = writeSubPreset (processor, "User/Named.xml", "Other Name");
    // A reference to the session's tree, so edits made through it reach the record that
    // restoreLastLoadedFromSession reads.
    auto& tree = processor.getSessionInfo()->getTree();
    auto& actions = subPresetActionsOf (processor);

    // Values of other types than text (a session tree built in memory may hold them).
    for (const auto& [property, value] : { std::pair<const char*, juce::var> { "PATH", 7 }, { "STORED_NAME", juce::var (1.5) },
                                           { "GROUP", juce::var (true) } })
    {
        SCOPED_TRACE (property);
        // Each pass first writes a good entry and checks that it restores to Named.xml, so the
        // empty result after the change comes from the one altered property alone.
        processor.getSessionInfo()->setLoadedSubPreset (group, "User/Named.xml", "Other Name");
        actions.restoreLastLoadedFromSession();
        ASSERT_EQ (actions.getLastLoadedSubPreset (group).file, named);

        // Replaces one text property of the only entry with a number, a double or a bool.
        tree.getChildWithName ("LOADED_SUB_PRESETS").getChild (0).setProperty (property, value, nullptr);
        actions.restoreLastLoadedFromSession();
        EXPECT_EQ (actions.getLastLoadedSubPreset (group).file, juce::File());
        // Empties the record so that the next pass starts again with one entry.
        tree.getChildWithName ("LOADED_SUB_PRESETS").removeAllChildren (nullptr);
    }

    // One line per pass: three values of the wrong type, three lines.
    EXPECT_EQ (countLinesContaining (readLog(), "is not known again: its group, path or stored name is missing or not text"), 3) << readLog();

    // Only so many entries are looked at, and each left out is one line.
    auto record = tree.getOrCreateChildWithName ("LOADED_SUB_PRESETS", nullptr);
    record.removeAllChildren (nullptr);

    // A thousand entries with groups G0 to G999, none of which has a folder, so every entry that
    // is read is refused as "no such group folder". The number of those lines equals
    // maxSessionEntries, and with the summary line's text that shows 64 of the 1000 read; the rest
    // get the single summary line between them.
    for (int index = 0; index < 1000; ++index)
        record.appendChild (juce::ValueTree ("LOADED_SUB_PRESET", { { "GROUP", "G" + juce::String (index) }, { "PATH", "User/Named.xml" },
                                                                     { "STORED_NAME", "x" } }),
                            nullptr);

    actions.restoreLastLoadedFromSession();
    const auto log = readLog();
    EXPECT_EQ (countLinesContaining (log, "is not known again: no such group folder"), ZRTSubPresetActions::maxSessionEntries);
    EXPECT_EQ (countLinesContaining (log, "Session: only the first 64 of 1000 loaded sub-preset entries were read"), 1) << log;
}

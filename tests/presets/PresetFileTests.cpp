// Loading preset files from a pack folder: what a good file sets, and a table of files that are
// missing, unreadable or not presets, each refused with its user-facing issue and no change.

#include "PresetTestRig.h"

#include "platform/ZRTPlatformLauncher.h"

#include <gtest/gtest.h>

using namespace pellix::test;
using namespace pellix::test::presets;
using namespace ZRTParameters;

namespace
{
// Each test writes a file under a pack folder, calls loadDiskBasedPresetFile with that pack name,
// and compares the rig's events, record and snapshot afterwards. A readable file runs the same
// message sequence as a tree handed over directly; its record takes the name from the file name
// without extension and the uid from a Meta child matched in any case. A refused file records no
// event and no analytics entry and changes nothing, and exactly one issue is queued on the message
// thread, whose text depends on why the file failed. deeplyNested produces a document with depth
// nested tags inside App_State.
juce::String deeplyNested (int depth)
{
    // Written in one go: appending tag by tag copies the growing text each time, which under a
    // sanitizer's allocator takes minutes.
    return "<Pellix><Meta VERSION=\"1.3.0\"/><App_State>" + juce::String::repeatedString ("<a>", depth)
           + juce::String::repeatedString ("</a>", depth) + "</App_State></Pellix>";
}
} // namespace

TEST (PresetFile, AGoodFileIsAppliedWithItsNameUidAndPack)
{
    PresetRig rig;
    auto preset = makePresetFrom (*rig.processor);
    // The proper Meta is swapped for a lower-case meta placed first.
    preset.removeChild (preset.getChildWithName ("Meta"), nullptr);
    // "Meta" is found whatever the case of its name when the file's identifier is read.
    preset.addChild (juce::ValueTree ("meta").setProperty ("UUID", "5f1e-77", nullptr).setProperty ("VERSION", "1.1.0", nullptr), 0,
                     nullptr);
    sectionOf (preset, "Parameters").getChildWithName (StringID[DryWet]).setProperty ("mapped_value", 0.3, nullptr);

    // The space in the file name is kept and appears in the record's name.
    const auto file = writePresetFile ("Ambient", "Slow Swirl.xml", preset.toXmlString());
    rig.actions.loadDiskBasedPresetFile (file, "Ambient");

    EXPECT_TRUE (rig.events.contains ("PRESET_LOAD_FINISHED(0)")) << rig.events.joinIntoString (", ");
    EXPECT_EQ (rig.events[0], "PRESET_LOAD_STARTED");
    // The sequence still ends with the fade-in, as for a tree handed over directly.
    EXPECT_EQ (rig.events[rig.events.size() - 1], "fadeIn");
    EXPECT_EQ (rig.record().path, file.getFullPathName());
    // The name is the file name with its .xml removed.
    EXPECT_EQ (rig.record().name, "Slow Swirl");
    EXPECT_EQ (rig.record().uid, "5f1e-77");
    EXPECT_EQ (rig.record().pack, "Ambient");
    EXPECT_NEAR (rig.parameter (DryWet).getMappedValue(), 0.3f, 1.0e-5f);
    // A "meta" in other case is no "Meta" for the version gate: it counts as "0.0.0".
    EXPECT_TRUE (rig.versionsSeen.contains ("PERFORM_PRESET_LOAD_STATE_VALIDATIONS:0.0.0"));
    // One analytics entry, as for a user's load of a tree.
    EXPECT_EQ (rig.analytics.sessionEvents.size(), 1u);
}

TEST (PresetFile, BadFilesAreRefusedWithAnIssueAndChangeNothing)
{
    enum class Expect { notFound, notAPreset, needsUpdate };

    struct Case
    {
        const char* label;
        const char* fileName;
        std::function<juce::File (const juce::File& target)> make; // writes the file, returns what to load
        Expect expect;
    };

    auto withText = [] (juce::String text)
    {
        return [text] (const juce::File& target)
        {
            target.getParentDirectory().createDirectory();
            target.replaceWithText (text);
            return target;
        };
    };
    auto withBytes = [] (std::vector<char> bytes)
    {
        return [bytes] (const juce::File& target)
        {
            target.getParentDirectory().createDirectory();
            target.replaceWithData (bytes.data(), bytes.size());
            return target;
        };
    };

    // A missing path, a folder or an empty path counts as not found; anything readable that is no
    // preset with App_State counts as not a preset, including entity tricks and deep nesting; only
    // a proper preset with a newer major version asks for an update.
    const Case cases[] = {
        { "missing file", "Gone.xml", [] (const juce::File& target) { return target; }, Expect::notFound },
        { "a folder of that name", "Folder.xml", [] (const juce::File& target) { target.createDirectory(); return target; },
          Expect::notFound },
        { "empty path", "", [] (const juce::File&) { return juce::File(); }, Expect::notFound },
        { "empty file", "Empty.xml", withText (""), Expect::notAPreset },
        { "whitespace only", "Blank.xml", withText ("  \n\t "), Expect::notAPreset },
        { "truncated XML", "Cut.xml", withText ("<Pellix><Meta VERSION=\"1.3.0\"/><App_State><Parameters>"), Expect::notAPreset },
        { "not XML at all", "Text.xml", withText ("just some words"), Expect::notAPreset },
        { "binary garbage", "Binary.xml", withBytes ({ '\x00', '\x01', '\xff', '<', '\xc3', '\x28', '\x7f' }), Expect::notAPreset },
        { "malformed UTF-8 inside a tag", "Utf8.xml", withBytes ({ '<', 'P', '\xf0', '\x28', '>', '<', '/', 'P', '\xf0', '\x28', '>' }),
          Expect::notAPreset },
        { "foreign XML", "Page.xml", withText ("<html><head/><body><p>hello</p></body></html>"), Expect::notAPreset },
        { "a sub-preset file", "Sub.xml",
          withText ("<ZRTPellixNode><Meta VERSION=\"1.3.0\"/><Node_Properties VoiceCountOption=\"3\"/><Parameters/></ZRTPellixNode>"),
          Expect::notAPreset },
        { "entity expansion", "Laughs.xml",
          withText ("<!DOCTYPE p [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;\">]>"
                    "<Pellix><Meta UUID=\"&c;\"/><App_State/></Pellix>"),
          Expect::notAPreset },
        { "a self-referencing entity", "Loop.xml",
          withText ("<!DOCTYPE p [<!ENTITY a \"&a;\">]><Pellix><Meta UUID=\"&a;\"/><App_State/></Pellix>"), Expect::notAPreset },
        { "nested a hundred thousand deep", "Deep.xml", withText (deeplyNested (100000)), Expect::notAPreset },
        { "a newer product version", "Future.xml",
          withText ("<Pellix><Meta VERSION=\"3.1.0\" UUID=\"f\"/><App_State><Parameters/></App_State></Pellix>"), Expect::needsUpdate },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PresetRig rig;
        // Collects the launch requests the issue's buttons make, so they can be checked without
        // opening anything.
        const ZRTPlatformLauncher::Recorder launcher;
        // Every case targets the Factory pack, the pack passed to the load below.
        const auto target = ZRTFolderManager::getPresetsFolder().getChildFile ("Factory").getChildFile (c.fileName);
        const auto file = c.make (target);
        const auto before = snapshotOf (rig);

        rig.actions.loadDiskBasedPresetFile (file, "Factory");
        EXPECT_TRUE (rig.events.isEmpty()) << "no message, no fade: " << rig.events.joinIntoString (", ");
        EXPECT_TRUE (rig.analytics.sessionEvents.empty());
        EXPECT_EQ (snapshotOf (rig), before);

        auto* issues = rig.processor->getActionableIssueManager();
        ASSERT_TRUE (pumpMessagesUntil ([&] { return issues->getNumIssues() > 0; })) << "the issue is queued on the message thread";
        // A refused file queues exactly one issue, never one per failed step.
        ASSERT_EQ (issues->getNumIssues(), 1);
        auto issue = issues->getAllIssues().front();
        const auto quotedName = "\"" + file.getFileName() + "\"";

        if (c.expect == Expect::notFound)
        {
            EXPECT_EQ (issue->getMessageToUser(), "Unable to locate preset file");
            EXPECT_EQ (issue->getSubMessageToUser(), quotedName);
            EXPECT_EQ (issue->getPromptToUser(), "Please check if preset exists and try again.");
        }
        else if (c.expect == Expect::needsUpdate)
        {
            EXPECT_EQ (issue->getMessageToUser(), "Update required");
            // The major number 3 is taken from the file's VERSION 3.1.0.
            EXPECT_EQ (issue->getSubMessageToUser(), "This preset requires Pellix v3 or later to load.");
        }
        else
        {
            EXPECT_EQ (issue->getMessageToUser(), "Error loading preset");
            EXPECT_EQ (issue->getSubMessageToUser(), quotedName + " is either corrupted or unknown file format.");
            EXPECT_EQ (issue->getPromptToUser(), "Would you like to reveal the file?");

            const auto buttons = issue->getButtonDescriptions();
            ASSERT_EQ (buttons.size(), 2u);
            EXPECT_EQ (buttons[0].buttonText, "Yes");
            EXPECT_EQ (buttons[1].buttonText, "No");
            // No is pressed first and must request nothing; only then must Yes ask for exactly one
            // reveal.
            buttons[1].action();
            EXPECT_TRUE (launcher.getRequests().empty());
            buttons[0].action();
            ASSERT_EQ (launcher.getRequests().size(), 1u);
            EXPECT_EQ (launcher.getRequests().front().kind, ZRTPlatformLauncher::Kind::Reveal);
            // The reveal's arguments name the pack folder in which the file sits.
            EXPECT_TRUE (launcher.getRequests().front().arguments.joinIntoString (" ").contains (file.getParentDirectory().getFullPathName()));
        }

        EXPECT_TRUE (readLog().contains ("Preset")) << "the refusal is logged";
    }
}

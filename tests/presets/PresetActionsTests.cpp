// Applying preset trees: the load order section by section between a fade-out and a fade-in,
// the messages and what the current preset record shows while they are delivered, the version
// gate, what a session restore does differently from a user's load, missing sections and
// values that must be clamped or replaced.

#include "PresetTestRig.h"

#include "audio/graph/ZRTAudioGraphManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace pellix::test;
using namespace pellix::test::presets;
using namespace ZRTParameters;

namespace
{
// Each test builds a fresh PresetRig, takes a preset tree from its running processor with
// makePresetFrom, edits or damages that tree, and hands it to setCurrentPresetData. It then
// compares what the rig recorded with what the load should leave: events, versions seen, analytics
// entries, the current preset record, node state, parameters and processing settings.
// completeLoadEvents is the full sequence a successful user load must record, with each message's
// argument in parentheses; a session restore shows 1 there and has no analytics step. Refusals are
// proved by equal snapshotOf results before and after, and by waiting with pumpMessagesUntil for
// an issue queued on the message thread.
const juce::StringArray completeLoadEvents { "PRESET_LOAD_STARTED", "fadeOut", "node", "parameter", "settings",
                                             "PERFORM_PRESET_LOAD_STATE_VALIDATIONS(0)", "PRESET_LOAD_FINISHED(0)",
                                             "analytics", "fadeIn" };

/** One child of a "Connections" section. */
juce::ValueTree connection (const char* sourceNode, const char* sourceChannel, const char* destinationNode, const char* destinationChannel)
{
    // Builds a bare Connection child from four texts; nothing here checks that the nodes or
    // channels exist, so tests can feed unknown ones.
    return juce::ValueTree ("Connection")
        .setProperty ("SourceNode", sourceNode, nullptr)
        .setProperty ("SourceChannel", sourceChannel, nullptr)
        .setProperty ("DestinationNode", destinationNode, nullptr)
        .setProperty ("DestinationChannel", destinationChannel, nullptr);
}

/** A preset of the rig's running state moved away from it everywhere: node properties,
    parameters, processing settings; version "1.2.0". */
juce::ValueTree makeChangedPreset (PresetRig& rig)
{
    // Starts from the exact running state so that only the values set below differ from it;
    // VoiceCountOption starts at 1, as later tests read back.
    auto preset = makePresetFrom (*rig.processor);
    // 1.2.0 is older than the running 1.3.0, so the version gate lets it through, and the
    // validations message can be seen carrying the preset's own version.
    preset.getChildWithName ("Meta").setProperty ("VERSION", "1.2.0", nullptr);
    preset.getChildWithName ("Meta").setProperty ("UUID", "uid-warm", nullptr);

    // The effect node is the only child of this section; the I/O nodes keep no state of their own,
    // as a later test checks.
    auto node = sectionOf (preset, "Node_Properties").getChildWithName ("ZRTPellixNode_Main");
    node.setProperty ("VoiceCountOption", 4, nullptr);
    node.setProperty ("SmoothModeActive", false, nullptr);

    auto parameters = sectionOf (preset, "Parameters");
    parameters.getChildWithName (StringID[DryWet]).setProperty ("mapped_value", 0.25, nullptr);
    parameters.getChildWithName (StringID[Feedback]).setProperty ("mapped_value", 0.5, nullptr);

    // Global_Properties holds the processing settings; 1 and 2 are read back as oversampling
    // stages and block size index.
    auto settings = sectionOf (preset, "Global_Properties");
    settings.setProperty ("OversamplingFactor", 1, nullptr);
    settings.setProperty ("InternalBlockSize", 2, nullptr);
    return preset;
}

// The file is never written: setCurrentPresetData takes the tree directly and keeps the path only
// for the record.
juce::File someFile (const char* name)
{
    return ZRTFolderManager::getPresetsFolder().getChildFile ("Factory").getChildFile (name);
}
} // namespace

// A user load must record the whole sequence and one PresetApplied event, fill the record from the
// call's arguments, and apply every value makeChangedPreset moved.
TEST (PresetActions, AUserLoadAppliesTheSectionsInOrderBetweenFadeOutAndFadeIn)
{
    PresetRig rig;
    const auto preset = makeChangedPreset (rig);

    // false makes this a user's load, not a session restore; file, name, uid and pack go straight
    // into the record.
    rig.actions.setCurrentPresetData (preset, false, someFile ("Warm.xml"), "Warm", "uid-warm", "Factory");

    // The joined list is printed on failure, so a reordered or missing step can be read off
    // directly.
    EXPECT_EQ (rig.events, completeLoadEvents) << rig.events.joinIntoString (", ").toStdString();
    // Listeners of the validations message still see the preset's own version.
    EXPECT_EQ (rig.versionsSeen, juce::StringArray ({ "PRESET_LOAD_STARTED:1.3.0", "PERFORM_PRESET_LOAD_STATE_VALIDATIONS:1.2.0",
                                                      "PRESET_LOAD_FINISHED:1.3.0" }));
    // Exactly one analytics entry for one user load.
    ASSERT_EQ (rig.analytics.sessionEvents.size(), 1u);
    EXPECT_EQ (rig.analytics.sessionEvents.front(), ZRTEventType::PresetApplied);

    EXPECT_EQ (rig.record().path, someFile ("Warm.xml").getFullPathName());
    EXPECT_EQ (rig.record().name, "Warm");
    EXPECT_EQ (rig.record().uid, "uid-warm");
    EXPECT_EQ (rig.record().pack, "Factory");
    // The record shows the running version 1.3.0, not the preset's 1.2.0.
    EXPECT_EQ (rig.record().version, "1.3.0");

    EXPECT_EQ (static_cast<int> (rig.effectNode().mNodeState["VoiceCountOption"]), 4);
    EXPECT_FALSE (static_cast<bool> (rig.effectNode().mNodeState["SmoothModeActive"]));
    EXPECT_NEAR (rig.parameter (DryWet).getMappedValue(), 0.25f, 1.0e-5f);
    EXPECT_NEAR (rig.parameter (Feedback).getMappedValue(), 0.5f, 1.0e-5f);
    // The new settings already read back, while hasPendingChange shows that they still wait to be
    // applied.
    EXPECT_EQ (rig.processor->getProcessorSettings()->getOversamplingStages(), 1);
    EXPECT_EQ (rig.processor->getProcessorSettings()->getInternalBlockSizeIndex(), 2);
    EXPECT_TRUE (rig.processor->getProcessorSettings()->hasPendingChange()) << "the block road applies the new settings";
}

TEST (PresetActions, NodePropertiesComeBeforeParametersSoAValueIsReadInItsOwnMapping)
{
    // The rate's value is stored in the units of the mapping the preset's node state names: a
    // tempo division index of 20 is only read as such when the mapping switch came first.
    PresetRig rig;
    auto preset = makePresetFrom (*rig.processor);
    // 1 switches ModRate to its second mapping, in which the value 20 set next is meant to be
    // read.
    sectionOf (preset, "Node_Properties").getChildWithName ("ZRTPellixNode_Main").setProperty ("ModRateCurrentMapping", 1, nullptr);
    sectionOf (preset, "Parameters").getChildWithName (StringID[ModRate]).setProperty ("mapped_value", 20.0, nullptr);

    // An empty file and uid are accepted for a load into the User pack.
    rig.actions.setCurrentPresetData (preset, false, {}, "Synced", "", "User");

    // Both the mapping switch and the value in that mapping must have landed.
    EXPECT_EQ (rig.parameter (ModRate).getActiveMappingIndex(), 1);
    EXPECT_NEAR (rig.parameter (ModRate).getMappedValue(), 20.0f, 1.0e-4f);
}

// Only a newer major version is refused; a refusal sends no message, makes no fade, adds no
// analytics entry and leaves the snapshot equal, then queues an issue and logs.
TEST (PresetActions, TheVersionGateRefusesOnlyANewerMajorVersionAndChangesNothingThen)
{
    struct Case
    {
        const char* version; // nullptr: no "VERSION" attribute
        bool refused;
        // The major number expected in the issue text, shown exactly as written, even past the
        // range of an int.
        const char* majorShown;
    };

    // Only a three-part version of plain digits whose major is above the running 1 is refused; two
    // or four parts, a suffix, a leading space, a sign, empty text and a missing attribute all
    // load normally.
    const Case cases[] = {
        { "2.0.0", true, "2" },
        { "10.4.1", true, "10" },
        { "99999999999.0.0", true, "99999999999" },
        { "1.9.9", false, nullptr },
        { "1.3.0", false, nullptr },
        { "0.1.0", false, nullptr },
        { nullptr, false, nullptr },
        { "2.0", false, nullptr },
        { "2.0.0b", false, nullptr },
        { "2.0.0.0", false, nullptr },
        { " 2.0.0", false, nullptr },
        { "", false, nullptr },
        { "-2.0.0", false, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.version != nullptr ? c.version : "(missing)");
        // A fresh rig for each case, so events and issues start empty every time.
        PresetRig rig;
        auto preset = makeChangedPreset (rig);

        if (c.version != nullptr)
            preset.getChildWithName ("Meta").setProperty ("VERSION", c.version, nullptr);
        else
            preset.getChildWithName ("Meta").removeProperty ("VERSION", nullptr);

        // Taken before the call; a refused load must leave it equal.
        const auto before = snapshotOf (rig);
        rig.actions.setCurrentPresetData (preset, false, someFile ("New.xml"), "New", "uid-new", "Factory");

        if (! c.refused)
        {
            EXPECT_EQ (rig.events, completeLoadEvents) << rig.events.joinIntoString (", ").toStdString();
            // 0.5 comes from makeChangedPreset, proving the accepted load really applied its
            // values.
            EXPECT_NEAR (rig.parameter (Feedback).getMappedValue(), 0.5f, 1.0e-5f);
            continue;
        }

        EXPECT_TRUE (rig.events.isEmpty()) << "no message, no fade: " << rig.events.joinIntoString (", ").toStdString();
        EXPECT_TRUE (rig.analytics.sessionEvents.empty());
        EXPECT_EQ (snapshotOf (rig), before);

        // The issue appears only once messages are pumped, so it is queued rather than raised
        // inside the call.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.processor->getActionableIssueManager()->getNumIssues() > 0; }));
        // Only the major number varies in the text; for 99999999999 it appears whole.
        const auto expected = juce::String ("Update required | This preset requires Pellix v") + c.majorShown
                              + " or later to load. | Please update and try again.";
        EXPECT_TRUE (issueTexts (*rig.processor).contains (expected)) << issueTexts (*rig.processor).joinIntoString ("\n");
        EXPECT_TRUE (readLog().contains ("Preset refused")) << "a refusal is logged";
    }
}

TEST (PresetActions, ASessionRestoreDiffersFromAUserLoadOnlyInLocksMessagesAndTheCount)
{
    // Everything that may differ between the two kinds of load, plus the rest of the state as XML
    // to show that nothing else does.
    struct Outcome
    {
        juce::StringArray events;
        size_t sessionEvents = 0;
        float lockedParameter = 0.0f;
        int lockedProperty = 0;
        juce::String stateWithoutLockedValues;
    };

    // Runs one load in its own rig with Width locked as a parameter and VoiceCountOption locked as
    // a property of node 3, which getNodeSectionName names ZRTPellixNode_Main.
    auto load = [] (bool restoringSession)
    {
        PresetRig rig;
        auto* session = rig.processor->getSessionInfo();
        session->setParameterLocked (StringID[Width], true);
        session->setPropertyLocked (3, ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, true);
        const auto widthBefore = rig.parameter (Width).getMappedValue();

        auto preset = makeChangedPreset (rig);
        // 0.1 is far from Width's starting 1.0, so whether the lock held is plain.
        sectionOf (preset, "Parameters").getChildWithName (StringID[Width]).setProperty ("mapped_value", 0.1, nullptr);

        rig.actions.setCurrentPresetData (preset, restoringSession, someFile ("Warm.xml"), "Warm", "uid", "Factory");

        Outcome outcome;
        outcome.events = rig.events;
        outcome.sessionEvents = rig.analytics.sessionEvents.size();
        outcome.lockedParameter = rig.parameter (Width).getMappedValue();
        outcome.lockedProperty = static_cast<int> (rig.effectNode().mNodeState["VoiceCountOption"]);

        // The rest of the state must come out the same either way.
        auto state = makePresetFrom (*rig.processor);
        // The two locked values are removed, so the comparison covers only what both loads must
        // set alike.
        sectionOf (state, "Parameters").removeChild (sectionOf (state, "Parameters").getChildWithName (StringID[Width]), nullptr);
        sectionOf (state, "Node_Properties").getChildWithName ("ZRTPellixNode_Main").removeProperty ("VoiceCountOption", nullptr);
        outcome.stateWithoutLockedValues = state.toXmlString();

        // Width starts at 1.0, the value a user's load must keep despite the preset's 0.1.
        EXPECT_NEAR (widthBefore, 1.0f, 1.0e-6f);
        return outcome;
    };

    // Each call builds its own rig, so neither load sees the other's state.
    const auto restore = load (true);
    const auto user = load (false);

    EXPECT_NEAR (restore.lockedParameter, 0.1f, 1.0e-5f) << "a restore overwrites a locked parameter";
    EXPECT_NEAR (user.lockedParameter, 1.0f, 1.0e-6f) << "a user's load keeps it";
    EXPECT_EQ (restore.lockedProperty, 4);
    // 1 is the starting value the lock keeps; 4 is the preset's value, which the restore writes.
    EXPECT_EQ (user.lockedProperty, 1);
    // A restore adds no PresetApplied entry and no analytics step to its sequence, and its
    // messages carry 1 where a user's load carries 0.
    EXPECT_EQ (restore.sessionEvents, 0u);
    EXPECT_EQ (user.sessionEvents, 1u);
    EXPECT_EQ (restore.events, juce::StringArray ({ "PRESET_LOAD_STARTED", "fadeOut", "node", "parameter", "settings",
                                                    "PERFORM_PRESET_LOAD_STATE_VALIDATIONS(1)", "PRESET_LOAD_FINISHED(1)",
                                                    "fadeIn" }))
        << restore.events.joinIntoString (", ").toStdString();
    EXPECT_EQ (user.events, completeLoadEvents);
    EXPECT_EQ (restore.stateWithoutLockedValues, user.stateWithoutLockedValues);
}

TEST (PresetActions, MissingSectionsTakeDefaultsOrKeepTheConnections)
{
    struct Case
    {
        const char* label;
        std::function<void (juce::ValueTree& preset)> damage;
        std::function<void (PresetRig& rig)> check;
    };

    const Case cases[] = {
        { "no Node_Properties: the node's properties return to their defaults",
          [] (juce::ValueTree& p) { p.getChildWithName ("App_State").removeChild (sectionOf (p, "Node_Properties"), nullptr); },
          [] (PresetRig& rig)
          {
              // Defaults come from ZRTPellixNodeInfo, while DryWet at 0.25 shows the other
              // sections were still applied.
              EXPECT_EQ (static_cast<int> (rig.effectNode().mNodeState["VoiceCountOption"]), ZRTPellixNodeInfo::VoiceCountOptionDefault);
              EXPECT_EQ (static_cast<bool> (rig.effectNode().mNodeState["FilterBypass"]), ZRTPellixNodeInfo::FilterBypassDefault);
              EXPECT_NEAR (rig.parameter (DryWet).getMappedValue(), 0.25f, 1.0e-5f);
          } },
        { "no node child of the right name: the same",
          [] (juce::ValueTree& p)
          {
              auto section = sectionOf (p, "Node_Properties");
              section.removeChild (section.getChildWithName ("ZRTPellixNode_Main"), nullptr);
              // A node child under another name is ignored even though it holds a
              // VoiceCountOption; the check reads the default 1, not 5.
              section.appendChild (juce::ValueTree ("SomeOtherNode").setProperty ("VoiceCountOption", 5, nullptr), nullptr);
          },
          [] (PresetRig& rig) { EXPECT_EQ (static_cast<int> (rig.effectNode().mNodeState["VoiceCountOption"]), 1); } },
        { "no Parameters: the parameters keep their values",
          [] (juce::ValueTree& p) { p.getChildWithName ("App_State").removeChild (sectionOf (p, "Parameters"), nullptr); },
          [] (PresetRig& rig)
          {
              // 0.7 was set on the rig before the preset was taken, so it survives a missing
              // Parameters section, while VoiceCountOption 4 shows the node section still applied.
              EXPECT_NEAR (rig.parameter (Feedback).getMappedValue(), 0.7f, 1.0e-5f);
              EXPECT_EQ (static_cast<int> (rig.effectNode().mNodeState["VoiceCountOption"]), 4);
          } },
        { "no Global_Properties: the settings take 0 and 5",
          [] (juce::ValueTree& p) { p.getChildWithName ("App_State").removeChild (sectionOf (p, "Global_Properties"), nullptr); },
          [] (PresetRig& rig)
          {
              // The missing section gives 0 and 5, not the 1 and 2 that makeChangedPreset set.
              EXPECT_EQ (rig.processor->getProcessorSettings()->getOversamplingStages(), 0);
              EXPECT_EQ (rig.processor->getProcessorSettings()->getInternalBlockSizeIndex(), 5);
          } },
        { "no Connections: the connections stay",
          [] (juce::ValueTree& p) { p.getChildWithName ("App_State").removeChild (sectionOf (p, "Connections"), nullptr); },
          nullptr },
        { "an empty Connections: the connections stay",
          [] (juce::ValueTree& p) { sectionOf (p, "Connections").removeAllChildren (nullptr); },
          nullptr },
        { "only unknown nodes and channels: the connections stay",
          [] (juce::ValueTree& p)
          {
              auto connections = sectionOf (p, "Connections");
              connections.removeAllChildren (nullptr);
              // An unknown source node, an unknown channel on a known node, and a child that is no
              // Connection: none of them makes a connection, so the old set must remain.
              connections.appendChild (connection ("Nowhere", "0", "AudioOutputNode", "0"), nullptr);
              connections.appendChild (connection ("ZRTPellixNode_Main", "AudioOut7", "AudioOutputNode", "0"), nullptr);
              connections.appendChild (juce::ValueTree ("NotAConnection"), nullptr);
          },
          nullptr },
        { "channels the graph refuses: the previous connections come back",
          [] (juce::ValueTree& p)
          {
              auto connections = sectionOf (p, "Connections");
              connections.removeAllChildren (nullptr);
              // Channel 57 of the input node is one the graph refuses, so the load must fall back
              // to the connections it had.
              connections.appendChild (connection ("AudioInputNode", "57", "ZRTPellixNode_Main", "AudioIn0"), nullptr);
          },
          nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PresetRig rig;
        auto* graph = rig.processor->getAudioGraphManagerInterface();
        // The connections as XML before the load; every case must end with the same text.
        const auto connectionsBefore = graph->getConnectionsValueTree ("Connections").toXmlString();
        // Feedback is set through its mapping to 0.7 before the preset is taken, so only a present
        // Parameters section brings in makeChangedPreset's 0.5.
        rig.parameter (Feedback).setValue (rig.parameter (Feedback).getActiveMapping().toNormalised (0.7f));

        auto preset = makeChangedPreset (rig);
        c.damage (preset);
        rig.actions.setCurrentPresetData (preset, false, {}, "Damaged", "", "User");

        EXPECT_TRUE (rig.events.contains ("fadeIn") && rig.events.contains ("PRESET_LOAD_FINISHED(0)"))
            << "a missing section is no reason to refuse: " << rig.events.joinIntoString (", ").toStdString();
        EXPECT_EQ (graph->getConnectionsValueTree ("Connections").toXmlString(), connectionsBefore)
            << "the plug-in is never left without its connections";

        // Cases that only concern the connections carry no check.
        if (c.check)
            c.check (rig);
    }
}

TEST (PresetActions, ValuesFromTheFileAreClampedOrReplaced)
{
    struct Case
    {
        const char* label;
        const char* section;
        const char* child; // nullptr: the section itself
        const char* property;
        // The raw value written into the tree; texts such as "nan", "inf" or "1e30" reach the
        // loader only through the XML round trip below.
        juce::var value;
        std::function<void (PresetRig& rig)> check;
    };

    // These factories build check lambdas that capture the expected value by copy, so each case
    // owns its expectation.
    auto nodeInt = [] (const char* property, int expected)
    {
        return [property, expected] (PresetRig& rig) { EXPECT_EQ (static_cast<int> (rig.effectNode().mNodeState[property]), expected); };
    };
    auto stages = [] (int expected)
    {
        return [expected] (PresetRig& rig) { EXPECT_EQ (rig.processor->getProcessorSettings()->getOversamplingStages(), expected); };
    };
    auto blockSize = [] (int expected)
    {
        return [expected] (PresetRig& rig) { EXPECT_EQ (rig.processor->getProcessorSettings()->getInternalBlockSizeIndex(), expected); };
    };
    auto nodeText = [] (const char* property, const char* expected)
    {
        return [property, expected] (PresetRig& rig) { EXPECT_EQ (rig.effectNode().mNodeState[property].toString().toStdString(), expected); };
    };
    auto feedback = [] (float expected)
    {
        return [expected] (PresetRig& rig) { EXPECT_NEAR (rig.parameter (Feedback).getMappedValue(), expected, 1.0e-5f); };
    };

    // Settings are clamped into range and take 0 for text or NaN; choice properties on the node
    // are clamped, yet NaN, a non-boolean switch or infinity leave the current value; a parameter
    // is clamped at its range ends and takes its default for NaN or text.
    const Case cases[] = {
        { "OversamplingFactor 7 gives 2", "Global_Properties", nullptr, "OversamplingFactor", 7, stages (2) },
        { "OversamplingFactor -1 gives 0", "Global_Properties", nullptr, "OversamplingFactor", -1, stages (0) },
        { "OversamplingFactor NaN gives 0", "Global_Properties", nullptr, "OversamplingFactor", "nan", stages (0) },
        { "OversamplingFactor text gives 0", "Global_Properties", nullptr, "OversamplingFactor", "two", stages (0) },
        { "InternalBlockSize 99 gives 5", "Global_Properties", nullptr, "InternalBlockSize", 99, blockSize (5) },
        { "InternalBlockSize -4 gives 0", "Global_Properties", nullptr, "InternalBlockSize", -4, blockSize (0) },
        { "InternalBlockSize 1e30 gives 5", "Global_Properties", nullptr, "InternalBlockSize", "1e30", blockSize (5) },
        { "VoiceCountOption 99 gives 5", "Node_Properties", "ZRTPellixNode_Main", "VoiceCountOption", 99, nodeInt ("VoiceCountOption", 5) },
        { "VoiceCountOption -3 gives 0", "Node_Properties", "ZRTPellixNode_Main", "VoiceCountOption", -3, nodeInt ("VoiceCountOption", 0) },
        { "VoiceCountOption NaN keeps the current value", "Node_Properties", "ZRTPellixNode_Main", "VoiceCountOption", "nan",
          nodeInt ("VoiceCountOption", 1) },
        { "an unknown limiter mode is clamped", "Node_Properties", "ZRTPellixNode_Main", "OutputLimiterMode", 7,
          nodeInt ("OutputLimiterMode", 2) },
        { "an unknown rate mapping is clamped", "Node_Properties", "ZRTPellixNode_Main", "ModRateCurrentMapping", 5,
          nodeInt ("ModRateCurrentMapping", 1) },
        { "a switch that is no boolean keeps the current value", "Node_Properties", "ZRTPellixNode_Main", "FilterBypass", "maybe",
          [] (PresetRig& rig) { EXPECT_TRUE (static_cast<bool> (rig.effectNode().mNodeState["FilterBypass"])); } },
        { "an infinite modulation amount keeps the current value", "Node_Properties", "ZRTPellixNode_Main", "InputGainModAmount",
          "inf", [] (PresetRig& rig) { EXPECT_FALSE (rig.effectNode().mNodeState.hasProperty ("InputGainModAmount")); } },
        { "a NaN parameter takes its default", "Parameters", "ZRTPellixNode_Main_Feedback", "mapped_value", "nan", feedback (0.0f) },
        { "a parameter above its range is clamped", "Parameters", "ZRTPellixNode_Main_Feedback", "mapped_value", 1.0e9,
          [] (PresetRig& rig) { EXPECT_EQ (rig.parameter (Feedback).getValue(), 1.0f); } },
        { "a parameter below its range is clamped", "Parameters", "ZRTPellixNode_Main_Feedback", "mapped_value", -1.0e9,
          [] (PresetRig& rig) { EXPECT_EQ (rig.parameter (Feedback).getValue(), 0.0f); } },
        { "a parameter as text takes its default", "Parameters", "ZRTPellixNode_Main_Feedback", "mapped_value", "loud", feedback (0.0f) },
        // Names are text, however much they look like numbers.
        { "a sub-preset named Inf keeps its name", "Node_Properties", "ZRTPellixNode_Main", "SubPresetName", "Inf",
          nodeText ("SubPresetName", "Inf") },
        { "a sub-preset named -inf keeps its name", "Node_Properties", "ZRTPellixNode_Main", "SubPresetName", "-inf",
          nodeText ("SubPresetName", "-inf") },
        { "a sub-preset named NaN keeps its name", "Node_Properties", "ZRTPellixNode_Main", "SubPresetName", "NaN",
          nodeText ("SubPresetName", "NaN") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PresetRig rig;
        // Each case edits one property of an otherwise unchanged copy of the running state.
        auto preset = makePresetFrom (*rig.processor);
        auto target = sectionOf (preset, c.section);

        if (c.child != nullptr)
            target = target.getChildWithName (c.child);

        // Stops the case if the named section or child is absent, before any load.
        ASSERT_TRUE (target.isValid());
        target.setProperty (c.property, c.value, nullptr);

        // Through the text form, as a file or a host session hands it over.
        const auto fromText = juce::ValueTree::fromXml (preset.toXmlString());
        rig.actions.setCurrentPresetData (fromText, false, {}, "Odd", "", "User");

        // An odd value is never a reason to refuse: the load must still finish and fade in.
        EXPECT_TRUE (rig.events.contains ("fadeIn") && rig.events.contains ("PRESET_LOAD_FINISHED(0)"))
            << rig.events.joinIntoString (", ").toStdString();
        c.check (rig);
    }
}

TEST (PresetActions, APresetWithoutAppStateIsRefused)
{
    PresetRig rig;
    // The tree has a Meta with an acceptable version but no App_State, so only the missing section
    // can refuse it.
    juce::ValueTree foreign ("html");
    foreign.appendChild (juce::ValueTree ("Meta").setProperty ("VERSION", "1.0.0", nullptr), nullptr);
    foreign.appendChild (juce::ValueTree ("body"), nullptr);
    const auto before = snapshotOf (rig);

    // Passed as a session restore to show that a restore is refused too; the next call passes an
    // invalid, empty tree.
    rig.actions.setCurrentPresetData (foreign, true, {}, "Foreign", "", "User");
    rig.actions.setCurrentPresetData (juce::ValueTree(), false, {}, "Nothing", "", "User");

    // Neither call records any event, and both leave the state equal to the snapshot.
    EXPECT_TRUE (rig.events.isEmpty());
    EXPECT_EQ (snapshotOf (rig), before);
    EXPECT_TRUE (readLog().contains ("no \"App_State\""));
}

TEST (PresetActions, SectionsOfTheRunningStateAreNewTreesExceptTheSettings)
{
    PresetRig rig;
    auto& actions = rig.actions;

    // _getPresetSection builds each section from the running state of the rig.
    const auto nodes = actions._getPresetSection (PresetSection::Node_Properties);
    EXPECT_EQ (nodes.getType().toString(), "Node_Properties");
    ASSERT_EQ (nodes.getNumChildren(), 1) << "the I/O nodes have no state of their own";
    EXPECT_EQ (nodes.getChild (0).getType().toString(), "ZRTPellixNode_Main");
    EXPECT_TRUE (nodes.getChild (0).isEquivalentTo (rig.effectNode().mNodeState));
    EXPECT_NE (nodes.getChild (0), rig.effectNode().mNodeState) << "a copy, not the node's own tree";

    // The two processor group sections come back empty, named after their entries in
    // PresetSectionStrings.
    for (auto section : { PresetSection::Processor_Group_States, PresetSection::Processor_Group_Bank_States })
    {
        const auto tree = actions._getPresetSection (section);
        EXPECT_EQ (tree.getType().toString(), PresetSectionStrings[static_cast<int> (section)]);
        EXPECT_EQ (tree.getNumChildren(), 0);
        EXPECT_EQ (tree.getNumProperties(), 0);
    }

    EXPECT_EQ (actions._getPresetSection (PresetSection::Parameters).getNumChildren(), NumParameters);
    // Global_Properties alone is compared by identity: it is the settings tree itself, so editing
    // it edits the settings.
    EXPECT_EQ (actions._getPresetSection (PresetSection::Global_Properties), rig.settingsTree()) << "the live settings tree";
    // The rig's starting graph has four connections.
    EXPECT_EQ (actions._getPresetSection (PresetSection::Connections).getNumChildren(), 4);

    // Node ids 1 to 5 have names; 0 and 6 fall outside and give ERROR.
    EXPECT_EQ (ZRTPresetActions::getNodeSectionName (1), "AudioInputNode");
    EXPECT_EQ (ZRTPresetActions::getNodeSectionName (3), "ZRTPellixNode_Main");
    EXPECT_EQ (ZRTPresetActions::getNodeSectionName (5), "MidiOutputNode");
    EXPECT_EQ (ZRTPresetActions::getNodeSectionName (0), "ERROR");
    EXPECT_EQ (ZRTPresetActions::getNodeSectionName (6), "ERROR");
    // The order must match PresetSection, since the names are looked up by casting the enum to an
    // index.
    EXPECT_EQ (PresetSectionStrings, juce::StringArray ({ "Node_Properties", "Processor_Group_States", "Processor_Group_Bank_States",
                                                          "Parameters", "Global_Properties", "Connections" }));
}

TEST (PresetActions, ALoadFromAnotherThreadIsCarriedOutOnTheMessageThread)
{
    PresetRig rig;
    const auto preset = makeChangedPreset (rig);

    // Called on another thread and joined before any check, so anything done inside the call would
    // already show.
    std::thread other ([&] { rig.actions.setCurrentPresetData (preset, false, {}, "Later", "", "User"); });
    other.join();

    EXPECT_TRUE (rig.events.isEmpty()) << "nothing happens on the calling thread";
    // Pumping the message loop is what runs the deferred load.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return rig.events.contains ("fadeIn"); }));
    EXPECT_EQ (rig.events, completeLoadEvents);
    EXPECT_EQ (rig.record().name, "Later");
}

// The top bar's random button with real files: which sub-presets may be picked, a pick with a
// given seed that loads the file the seed selects, unreadable files passed over and named, and a
// group with nothing to pick.

#include "PresetBarTestRig.h"

#include "editor/ZRTTopBarRandomPresetButton.h"
#include "support/GuiTestSupport.h"

#include <algorithm>
#include <set>

namespace pellix::test
{
namespace
{
juce::StringArray namesOf (const juce::Array<juce::File>& files)
{
    juce::StringArray names;
    for (const auto& file : files)
        names.add (file.getParentDirectory().getFileName() + "/" + file.getFileName());
    return names;
}

struct RandomRig : PresetBarRig
{
    ZRTTopBarRandomPresetButton button { &counting };
    BusRecorder bus { processor.get(), { ZRTMessageNames::SubPresetLoadFinished } };

    RandomRig() { button.setSubPresetMode (nodeID, group); }
};
} // namespace

TEST (TopBarRandomPresetButton, CandidatesLeaveOutTheUsersDefaultAndTheCurrentPreset)
{
    const juce::File group ("/tmp/SubPresets/Pellix");
    const auto user = group.getChildFile ("User");
    const auto factory = group.getChildFile ("Factory");
    const juce::Array<juce::File> files { factory.getChildFile ("Default.xml"), factory.getChildFile ("Air.xml"),
                                          factory.getChildFile ("Blue.xml"), user.getChildFile ("DEFAULT.xml"),
                                          user.getChildFile ("default.xml"), user.getChildFile ("Deep").getChildFile ("Default.xml"),
                                          user.getChildFile ("Mine.xml") };

    struct Case
    {
        juce::String current;
        juce::File loaded;
        juce::StringArray expected;
    };

    const std::vector<Case> cases {
        // A "Default" outside the User folder itself stays a candidate.
        { {}, {}, { "Factory/Default.xml", "Factory/Air.xml", "Factory/Blue.xml", "Deep/Default.xml", "User/Mine.xml" } },
        { "blue", {}, { "Factory/Default.xml", "Factory/Air.xml", "Deep/Default.xml", "User/Mine.xml" } },
        { "MINE", {}, { "Factory/Default.xml", "Factory/Air.xml", "Factory/Blue.xml", "Deep/Default.xml" } },
        { "Default", {}, { "Factory/Air.xml", "Factory/Blue.xml", "User/Mine.xml" } },
        { "Nothing of these", {}, { "Factory/Default.xml", "Factory/Air.xml", "Factory/Blue.xml", "Deep/Default.xml", "User/Mine.xml" } },
        // The file the node was loaded from is left out by itself, whatever name it stores: a
        // file named as the node is shown is another file.
        { "Blue", user.getChildFile ("Mine.xml"), { "Factory/Default.xml", "Factory/Air.xml", "Factory/Blue.xml", "Deep/Default.xml" } },
        { "Default", factory.getChildFile ("Default.xml"), { "Factory/Air.xml", "Factory/Blue.xml", "Deep/Default.xml", "User/Mine.xml" } },
    };

    for (const auto& each : cases)
        EXPECT_EQ (namesOf (ZRTTopBarRandomPresetButton::collectCandidates (files, user, each.loaded, each.current)), each.expected)
            << "current: " << each.current << ", loaded: " << each.loaded.getFullPathName();

    // The User folder is compared exactly: "user" is another folder.
    EXPECT_EQ (ZRTTopBarRandomPresetButton::collectCandidates ({ group.getChildFile ("user").getChildFile ("Default.xml") }, user, {}, {}).size(), 1);
}

TEST (TopBarRandomPresetButton, ASeededPickLoadsTheFileTheSeedSelectsNeverTheCurrentOne)
{
    RandomRig rig;
    rig.writeSubPreset ("Factory/Air.xml", 0);
    rig.writeSubPreset ("Factory/Blue.xml", 1);
    rig.writeSubPreset ("Factory/Cloud.xml", 2);
    rig.writeSubPreset ("User/DEFAULT.xml", 3);
    rig.writeSubPreset ("User/Dusk.xml", 4);

    const juce::StringArray expectedOrder { "Air", "Cloud", "Dusk" }; // candidates while Blue is loaded
    std::set<juce::String> picked;

    for (juce::int64 step = 1; step <= 24; ++step)
    {
        // Seeds far apart: the generator's first draw hardly moves for neighbouring small seeds.
        const auto seed = step * 0x9E3779B97F4A7LL;
        SCOPED_TRACE (step);
        rig.setNodeName ("Blue");
        rig.button.setRandomSeed (seed);
        rig.bus.clear();

        const auto chosen = rig.button.loadRandomSubPreset();

        juce::Random sameSeed (seed);
        const auto expected = expectedOrder[sameSeed.nextInt (expectedOrder.size())];
        EXPECT_EQ (chosen.getFileNameWithoutExtension(), expected);
        EXPECT_EQ (rig.nodeName(), expected) << "the pick was not loaded into the node";
        EXPECT_EQ (rig.bus.names, juce::StringArray { "SUB_PRESET_LOAD_FINISHED" });
        picked.insert (rig.nodeName());
    }

    EXPECT_EQ (picked.size(), 3u) << "24 seeds never reached every candidate";
    EXPECT_EQ (picked.count ("Blue"), 0u);
    EXPECT_EQ (picked.count ("DEFAULT"), 0u);
}

TEST (TopBarRandomPresetButton, AClickPicksAndAGroupWithNothingToPickDoesNothing)
{
    RandomRig rig;
    rig.button.setRandomSeed (7);

    // Nothing at all.
    rig.button.mouseDown (MouseEvents::leftDown (rig.button, { 5.0f, 5.0f }));
    EXPECT_TRUE (rig.bus.names.isEmpty());

    // Only the user's default and the current preset.
    rig.writeSubPreset ("User/Default.xml", 3);
    rig.writeSubPreset ("Factory/Current.xml", 1);
    rig.setNodeName ("Current");
    EXPECT_EQ (rig.button.loadRandomSubPreset(), juce::File());
    EXPECT_TRUE (rig.bus.names.isEmpty());
    EXPECT_EQ (rig.nodeName(), "Current");

    // One more file: a click loads it.
    rig.writeSubPreset ("Factory/Other.xml", 5);
    rig.button.mouseDown (MouseEvents::leftDown (rig.button, { 5.0f, 5.0f }));
    EXPECT_EQ (rig.nodeName(), "Other");
    EXPECT_EQ (rig.voiceCountOption(), 5);
    EXPECT_FALSE (rig.button.getToggleState());
}

TEST (TopBarRandomPresetButton, UnreadableFilesArePassedOverAndEachIsNamedOnce)
{
    RandomRig rig;
    rig.writeText ("Factory/Empty.xml", "");
    rig.writeText ("Factory/Torn.xml", "<?xml version=\"1.0\"?>\n<SubPreset name=\"Torn\"><No");
    rig.writeSubPreset ("Factory/Good.xml", 4);

    // Every seed reaches the one readable file, whichever broken one it draws first.
    for (juce::int64 step = 1; step <= 12; ++step)
    {
        const auto seed = step * 0x9E3779B97F4A7LL;
        SCOPED_TRACE (step);
        rig.setNodeName ("Elsewhere");
        rig.button.setRandomSeed (seed);

        EXPECT_EQ (rig.button.loadRandomSubPreset().getFileName(), "Good.xml");
        EXPECT_EQ (rig.nodeName(), "Good");
        EXPECT_EQ (rig.voiceCountOption(), 4);
    }

    // Named once each however often they were drawn.
    const auto texts = rig.issueTexts();
    EXPECT_EQ (texts.size(), 2) << texts.joinIntoString ("\n");
    for (const auto* name : { "Factory/Empty.xml", "Factory/Torn.xml" })
        EXPECT_EQ (std::count_if (texts.begin(), texts.end(), [name] (const juce::String& t) { return t.contains (name); }), 1)
            << name << "\n" << texts.joinIntoString ("\n");

    // Only broken files left: nothing loads, and nothing more is said.
    rig.groupFolder().getChildFile ("Factory/Good.xml").deleteFile();
    rig.setNodeName ("Elsewhere");
    EXPECT_EQ (rig.button.loadRandomSubPreset(), juce::File());
    EXPECT_EQ (rig.nodeName(), "Elsewhere");
    EXPECT_EQ (rig.issueTexts().size(), 2);
}

TEST (TopBarRandomPresetButton, NeverReloadsTheLoadedFileWhateverNameItStores)
{
    RandomRig rig;
    const auto named = rig.writeSubPresetStoring ("Factory/Named.xml", 1, "Other Name");
    rig.writeSubPreset ("Factory/Other Name.xml", 2); // another file, named as the loaded one is shown
    rig.writeSubPreset ("Factory/Third.xml", 3);
    const auto loadFunction = rig.actions().getStandardSubPresetLoadFunction (RandomRig::nodeID);

    std::set<juce::String> picked;

    for (juce::int64 step = 1; step <= 30; ++step)
    {
        SCOPED_TRACE (step);
        juce::String error;
        ASSERT_EQ (rig.actions().tryLoadSubPreset (named, loadFunction, RandomRig::group, false, error), ZRTSubPresetActions::LoadOutcome::loaded);
        ASSERT_EQ (rig.nodeName(), "Other Name");

        rig.button.setRandomSeed (step * 0x9E3779B97F4A7LL);
        const auto chosen = rig.button.loadRandomSubPreset();
        EXPECT_NE (chosen, named) << "the loaded file was loaded again";
        picked.insert (chosen.getFileName());
    }

    EXPECT_EQ (picked, (std::set<juce::String> { "Other Name.xml", "Third.xml" }));

    // A whole preset names the node anew: the file loaded before is not in it any more, and the
    // name is all there is to go by.
    picked.clear();

    for (juce::int64 step = 1; step <= 30; ++step)
    {
        SCOPED_TRACE (step);
        rig.setNodeName ("Third");
        rig.button.setRandomSeed (step * 0x9E3779B97F4A7LL);
        picked.insert (rig.button.loadRandomSubPreset().getFileName());
    }

    EXPECT_EQ (picked, (std::set<juce::String> { "Named.xml", "Other Name.xml" }));
}
} // namespace pellix::test

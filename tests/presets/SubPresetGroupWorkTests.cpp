// The sub-preset actions that work on a whole group, through a real processor and real files:
// loading the User folder's default, and writing the factory sub-presets again into a folder
// of the caller's choosing.

#include "SubPresetTestFixture.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "support/TemporaryFolder.h"

#include <functional>
#include <vector>

using namespace pellix::test;

namespace
{
// Adds helpers that write a real sub-preset file with a chosen voice-count option and read that
// option back from the node, so each case can tell from the option alone which file, if any, was
// loaded.
class SubPresetGroupWork : public SubPresetFixture
{
public:
    // Sets the node's option first and only then writes the node's standard sub-preset to the path
    // below the group folder. The file therefore carries that option (5 in the default cases), and
    // a later load shows by bringing it back.
    juce::File writeSubPreset (const juce::String& relativePath, int voiceCountOption)
    {
        setVoiceCountOption (voiceCountOption);
        const auto file = groupFolder().getChildFile (relativePath);
        EXPECT_TRUE (ZRTSubPresetActions::writeSubPresetFile (actions.getStandardSubPreset (nodeID, "Written"), file));
        return file;
    }

    // Writes the option into the node's state tree and then calls stateInformationUpdated(false).
    // The node is told of the change through that call; the tree change alone does not do it.
    void setVoiceCountOption (int option)
    {
        nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, option, nullptr);
        node().stateInformationUpdated (false);
    }

    int voiceCountOption() { return (int) nodeState()[ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier]; }
};
} // namespace

TEST_F (SubPresetGroupWork, TheDefaultLoadsBetweenOneFadeAndIsRefusedBeforeAnyFadeWhenUnusable)
{
    // Each case names itself for SCOPED_TRACE, arranges the group folder through the fixture, and
    // says whether the default should load.
    struct Case
    {
        const char* what;
        std::function<void (SubPresetGroupWork&)> arrange;
        bool loads;
    };

    const std::vector<Case> cases {
        { "DEFAULT.xml", [] (SubPresetGroupWork& t) { t.writeSubPreset ("User/DEFAULT.xml", 5); }, true },
        { "named in other case", [] (SubPresetGroupWork& t) { t.writeSubPreset ("User/Default.xml", 5); }, true },
        { "none", [] (SubPresetGroupWork&) {}, false },
        { "only in a factory folder", [] (SubPresetGroupWork& t) { t.writeSubPreset ("Factory/DEFAULT.xml", 5); }, false },
        { "not a sub-preset", [] (SubPresetGroupWork& t) { t.writeText ("User/DEFAULT.xml", "<Something/>"); }, false },
    };

    // Each pass empties the group folder and resets the option and every counter, so no case sees
    // files, fades or messages from an earlier one. A load shows as option 5, one fade-out matched
    // by one fade-in, and one finished message for the group. A refusal leaves option 1, with no
    // fade and no message.
    for (const auto& each : cases)
    {
        SCOPED_TRACE (each.what);
        groupFolder().deleteRecursively();
        each.arrange (*this);
        // This must come after arrange, because writeSubPreset inside arrange leaves the node's
        // own option at 5, which would look like a load.
        setVoiceCountOption (1);
        counting.fadeOuts = 0;
        counting.fadeIns = 0;
        finished.groups.clear();

        EXPECT_EQ (actions.loadDefaultSubPreset (nodeID, group), each.loads);

        EXPECT_EQ (voiceCountOption(), each.loads ? 5 : 1);
        EXPECT_EQ (counting.fadeOuts.load(), each.loads ? 1 : 0);
        EXPECT_EQ (counting.fadeIns.load(), counting.fadeOuts.load());
        EXPECT_EQ (finished.groups, each.loads ? juce::StringArray { group } : juce::StringArray());
    }
}

TEST_F (SubPresetGroupWork, TheResaveWritesTheFactoryFilesWhereAskedAndGivesTheNodeItsStateBack)
{
    TemporaryFolder output;
    // Only Air and Blue are factory sub-presets. Broken.xml does not parse as a sub-preset,
    // Loose.xml lies directly in the group folder, and USER/Mine.xml is in another folder, so the
    // resave is expected to report 2.
    writeSubPreset ("Factory/Air.xml", 0);
    writeSubPreset ("Factory/Pack/Blue.xml", 2);
    writeText ("Factory/Broken.xml", "not a preset");
    writeSubPreset ("Loose.xml", 3);
    writeSubPreset ("USER/Mine.xml", 3);
    // The node's own state, option 4 and a custom name, is set after all the writes, so that the
    // test can check the resave hands it back.
    setVoiceCountOption (4);
    nodeState().setProperty ("SubPresetName", "My own sound", nullptr);
    finished.groups.clear();

    const auto target = output.file ("out");
    EXPECT_EQ (actions.resaveFactorySubPresets (nodeID, group, target), 2);

    juce::StringArray written;
    for (const auto& file : target.findChildFiles (juce::File::findFiles, true))
        written.add (file.getRelativePathFrom (target));
    // Sorting gives a fixed order for the comparison whatever order the file system lists the
    // files in.
    written.sort (false);
    EXPECT_EQ (written, (juce::StringArray { "Factory/Air.xml", "Factory/Pack/Blue.xml" }));

    juce::String error;
    const auto blue = ZRTSubPresetActions::readSubPresetFile (target.getChildFile ("Factory/Pack/Blue.xml"), error);
    // The resaved Blue carries its file name as SubPresetName and the option 2 it was written
    // with, not the node's 4, so each file was loaded before it was written again.
    EXPECT_EQ (blue.getChildWithName ("Node_Properties").getProperty ("SubPresetName").toString(), "Blue");
    EXPECT_EQ ((int) blue.getChildWithName ("Node_Properties").getProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier), 2);

    EXPECT_EQ (voiceCountOption(), 4);
    EXPECT_EQ (nodeState()["SubPresetName"].toString(), "My own sound");
    EXPECT_EQ (counting.fadeOuts.load(), 0) << "the resave never fades";
    EXPECT_EQ (finished.groups.size(), 3) << "one per load and one for the state given back";

    // No such node: nothing is read, written or posted.
    finished.groups.clear();
    // Node 99 does not exist: the call returns 0, makes no output folder and posts no finished
    // message.
    EXPECT_EQ (actions.resaveFactorySubPresets (99, group, output.file ("none")), 0);
    EXPECT_FALSE (output.file ("none").exists());
    EXPECT_TRUE (finished.groups.isEmpty());
}

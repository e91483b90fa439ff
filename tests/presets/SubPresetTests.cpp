// Sub-presets through a real processor and real files in a temporary support folder: the
// listing order, menu items, the tree of a node, the file form, and loads with fades, messages,
// locks and bypass, including a load asked for from another thread.

#include "SubPresetTestFixture.h"

#include "audio/dsp/ZRTPellixNode.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/MessagePump.h"

#include <thread>

#include <unistd.h>

using namespace pellix::test;

namespace
{
// index is a ZRTParameters value, and the pointer returned for it is dereferenced without a check.
ZRTParameter& parameterOf (PellixAudioProcessor& processor, int index)
{
    return *processor.getParameterManagerInterface()->getParameterForID (index);
}

void setMapped (ZRTParameter& target, float mapped)
{
    // Converts a value in mapped units to a normalised one through the currently active mapping.
    // The same number, such as 9.0, therefore means a different setting under a different mapping.
    target.setValueNotifyingHost (static_cast<float> (target.getActiveMapping().toNormalised (mapped)));
}

/** Records on which threads a tree changed. */
struct ThreadRecorder final : juce::ValueTree::Listener
{
    // Counts every property change, and separately those made off the message thread.
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
    {
        ++changes;

        if (! juce::MessageManager::existsAndIsCurrentThread())
            ++offMessageThread;
    }

    int changes = 0;
    int offMessageThread = 0;
};
} // namespace

//==============================================================================
using SubPresetListing = SubPresetFixture;

TEST_F (SubPresetListing, FoldersInNaturalOrderEachWithItsFilesInNaturalOrder)
{
    // Natural order puts "Factory 2" before "Factory 10" and "Pad 1", "pad 2", "Pad 10" in numeric
    // order whatever their case. The .txt file and Loose.xml, which lies directly in the group
    // folder, are left out.
    writeText ("Factory 10/b.xml", "<x/>");
    writeText ("Factory 2/Pad 10.xml", "<x/>");
    writeText ("Factory 2/pad 2.xml", "<x/>");
    writeText ("Factory 2/Pad 1.xml", "<x/>");
    writeText ("Factory 2/readme.txt", "not listed");
    writeText ("Factory 2/Deep/Abyss.xml", "<x/>");
    writeText ("User/Mine.xml", "<x/>");
    writeText ("Loose.xml", "<x/>"); // directly in the group folder: not listed

    // A nested folder sorts by its own name among all folders.
    const juce::StringArray expected { "Factory 2/Deep/Abyss.xml", "Factory 2/Pad 1.xml", "Factory 2/pad 2.xml",
                                       "Factory 2/Pad 10.xml", "Factory 10/b.xml", "User/Mine.xml" };
    // "Deep" sorts before "Factory 2" among the folders, so Abyss comes first even though it is
    // nested inside Factory 2.
    EXPECT_EQ (relativePaths (actions._getMasterFileList (group), groupFolder()), expected);
}

TEST_F (SubPresetListing, LinksBetweenFoldersListEveryFileOnceUnderItsOwnFolder)
{
    writeText ("Factory/Pad.xml", "<x/>");
    writeText ("Factory/Deep/Abyss.xml", "<x/>");
    writeText ("User/Mine.xml", "<x/>");
    const auto elsewhere = supportFolder.getRoot().getChildFile ("Elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (elsewhere.getChildFile ("Lent.xml").replaceWithText ("<x/>"));

    // Makes a POSIX symbolic link below the group folder. A relative target is resolved from the
    // link's own folder.
    const auto link = [this] (const juce::String& relativePath, const juce::String& target)
    {
        const auto file = groupFolder().getChildFile (relativePath);
        ASSERT_EQ (::symlink (target.toRawUTF8(), file.getFullPathName().toRawUTF8()), 0) << relativePath;
    };

    // Links to a folder itself, to its parent and to the group; a folder linked into another
    // keeps its own place; a pack linked in from elsewhere is listed.
    link ("Factory/a", ".");
    link ("Factory/b", ".");
    link ("Factory/Deep/up", "..");
    link ("User/top", "../..");
    link ("Factory/Mine too", "../User");
    link ("Shared", elsewhere.getFullPathName());

    // A link to a file beside it lists that file once, in the listing's own order; a link to a
    // file outside the group is a sub-preset of its folder.
    ASSERT_TRUE (supportFolder.getRoot().getChildFile ("Loose.xml").replaceWithText ("<x/>"));
    link ("User/Twin.xml", "Mine.xml");
    link ("Factory/Loose.xml", supportFolder.getRoot().getChildFile ("Loose.xml").getFullPathName());

    // The self, parent and group links add neither duplicates nor an endless loop. "Mine too" adds
    // nothing because Mine.xml is listed under User. Shared/Lent.xml appears through its link,
    // Twin.xml is not listed beside Mine.xml, and Factory/Loose.xml, which points outside the
    // group, is listed.
    const juce::StringArray expected { "Factory/Deep/Abyss.xml", "Factory/Loose.xml", "Factory/Pad.xml", "Shared/Lent.xml",
                                       "User/Mine.xml" };
    EXPECT_EQ (relativePaths (actions._getMasterFileList (group), groupFolder()), expected);
}

TEST_F (SubPresetListing, NamesThatDifferOnlyInCaseAreDistinctFilesInAFixedOrder)
{
    // These names collide only on a case-insensitive file system; the test expects three separate
    // files.
    writeText ("User/warm.xml", "<x/>");
    writeText ("User/Warm.xml", "<x/>");
    writeText ("user/Cold.xml", "<x/>");

    const auto first = relativePaths (actions._getMasterFileList (group), groupFolder());
    // Upper case sorts before lower case at the first difference, so "User/Warm.xml" comes before
    // "User/warm.xml", and the "User" folder before "user".
    const juce::StringArray expected { "User/Warm.xml", "User/warm.xml", "user/Cold.xml" };
    EXPECT_EQ (first, expected);
    // A second listing equal to the first shows that the order is fixed.
    EXPECT_EQ (relativePaths (actions._getMasterFileList (group), groupFolder()), first);
}

TEST_F (SubPresetListing, GroupWithoutSubFoldersOrWithAnUnsafeNameListsNothing)
{
    // A file directly in the group folder is never listed, so a group with no subfolders lists
    // nothing.
    writeText ("Top.xml", "<x/>");
    EXPECT_TRUE (actions._getMasterFileList (group).isEmpty());

    // An empty name, "..", a name that climbs out and comes back, and a name with a separator all
    // give an empty listing.
    for (const auto* name : { "", "..", "../ZRTPellixNode", "a/b" })
    {
        EXPECT_TRUE (actions._getMasterFileList (name).isEmpty()) << name;
    }

    // Nothing was made outside the sub-preset folders.
    EXPECT_FALSE (supportFolder.getRoot().getChildFile ("Pellix").getChildFile ("a").exists());
}

TEST_F (SubPresetListing, MenuItemsShowCapitalisedNamesAndTickTheCurrentOne)
{
    struct Case
    {
        const char* fileName;
        const char* current;
        const char* text;
        bool ticked;
    };

    // The text drops ".xml" and capitalises words, and the tick compares names without regard to
    // case ("WARM PAD" ticks "Warm Pad"). An empty current name ticks nothing. The "deep lfo
    // sweep" case expects "Deep LFO Sweep", so the text is not a plain first-letter
    // capitalisation.
    const Case cases[] {
        { "warm pad.xml", "Warm Pad", "Warm Pad", true },
        { "warm pad.xml", "WARM PAD", "Warm Pad", true },
        { "warm pad.xml", "", "Warm Pad", false },
        { "deep lfo sweep.xml", "Deep LFO Sweep", "Deep LFO Sweep", true },
        { "Bright.xml", "Warm Pad", "Bright", false },
    };

    // The ids 7 onward are handed in and expected back unchanged in itemID.
    int id = 7;

    for (const auto& c : cases)
    {
        const auto item = actions.constructItemForPopupMenu (id, groupFolder().getChildFile (c.fileName), c.current);
        EXPECT_EQ (item.text, juce::String (c.text)) << c.fileName;
        EXPECT_EQ (item.itemID, id) << c.fileName;
        EXPECT_EQ (item.isTicked, c.ticked) << c.fileName << " / " << c.current;
        ++id;
    }
}

//==============================================================================
using SubPresetTree = SubPresetFixture;

TEST_F (SubPresetTree, BuildsMetaNodePropertiesAndParametersWithoutBypassed)
{
    // Bypass is set through the graph, so the test can check that the node state holds "Bypassed"
    // but the tree built from it does not.
    processor->getAudioGraphManagerInterface()->setNodeBypassed (nodeID, true);
    nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 4, nullptr);

    const auto tree = actions.getStandardSubPreset (nodeID, "Warm Pad");

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "ZRTPellixNode");
    // Exactly three children, in the order Meta, Node_Properties, Parameters.
    ASSERT_EQ (tree.getNumChildren(), 3);
    EXPECT_EQ (tree.getChild (0).getType().toString(), "Meta");
    EXPECT_EQ (tree.getChild (1).getType().toString(), "Node_Properties");
    EXPECT_EQ (tree.getChild (2).getType().toString(), "Parameters");

    // The name is set on the node first, so the tree carries it; bypass never goes in.
    EXPECT_EQ (nodeState()["SubPresetName"].toString(), "Warm Pad");
    const auto properties = tree.getChild (1);
    EXPECT_EQ (properties["SubPresetName"].toString(), "Warm Pad");
    EXPECT_EQ (static_cast<int> (properties["VoiceCountOption"]), 4);
    EXPECT_FALSE (properties.hasProperty ("Bypassed"));
    EXPECT_TRUE (nodeState().hasProperty ("Bypassed"));

    const auto parameters = tree.getChild (2);
    // One child per parameter in ZRTParameters order, so the DryWet index finds the DryWet child.
    ASSERT_EQ (parameters.getNumChildren(), ZRTParameters::NumParameters);
    EXPECT_EQ (parameters.getChild (ZRTParameters::DryWet).getType().toString(), "DryWet");
    EXPECT_TRUE (parameters.getChild (ZRTParameters::DryWet).hasProperty ("mapped_value"));

    // An unknown node id gives an invalid tree rather than an empty one.
    EXPECT_FALSE (actions.getStandardSubPreset (42, "Nothing").isValid());
}

TEST_F (SubPresetTree, FileFormIsUtf8XmlWithCrLfLinesWrappedAndMetaFirst)
{
    auto tree = actions.getStandardSubPreset (nodeID, "Warm Pad");
    // A tree with "Meta" elsewhere gets it moved to the front, filled in.
    tree.removeChild (tree.getChildWithName ("Meta"), nullptr);
    tree.appendChild (juce::ValueTree ("Meta"), nullptr);

    const auto file = groupFolder().getChildFile ("User").getChildFile ("Warm Pad.xml");
    ASSERT_TRUE (ZRTSubPresetActions::writeSubPresetFile (tree, file));

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Decodes the raw bytes as UTF-8 so that the checks see exactly what was written.
    const auto text = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), static_cast<int> (bytes.getSize()));

    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n")) << text.substring (0, 60);
    EXPECT_NE (static_cast<unsigned char> (bytes[0]), 0xef); // no byte-order mark
    // Once every CRLF pair is removed, no bare LF or CR is left, so every line ends in CRLF.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\r'));

    // Long start tags are wrapped: no line of the element holding many attributes is a single
    // line, and attribute lines are short.
    const auto lines = juce::StringArray::fromLines (text);
    // More than 15 lines for three children shows that long start tags were wrapped.
    EXPECT_GT (lines.size(), 15);

    const auto xml = juce::XmlDocument::parse (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "ZRTPellixNode");
    ASSERT_NE (xml->getFirstChildElement(), nullptr);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "Meta");
    // The Meta element moved to the front is filled in with the product id and version.
    EXPECT_EQ (xml->getFirstChildElement()->getStringAttribute ("PRODUCT_ID"), "pellix");
    EXPECT_EQ (xml->getFirstChildElement()->getStringAttribute ("VERSION"), "1.3.0");
    EXPECT_NE (xml->getChildByName ("Node_Properties"), nullptr);
    EXPECT_NE (xml->getChildByName ("Parameters"), nullptr);

    // The document is exactly JUCE's default text form of the tree written.
    EXPECT_EQ (text, xml->toString());

    // Written in one step: no temporary file is left beside it.
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (SubPresetTree, AFailedWriteLeavesWhatWasThere)
{
    const auto tree = actions.getStandardSubPreset (nodeID, "Blocked");

    // The target is a folder with content: the final rename fails, and the folder and its
    // content stay as they were, with no temporary file beside them.
    const auto target = groupFolder().getChildFile ("User").getChildFile ("Blocked.xml");
    // Blocked.xml is created as a folder holding keep.txt, so the write has to replace a folder it
    // may not remove.
    target.getChildFile ("keep.txt").create();
    EXPECT_FALSE (ZRTSubPresetActions::writeSubPresetFile (tree, target));
    EXPECT_TRUE (target.isDirectory());
    EXPECT_TRUE (target.getChildFile ("keep.txt").existsAsFile());
    // Zero plain files in User: the folder target is not one, and no temporary file is left.
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 0);

    // A parent that is a file: nothing written.
    const auto underFile = groupFolder().getChildFile ("plain").getChildFile ("x.xml");
    // "plain" is a file, so the target's parent cannot be a folder; the write fails and the file
    // keeps its text.
    groupFolder().getChildFile ("plain").replaceWithText ("a file");
    EXPECT_FALSE (ZRTSubPresetActions::writeSubPresetFile (tree, underFile));
    EXPECT_EQ (groupFolder().getChildFile ("plain").loadFileAsString(), "a file");
}

//==============================================================================
using SubPresetLoad = SubPresetFixture;

TEST_F (SubPresetLoad, SavedStateComesBackWithOneFadeOneMessageAndOneCount)
{
    auto& dryWet = parameterOf (*processor, ZRTParameters::DryWet);
    auto& rate = parameterOf (*processor, ZRTParameters::ModRate);
    // State A (option 4, mod bypass on, the second rate mapping, dry/wet 0.25, rate 9) is written
    // to Saved.xml. State B below changes every one of these values before the load.
    nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 4, nullptr);
    nodeState().setProperty (ZRTPellixNodeInfo::ModBypassPropertyIdentifier, true, nullptr);
    nodeState().setProperty (ZRTPellixNodeInfo::ModRateCurrentMappingPropertyIdentifier, 1, nullptr);
    node().stateInformationUpdated (false);
    setMapped (dryWet, 0.25f);
    setMapped (rate, 9.0f); // the tempo-synchronised mapping: a division index

    const auto file = groupFolder().getChildFile ("User").getChildFile ("Saved.xml");
    ASSERT_TRUE (ZRTSubPresetActions::writeSubPresetFile (actions.getStandardSubPreset (nodeID, "Saved"), file));

    nodeState().setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 0, nullptr);
    nodeState().setProperty (ZRTPellixNodeInfo::ModBypassPropertyIdentifier, false, nullptr);
    nodeState().setProperty (ZRTPellixNodeInfo::ModRateCurrentMappingPropertyIdentifier, 0, nullptr);
    nodeState().setProperty ("SubPresetName", "Other", nullptr);
    node().stateInformationUpdated (false);
    setMapped (dryWet, 0.9f);
    setMapped (rate, 2.0f);

    load (file);

    // The cast to a reference throws std::bad_cast if node 3 is not a ZRTPellixNode.
    auto& chorus = dynamic_cast<ZRTPellixNode&> (node());
    // The live properties show that the node itself took up the values, not just its state tree.
    EXPECT_EQ (chorus.getLiveProperties().voiceCountOption.load(), 4);
    EXPECT_TRUE (chorus.getLiveProperties().modBypass.load());
    EXPECT_EQ (nodeState()["SubPresetName"].toString(), "Saved");
    // Both the mapping index 1 and the value 9.0 in that mapping come back.
    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
    EXPECT_NEAR (rate.getMappedValue(), 9.0f, 1.0e-4f);
    EXPECT_NEAR (dryWet.getMappedValue(), 0.25f, 1.0e-5f);

    // One fade-out and one fade-in, one finished message for the group, one analytics event, and
    // the node is not left suspended.
    EXPECT_EQ (counting.fadeOuts.load(), 1);
    EXPECT_EQ (counting.fadeIns.load(), 1);
    EXPECT_EQ (finished.groups, juce::StringArray { group });
    EXPECT_EQ (counting.analytics.count (ZRTEventType::SubPresetLoaded), 1);
    EXPECT_FALSE (node().isSuspended());

    // Without fade (the re-save command): no fade, still the message and the count.
    load (file, false);
    EXPECT_EQ (counting.fadeOuts.load(), 1);
    EXPECT_EQ (counting.fadeIns.load(), 1);
    EXPECT_EQ (finished.groups.size(), 2);
    EXPECT_EQ (counting.analytics.count (ZRTEventType::SubPresetLoaded), 2);
}

TEST_F (SubPresetLoad, BypassIsNeverTakenFromTheFile)
{
    auto* graph = processor->getAudioGraphManagerInterface();
    // Hand-written files holding only Node_Properties, with opposite bypass values and different
    // voice counts.
    const auto bypassedFile = writeText ("User/Bypassed.xml",
                                         "<ZRTPellixNode><Node_Properties Bypassed=\"1\" VoiceCountOption=\"2\"/></ZRTPellixNode>");
    const auto activeFile = writeText ("User/Active.xml",
                                       "<ZRTPellixNode><Node_Properties Bypassed=\"0\" VoiceCountOption=\"3\"/></ZRTPellixNode>");

    // A node without a bypass record does not get one from the file.
    ASSERT_FALSE (nodeState().hasProperty ("Bypassed"));
    // A node with no Bypassed property stays without one, while the file's other property,
    // VoiceCountOption 2, is applied.
    load (bypassedFile);
    EXPECT_FALSE (nodeState().hasProperty ("Bypassed"));
    EXPECT_EQ (static_cast<int> (nodeState()["VoiceCountOption"]), 2);

    graph->setNodeBypassed (nodeID, true);
    load (activeFile);
    // Bypass stays as the graph set it in both directions, whatever the file says.
    EXPECT_TRUE (graph->getNodeBypassed (nodeID));
    EXPECT_EQ (static_cast<int> (nodeState()["VoiceCountOption"]), 3);

    graph->setNodeBypassed (nodeID, false);
    load (bypassedFile);
    EXPECT_FALSE (graph->getNodeBypassed (nodeID));
}

TEST_F (SubPresetLoad, LockedPropertiesAndParametersKeepTheirValues)
{
    auto* session = processor->getSessionInfo();
    auto& dryWet = parameterOf (*processor, ZRTParameters::DryWet);
    auto& width = parameterOf (*processor, ZRTParameters::Width);

    // VoiceCountOption is locked at 1 on this node and DryWet is locked as a parameter, while
    // OutputLimiterMode and Width stay free.
    nodeState().setProperty ("VoiceCountOption", 1, nullptr);
    session->setPropertyLocked (nodeID, "VoiceCountOption", true);
    session->setParameterLocked (dryWet.getIdentifier(), true);
    setMapped (dryWet, 0.3f);
    setMapped (width, 0.3f);

    load (writeText ("User/Locks.xml",
                     "<ZRTPellixNode><Node_Properties VoiceCountOption=\"5\" OutputLimiterMode=\"2\"/>"
                     "<Parameters><DryWet mapped_value=\"0.8\"/><Width mapped_value=\"0.6\"/></Parameters></ZRTPellixNode>"));

    // Locked entries keep 1 and 0.3, and the free ones take the file's 2 and 0.6.
    EXPECT_EQ (static_cast<int> (nodeState()["VoiceCountOption"]), 1);
    EXPECT_EQ (static_cast<int> (nodeState()["OutputLimiterMode"]), 2);
    EXPECT_NEAR (dryWet.getMappedValue(), 0.3f, 1.0e-5f);
    EXPECT_NEAR (width.getMappedValue(), 0.6f, 1.0e-5f);
}

TEST_F (SubPresetLoad, MissingFileIsIgnoredWithoutFadeOrMessage)
{
    // A copy, so the comparison below is against the state as it was and not against a handle that
    // shares it.
    const auto before = nodeState().createCopy();
    // A missing file, a default File and a folder: none is loaded.
    load (groupFolder().getChildFile ("User").getChildFile ("Gone.xml"));
    load (juce::File());
    load (groupFolder()); // a folder is no sub-preset file

    EXPECT_TRUE (nodeState().isEquivalentTo (before));
    EXPECT_EQ (counting.fadeOuts.load(), 0);
    EXPECT_EQ (counting.fadeIns.load(), 0);
    EXPECT_TRUE (finished.groups.isEmpty());
    EXPECT_EQ (counting.analytics.count (ZRTEventType::SubPresetLoaded), 0);
}

TEST_F (SubPresetLoad, ALoadAskedForOnAnotherThreadRunsOnTheMessageThread)
{
    const auto file = writeText ("User/Threaded.xml",
                                 "<ZRTPellixNode><Node_Properties VoiceCountOption=\"5\"/>"
                                 "<Parameters><Width mapped_value=\"0.2\"/></Parameters></ZRTPellixNode>");
    nodeState().setProperty ("VoiceCountOption", 0, nullptr);

    // The listener is attached to this handle, which is kept so that the same handle can remove it
    // at the end.
    ThreadRecorder recorder;
    auto state = nodeState();
    state.addListener (&recorder);

    auto function = actions.getStandardSubPresetLoadFunction (nodeID);
    // Asks for the load on a worker thread, which is joined before anything is checked.
    std::thread worker ([&]
                        {
                            auto copy = file;
                            actions.loadSubPreset (copy, function, group, true);
                        });
    worker.join();

    // Nothing happened on the worker; the load waits for the message loop.
    EXPECT_EQ (recorder.changes, 0);
    EXPECT_EQ (counting.fadeOuts.load(), 0);

    // Runs the message loop until the finished message arrives. The assertion fails if it never
    // comes.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return finished.groups.size() == 1; }));
    EXPECT_EQ (static_cast<int> (nodeState()["VoiceCountOption"]), 5);
    EXPECT_GT (recorder.changes, 0);
    // Every tree change happened on the message thread.
    EXPECT_EQ (recorder.offMessageThread, 0);
    EXPECT_EQ (counting.fadeOuts.load(), 1);
    EXPECT_EQ (counting.fadeIns.load(), 1);
    EXPECT_NEAR (parameterOf (*processor, ZRTParameters::Width).getMappedValue(), 0.2f, 1.0e-5f);

    // Removed before the recorder goes out of scope.
    state.removeListener (&recorder);
}

TEST_F (SubPresetLoad, ALoadFunctionOutlivingItsActionsDoesNothing)
{
    // The actions are destroyed when this lambda returns, so the load function returned outlives
    // them.
    auto function = [this]
    {
        ZRTSubPresetActions shortLived (&counting);
        return shortLived.getStandardSubPresetLoadFunction (nodeID);
    }();

    auto tree = juce::ValueTree::fromXml ("<ZRTPellixNode><Node_Properties VoiceCountOption=\"5\"/></ZRTPellixNode>");
    nodeState().setProperty ("VoiceCountOption", 0, nullptr);
    // Calling it leaves VoiceCountOption at 0: the function does nothing once its actions are
    // gone.
    function (tree);
    EXPECT_EQ (static_cast<int> (nodeState()["VoiceCountOption"]), 0);
}

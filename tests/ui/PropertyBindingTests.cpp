// The property binding: which tree a widget follows, what reaches it, what a write does (with
// and without a processor fade), and changes made on other threads.
#include "ui/BindingTestRig.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "core/ZRTGlobalInfo.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/MessagePump.h"
#include "ui/foundation/ZRTValueTreeControlBase.h"

#include <gtest/gtest.h>

#include <thread>

namespace pellix::test
{
namespace
{
namespace NodeInfo = ZRTPellixNodeInfo;

/** What reached a widget's update; outlives the widget. */
struct UpdateLog
{
    // One entry per call of the widget's update: the property the binding reported and the value
    // the widget read at that moment.
    struct Update
    {
        juce::Identifier property;
        // Read through getCurrentPropertyValue when the update runs, so it shows the tree as it is
        // then, not what the triggering write stored; the cross-thread test relies on this.
        juce::var valueWhenRun;
    };

    std::vector<Update> updates;
    // Starts true and can only drop to false, so one update off the message thread fails the
    // check.
    bool allOnMessageThread = true;
};

class PropertyWidget final : public juce::Component,
                             public ZRTValueTreeControlBase
{
public:
    PropertyWidget (ZRTProcessorInterface* processorInterfaceToUse, UpdateLog& logToUse)
        : ZRTValueTreeControlBase (processorInterfaceToUse), log (logToUse) {}
    // Detaches the binding while the widget is still whole; the tests that destroy a widget with
    // updates already posted expect none of them to reach it.
    ~PropertyWidget() override { stopListeningToValueTree(); }

    void updateFromValueTree (const juce::Identifier& property) override
    {
        log.allOnMessageThread = log.allOnMessageThread && juce::MessageManager::existsAndIsCurrentThread();
        log.updates.push_back ({ property, getCurrentPropertyValue() });
    }

private:
    // A reference, so the log must outlive the widget; every test declares its log before its
    // widgets.
    UpdateLog& log;
};

const juce::Identifier& voiceCount = NodeInfo::VoiceCountOptionPropertyIdentifier;
const juce::Identifier& smoothMode = NodeInfo::SmoothModeActivePropertyIdentifier;
constexpr int midiOutputNode = 5;

class PropertyBinding : public ::testing::Test
{
protected:
    // Supplies the services handed to each widget and the session, global and per-node trees the
    // tests write to.
    BindingTestRig rig;
    UpdateLog log;
};
} // namespace

TEST_F (PropertyBinding, ShowsTheStoredValueAtOnceAndFollowsWritesMadeThroughOtherHandles)
{
    // Stored before binding, so the update that setNodePropertyID runs at once must read 4.
    rig.nodeTree (effectNode).setProperty (voiceCount, 4, nullptr);

    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (effectNode, voiceCount);

    // Binding runs exactly one update synchronously, with no message pumping.
    ASSERT_EQ (log.updates.size(), 1u);
    EXPECT_EQ (log.updates[0].property, voiceCount);
    EXPECT_EQ (static_cast<int> (log.updates[0].valueWhenRun), 4);

    // The manager hands out a fresh handle each time; the binding still hears the tree.
    rig.nodeTree (effectNode).setProperty (voiceCount, 2, nullptr);
    // A write on the message thread reaches the widget before setProperty returns.
    ASSERT_EQ (log.updates.size(), 2u);
    EXPECT_EQ (static_cast<int> (log.updates[1].valueWhenRun), 2);
    EXPECT_EQ (static_cast<int> (widget.getCurrentPropertyValue()), 2);

    rig.nodeTree (effectNode).setProperty (smoothMode, false, nullptr); // another property
    // A change to a property the widget is not bound to adds no entry.
    EXPECT_EQ (log.updates.size(), 2u);
    EXPECT_TRUE (log.allOnMessageThread);
}

TEST_F (PropertyBinding, TheSentinelIdsPickTheSessionAndTheGlobalSettingsTrees)
{
    struct Case
    {
        const char* name;
        int nodeID;
        juce::ValueTree tree;
    };

    const juce::Identifier property { "TEST_BOUND_PROPERTY" };

    // SESSION_NODE_ID and GLOBAL_NODE_ID pick the session and global settings trees; an ordinary
    // node ID picks that node's tree, as a control.
    for (const auto& c : { Case { "session", SESSION_NODE_ID, rig.sessionTree() },
                           Case { "global settings", GLOBAL_NODE_ID, rig.globalTree() },
                           Case { "effect node", effectNode, rig.nodeTree (effectNode) } })
    {
        SCOPED_TRACE (c.name);
        UpdateLog caseLog;
        PropertyWidget widget (&rig.services, caseLog);
        widget.setNodePropertyID (c.nodeID, property);
        // Drops the binding's first update so only the write below is counted.
        caseLog.updates.clear();

        // A copy of a juce::ValueTree handle shares the tree's data, so this write and the read
        // below see what the widget sees.
        auto tree = c.tree;
        tree.setProperty (property, c.name, nullptr);

        ASSERT_EQ (caseLog.updates.size(), 1u);
        EXPECT_EQ (caseLog.updates[0].valueWhenRun.toString(), c.name);

        widget.setCurrentPropertyValue ("written");
        EXPECT_EQ (tree[property].toString(), "written");
    }
}

TEST_F (PropertyBinding, ARebindChangesThePropertyButKeepsTheFirstNodesTree)
{
    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (effectNode, voiceCount);
    widget.setNodePropertyID (midiOutputNode, smoothMode);

    // Both IDs are kept in order, yet reads and writes still go to the first node's tree, as the
    // checks below show.
    EXPECT_EQ (widget.nodeIDs, juce::Array<int> ({ effectNode, midiOutputNode }));
    EXPECT_EQ (widget.propertyID, smoothMode);
    ASSERT_EQ (log.updates.size(), 2u);
    EXPECT_EQ (log.updates[1].property, smoothMode);
    // The rebind's update reads the new property from effectNode's tree, not from
    // midiOutputNode's.
    EXPECT_EQ (log.updates[1].valueWhenRun, rig.nodeTree (effectNode)[smoothMode]);
    log.updates.clear();

    auto tree = rig.nodeTree (effectNode);
    // The old property is no longer heard after the rebind.
    tree.setProperty (voiceCount, 3, nullptr); // the old property
    EXPECT_TRUE (log.updates.empty());

    // Toggling makes a real change whatever was stored, so a notification must follow.
    tree.setProperty (smoothMode, ! static_cast<bool> (tree[smoothMode]), nullptr);
    ASSERT_EQ (log.updates.size(), 1u);

    widget.setCurrentPropertyValue (true);
    EXPECT_TRUE (static_cast<bool> (tree[smoothMode]));
}

TEST_F (PropertyBinding, APropertyOfTheSameNameInAChildTreeReachesTheWidget)
{
    const juce::Identifier property { "Locked" };
    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (SESSION_NODE_ID, property);
    log.updates.clear();

    // A child of the session tree; a change there with the bound name reaches the widget, while
    // "Unrelated" does not.
    auto child = rig.processor->getSessionInfo()->getOrCreateLockedPropertiesOfNode (effectNode);
    child.setProperty (property, true, nullptr);
    child.setProperty ("Unrelated", true, nullptr);

    ASSERT_EQ (log.updates.size(), 1u);
    EXPECT_EQ (log.updates[0].property, property);
}

TEST_F (PropertyBinding, AWidgetWithoutAPropertyHearsEveryProperty)
{
    PropertyWidget widget (&rig.services, log);
    // An empty Identifier sets no property filter.
    widget.setNodePropertyID (effectNode, {});
    log.updates.clear();

    auto tree = rig.nodeTree (effectNode);
    tree.setProperty (voiceCount, 5, nullptr);
    tree.setProperty (smoothMode, ! static_cast<bool> (tree[smoothMode]), nullptr);

    ASSERT_EQ (log.updates.size(), 2u);
    EXPECT_EQ (log.updates[0].property, voiceCount);
    EXPECT_EQ (log.updates[1].property, smoothMode);

    // With no property the write is ignored, so voiceCount keeps 5.
    widget.setCurrentPropertyValue (1); // no property to write
    EXPECT_EQ (static_cast<int> (tree[voiceCount]), 5);
}

TEST_F (PropertyBinding, WritesNotifyOnlyOnChangeAndFadeEveryTimeWhenAsked)
{
    struct Case
    {
        const char* name;
        bool fadeOnChange;
        int storedBefore;
        int written;
        int expectedNotifications;
        int expectedFades;
    };

    // Equal values notify nobody, since setting a ValueTree property to its current value sends no
    // change; a fade runs on each write while fadeOnChange is set, even when nothing changed.
    const Case cases[] {
        { "changed value, no fade", false, 1, 2, 1, 0 },
        { "equal value, no fade", false, 2, 2, 0, 0 },
        { "changed value, fade", true, 1, 2, 1, 1 },
        { "equal value, fade", true, 2, 2, 0, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // One rig serves every case, so the stored value is reset per case and fade counters are
        // compared as differences.
        auto tree = rig.nodeTree (effectNode);
        tree.setProperty (voiceCount, c.storedBefore, nullptr);

        UpdateLog caseLog;
        PropertyWidget widget (&rig.services, caseLog);
        widget.fadeOnChange = c.fadeOnChange;
        widget.setNodePropertyID (effectNode, voiceCount);
        caseLog.updates.clear();

        // Counts changes on the session tree, which the write must never touch.
        PropertyChangeCounter others (rig.sessionTree()); // unrelated tree: never told
        PropertyChangeCounter listener (tree);
        const auto fadeOutsBefore = rig.services.getWaitForFadeoutCount();
        const auto fadeInsBefore = rig.services.getFadeInCount();

        widget.setCurrentPropertyValue (c.written);

        EXPECT_EQ (static_cast<int> (tree[voiceCount]), c.written);
        EXPECT_EQ (listener.count, c.expectedNotifications);
        EXPECT_EQ (static_cast<int> (caseLog.updates.size()), c.expectedNotifications);
        EXPECT_EQ (others.count, 0);
        // Each fading write waits for one fade-out and then one fade-in.
        EXPECT_EQ (rig.services.getWaitForFadeoutCount() - fadeOutsBefore, c.expectedFades);
        EXPECT_EQ (rig.services.getFadeInCount() - fadeInsBefore, c.expectedFades);
    }
}

TEST_F (PropertyBinding, AnInvalidTreeReadsVoidAndWritesNothingButStillFades)
{
    PropertyWidget widget (&rig.services, log);
    widget.fadeOnChange = true;
    // 99 names no node the rig holds, so there is no valid tree; the first update still runs, with
    // a void value.
    widget.setNodePropertyID (99, voiceCount);

    ASSERT_EQ (log.updates.size(), 1u);
    EXPECT_TRUE (log.updates[0].valueWhenRun.isVoid());
    EXPECT_TRUE (widget.getCurrentPropertyValue().isVoid());

    // Nothing is stored (the read stays void), yet the fade pair still runs once; absolute counts
    // hold because the fixture is fresh.
    widget.setCurrentPropertyValue (4);
    EXPECT_TRUE (widget.getCurrentPropertyValue().isVoid());
    EXPECT_EQ (rig.services.getWaitForFadeoutCount(), 1);
    EXPECT_EQ (rig.services.getFadeInCount(), 1);
}

TEST_F (PropertyBinding, AGlobalSettingWrittenByAWidgetIsSaved)
{
    using namespace ZRTGlobalInfoDefines;
    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (GLOBAL_NODE_ID, FRAME_RATE_INDEX);

    widget.setCurrentPropertyValue (0);

    // Index 0 sets the reported rate to 15 Hz, and the widget hears its own write.
    EXPECT_DOUBLE_EQ (rig.services.getGlobalInfo()->getFrameRateIntervalHz(), 15.0);
    EXPECT_EQ (static_cast<int> (log.updates.back().valueWhenRun), 0);

    // What the next instance reads.
    ZRTGlobalInfo reread (nullptr);
    // A fresh instance reads the saved value; the default 2 differs from 0, so 0 here can only
    // come from storage.
    EXPECT_EQ (static_cast<int> (reread.getSetting (FRAME_RATE_INDEX, 2)), 0);
}

TEST_F (PropertyBinding, AWidgetThatStoppedListeningHearsNothing)
{
    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (effectNode, voiceCount);
    widget.stopListeningToValueTree();
    log.updates.clear();

    rig.nodeTree (effectNode).setProperty (voiceCount, 6, nullptr);
    EXPECT_TRUE (log.updates.empty());
}

//==============================================================================
TEST (PropertyBindingThreads, AWriteFromAnotherThreadReachesTheWidgetLaterOnTheMessageThread)
{
    BindingTestRig rig;
    UpdateLog log;
    PropertyWidget widget (&rig.services, log);
    // Shares the log but follows another property the writer never touches; an entry from it would
    // break the checks below.
    PropertyWidget unrelated (&rig.services, log);
    widget.setNodePropertyID (effectNode, voiceCount);
    unrelated.setNodePropertyID (effectNode, NodeInfo::FilterBypassPropertyIdentifier);
    log.updates.clear();

    auto tree = rig.nodeTree (effectNode);
    // Captured by value and mutable because setProperty is non-const; the copy still refers to the
    // same tree.
    std::thread writer ([tree]() mutable
                        {
                            tree.setProperty (voiceCount, 2, nullptr);
                            tree.setProperty (smoothMode, ! static_cast<bool> (tree[smoothMode]), nullptr);
                            tree.setProperty (voiceCount, 5, nullptr);
                        });
    writer.join();

    // Changes made off the message thread are posted, not delivered, so nothing is logged before
    // pumping.
    EXPECT_TRUE (log.updates.empty()); // nothing ran on the writer's thread

    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.updates.size() >= 2; }));
    // Keeps pumping past the condition to catch any extra update.
    pumpMessagesFor (50);

    // One per voiceCount write; the smoothMode toggle and the unrelated widget add none.
    ASSERT_EQ (log.updates.size(), 2u);
    for (const auto& update : log.updates)
    {
        EXPECT_EQ (update.property, voiceCount);
        // Both read 5 because the value is read when the posted update runs, after the last write.
        EXPECT_EQ (static_cast<int> (update.valueWhenRun), 5); // read when the update runs
    }
    EXPECT_TRUE (log.allOnMessageThread);
}

TEST (PropertyBindingThreads, UpdatesPostedForADestroyedWidgetAreDropped)
{
    BindingTestRig rig;
    UpdateLog log;
    const juce::Identifier property { "TEST_BOUND_PROPERTY" };

    for (const int nodeID : { effectNode, SESSION_NODE_ID, GLOBAL_NODE_ID })
    {
        {
            PropertyWidget widget (&rig.services, log);
            widget.setNodePropertyID (nodeID, property);
            log.updates.clear();

            // The tree the binding follows for this nodeID, chosen as in the sentinel test.
            auto target = nodeID == SESSION_NODE_ID  ? rig.sessionTree()
                          : nodeID == GLOBAL_NODE_ID ? rig.globalTree()
                                                     : rig.nodeTree (nodeID);
            std::thread writer ([target, property]() mutable
                                {
                                    // Each of the 20 values differs from the last, so every write
                                    // is a real change that posts an update.
                                    for (int i = 0; i < 20; ++i)
                                        target.setProperty (property, i, nullptr);
                                });
            // The writer finishes and the widget is destroyed at the scope's end before any
            // message is pumped.
            writer.join();
        }

        // Any update still queued for the destroyed widget would run here and write to the log.
        pumpMessagesFor (100);
        EXPECT_TRUE (log.updates.empty()) << nodeID;
    }
}

TEST (PropertyBindingThreads, AWidgetThatStoppedListeningDropsUpdatesAlreadyPosted)
{
    BindingTestRig rig;
    UpdateLog log;
    PropertyWidget widget (&rig.services, log);
    widget.setNodePropertyID (effectNode, voiceCount);
    log.updates.clear();

    std::thread writer ([tree = rig.nodeTree (effectNode)]() mutable { tree.setProperty (voiceCount, 7, nullptr); });
    writer.join();
    // Stops after the update is posted but before it runs.
    widget.stopListeningToValueTree();

    pumpMessagesFor (100);
    EXPECT_TRUE (log.updates.empty());
}
} // namespace pellix::test

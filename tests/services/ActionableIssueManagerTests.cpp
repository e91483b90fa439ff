// The issue queue: insertion, activation, removal, navigation, identity and its messages.
#include <gtest/gtest.h>

#include "services/ServicesTestProcessor.h"
#include "services/ZRTIssues.h"

#include "support/HandOffThread.h"
#include "support/MessagePump.h"

#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <thread>

namespace
{
using namespace ZRTIssues;
using pellix::test::issueMessageNames;
using pellix::test::MessageRecorder;
using pellix::test::ServicesTestProcessor;

/** A skippable (or unskippable) issue named by its message. */
class NamedIssue : public IssueBase
{
public:
    // Passes no processor to the base; these issues carry only the name and the flag that the
    // queue tests depend on.
    NamedIssue (juce::String name, bool unskippable) : IssueBase (nullptr), mName (std::move (name)), mUnskippable (unskippable) {}

    // Gives a single Dismiss button whose action returns true. No test here presses it.
    std::vector<ButtonDescription> getButtonDescriptions() override { return { { "Dismiss", [] { return true; } } }; }
    // The name doubles as the message. EqualityFollowsIdentifyingStringsNotHashes expects an issue
    // named "A" to carry std::hash of "A", so two NamedIssues with one name count as equal issues.
    juce::String getMessageToUser() override { return mName; }
    // make sets this for keys starting with "U". The navigation cases expect such an issue to keep
    // its place against skippable ones.
    bool isUnskippable() override { return mUnskippable; }

private:
    juce::String mName;
    bool mUnskippable;
};

class IssueQueue : public ::testing::Test
{
protected:
    // Builds the issue a script key asks for and records it under that key, so later steps and the
    // printed queue can refer to it by key.
    std::shared_ptr<IssueBase> make (const juce::String& key)
    {
        // Keys: S* skippable, U* unskippable, CF connection failed, NDA missing folder,
        // N* notification, Y* question.
        std::shared_ptr<IssueBase> issue;

        // "CF" and "NDA" are tested before the prefixes because "NDA" starts with "N" and would
        // otherwise become a Notification.
        if (key == "CF")
            issue = std::make_shared<ConnectionFailed> (&processor);
        else if (key == "NDA")
            issue = std::make_shared<NoDiskAccess> (&processor);
        else if (key.startsWith ("N"))
            issue = std::make_shared<Notification> (&processor, key, "", "");
        else if (key.startsWith ("Y"))
            issue = std::make_shared<YesNo> (&processor, key, "", "", [] {});
        else
            issue = std::make_shared<NamedIssue> (key, key.startsWith ("U"));

        // std::map::emplace ignores a second object under a key already present. In "+CF", "+CF"
        // the second ConnectionFailed is never recorded, and keyOf would print "?" if it were the
        // one left in the queue.
        objects.emplace (key, issue); // the first object of a key is the one that can be queued
        return issue;
    }

    // at throws for a key that make never built, so a script that pops or activates a key before
    // adding it fails the test.
    std::shared_ptr<IssueBase> get (const juce::String& key) { return objects.at (key); }

    // Finds the key by pointer, not by equality. "?" marks an object that make did not build, such
    // as an impostor that somehow got queued.
    juce::String keyOf (const std::shared_ptr<IssueBase>& issue) const
    {
        for (const auto& [key, object] : objects)
            if (object == issue)
                return key;

        return "?";
    }

    // Prints the queue in order as comma-joined keys; an empty queue gives "".
    juce::String queueText()
    {
        juce::StringArray keys;

        for (const auto& issue : manager().getAllIssues())
            keys.add (keyOf (issue));

        return keys.joinIntoString (",");
    }

    // "-" stands for no active issue.
    juce::String activeKey() { return manager().getActiveIssue() ? keyOf (manager().getActiveIssue()) : "-"; }

    /** Runs a script: "+K" adds with popup, "~K" adds without popup, "-K" pops, "=K" sets active,
        ">" and "<" move forwards and backwards, "E" closes the editor. */
    void run (const juce::StringArray& steps)
    {
        for (const auto& step : steps)
        {
            // The first character is the operation and the rest is the key. For ">", "<" and "E"
            // the key is empty and unused.
            const auto op = step.substring (0, 1);
            const auto key = step.substring (1);

            // "+" and "~" differ only in the popup argument. The third argument, postChange, stays
            // true; MessagesFollowEveryChange shows that false suppresses every message.
            if (op == "+")
                manager().addActionableIssue (make (key), true, true);
            else if (op == "~")
                manager().addActionableIssue (make (key), false, true);
            else if (op == "-")
                manager().popActionableIssue (get (key));
            else if (op == "=")
                manager().setActiveIssue (get (key));
            else if (op == ">")
                manager().incrementActiveIssue (false);
            else if (op == "<")
                manager().incrementActiveIssue (true);
            else if (op == "E")
                manager().editorDestroyed();
        }
    }

    ZRTActionableIssueManager& manager() { return processor.issues(); }

    ServicesTestProcessor processor;
    // Records the names of issue messages posted through this processor. The cases clear it before
    // the steps they check.
    MessageRecorder recorder { &processor, issueMessageNames };
    // Maps each script key to the first object built under it. It is cleared per case so keys can
    // be reused.
    std::map<juce::String, std::shared_ptr<IssueBase>> objects;
};

struct QueueCase
{
    const char* label;
    juce::StringArray steps;
    juce::String expectedQueue;
    juce::String expectedActive;
};

TEST_F (IssueQueue, InsertionActivationRemovalAndNavigation)
{
    // Worked example for "without popup": +S1 becomes active; ~S2 goes right after the active S1,
    // giving S1,S2; ~S3 also goes right after S1, giving S1,S3,S2. With a popup, +S4 lands in that
    // same place and becomes active.
    const QueueCase cases[] = {
        { "equal issues are queued once", { "+CF", "+CF" }, "CF", "CF" },
        { "without popup waits behind the active issue", { "+S1", "~S2", "~S3" }, "S1,S3,S2", "S1" },
        { "with popup takes over", { "+S1", "~S2", "~S3", "+S4" }, "S1,S4,S3,S2", "S4" },
        { "skippable does not displace unskippable", { "+N1", "+S1" }, "N1,S1", "N1" },
        { "unskippable takes over from unskippable", { "+N1", "+N2" }, "N1,N2", "N2" },
        { "missing folder keeps the active place", { "+NDA", "+S1" }, "NDA,S1", "NDA" },
        { "missing folder is activated instead of a notice", { "+NDA", "+S1", "+N1" }, "NDA,N1,S1", "NDA" },
        { "popping the active last issue wraps to the first", { "+A", "+B", "+C", "-C" }, "A,B", "A" },
        { "popping another issue keeps the active one", { "+A", "~B", "-B" }, "A", "A" },
        { "popping the active middle issue moves on", { "+A", "+B", "+C", "=B", "-B" }, "A,C", "C" },
        { "popping next to unskippables activates the last of them", { "+U1", "~U2", "~S1", "=S1", "-S1" }, "U1,U2", "U2" },
        { "popping the only issue empties the queue", { "+A", "-A" }, "", "-" },
        { "backwards from the first wraps to the last", { "+A", "+B", "+C", "=A", "<" }, "A,B,C", "C" },
        { "forwards from the last wraps to the first", { "+A", "+B", "+C", ">" }, "A,B,C", "A" },
        { "one issue stays active either way", { "+A", ">", "<" }, "A", "A" },
        { "closing the editor drops only questions", { "+Y1", "~CF", "~Y2", "E" }, "CF", "CF" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Clears the keys first, so a key reused by this case maps to the new object and not to
        // one from an earlier case.
        objects.clear();

        // Pops whatever the previous case left. The ASSERT then stops the case if the queue did
        // not empty.
        for (const auto& issue : manager().getAllIssues())
            manager().popActionableIssue (issue);

        ASSERT_EQ (manager().getNumIssues(), 0);
        run (c.steps);

        EXPECT_EQ (queueText(), c.expectedQueue);
        EXPECT_EQ (activeKey(), c.expectedActive);
        // The expected count comes from the expected text. An empty text has to count as zero
        // tokens here, which the case that empties the queue relies on.
        EXPECT_EQ (manager().getNumIssues(), juce::StringArray::fromTokens (c.expectedQueue, ",", "").size());
        EXPECT_EQ (manager().hasIssuesInQueue(), c.expectedQueue.isNotEmpty());
    }
}

TEST_F (IssueQueue, PositionsContainmentAndEditorQuestions)
{
    // Positions are 1-based, and 0 means an empty queue.
    EXPECT_EQ (manager().getActiveIssuePosition(), 0);
    EXPECT_EQ (manager().getActiveIssue(), nullptr);
    EXPECT_FALSE (manager().shouldShowOnEditorConstruction());
    EXPECT_FALSE (manager().hasAnyUnskippableIssues());

    run ({ "+A", "~B", "~C" });
    EXPECT_EQ (manager().getActiveIssuePosition(), 1);
    run ({ "=B" });
    // Each add without a popup goes right after the active A, so the queue is A,C,B and B is
    // third.
    EXPECT_EQ (manager().getActiveIssuePosition(), 3) << "B was inserted after A, before C";
    // A queue of skippable issues is enough to show the popup when the editor opens. The empty
    // queue above was not.
    EXPECT_TRUE (manager().shouldShowOnEditorConstruction());
    EXPECT_FALSE (manager().hasAnyUnskippableIssues());

    EXPECT_TRUE (manager().containsIssue (get ("A")));
    // pop and setActive find a separately built equal issue (see
    // EqualityFollowsIdentifyingStringsNotHashes), but containsIssue does not.
    EXPECT_FALSE (manager().containsIssue (std::make_shared<NamedIssue> ("A", false))) << "containment is by object";

    run ({ "~N1" });
    // N1 is a Notification, which the queue treats as unskippable, as "skippable does not displace
    // unskippable" shows.
    EXPECT_TRUE (manager().hasAnyUnskippableIssues());
}

TEST_F (IssueQueue, MessagesFollowEveryChange)
{
    // Each case runs its setup before the recorder is cleared, so only the messages posted by the
    // steps are compared.
    const struct
    {
        const char* label;
        juce::StringArray setup;
        juce::StringArray steps;
        juce::StringArray expected;
    } cases[] = {
        { "add with popup", {}, { "+A" }, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP" } },
        { "add without popup", {}, { "~A" }, { "ACTIONABLE_ISSUE_QUEUE_CHANGED" } },
        { "equal issue again asks only for the popup", { "+CF" }, { "+CF" }, { "SHOW_ACTIONABLE_ISSUE_POPUP" } },
        { "equal issue without popup posts nothing", { "+CF" }, { "~CF" }, {} },
        { "skippable behind an unskippable still asks for the popup", { "+N1" }, { "+S1" },
          { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "SHOW_ACTIONABLE_ISSUE_POPUP" } },
        { "popping the active issue moves on, then removes", { "+A", "~B" }, { "-A" },
          { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "ACTIONABLE_ISSUE_QUEUE_CHANGED" } },
        { "popping another issue", { "+A", "~B" }, { "-B" }, { "ACTIONABLE_ISSUE_QUEUE_CHANGED" } },
        { "navigation", { "+A", "~B" }, { ">", "<" }, { "ACTIONABLE_ISSUE_QUEUE_CHANGED", "ACTIONABLE_ISSUE_QUEUE_CHANGED" } },
        { "setting the active issue", { "+A", "~B" }, { "=B" }, { "ACTIONABLE_ISSUE_QUEUE_CHANGED" } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        objects.clear();

        for (const auto& issue : manager().getAllIssues())
            manager().popActionableIssue (issue);

        run (c.setup);
        // Clearing here drops the setup's messages. Without it, every case would also list the
        // setup's changes and popups.
        recorder.clear();
        run (c.steps);
        EXPECT_EQ (recorder.mNames, c.expected);
    }

    // No queue, no change: nothing is posted.
    recorder.clear();
    // A pop and a setActive of issues never queued change nothing, so nothing is posted.
    manager().popActionableIssue (std::make_shared<NamedIssue> ("never queued", false));
    manager().setActiveIssue (std::make_shared<NamedIssue> ("never queued", false));
    // A null issue is ignored without a message.
    manager().addActionableIssue (nullptr, true, true);
    // postChange false queues the issue and makes it active but posts neither message.
    manager().addActionableIssue (make ("Quiet"), true, false);
    EXPECT_TRUE (recorder.mNames.isEmpty());
    EXPECT_EQ (activeKey(), "Quiet") << "postChange false still queues and activates";
}

TEST_F (IssueQueue, EqualityFollowsIdentifyingStringsNotHashes)
{
    run ({ "+A", "~B" });
    // The hash field is atomic and is read with load().
    const auto hashOfA = get ("A")->mHash.load();
    EXPECT_EQ (hashOfA, std::hash<std::string> {} ("A"));

    // A different issue that happens to carry the same hash is not A.
    auto impostor = std::make_shared<NamedIssue> ("not A", false);
    // The impostor shares A's hash but not A's identifying string. The queue and the active issue
    // must stay as they were, which shows the hash alone decides nothing.
    impostor->mHash = hashOfA;
    manager().popActionableIssue (impostor);
    manager().setActiveIssue (impostor);
    EXPECT_EQ (queueText(), "A,B");
    EXPECT_EQ (activeKey(), "A");

    // An equal issue built separately finds the queued one.
    manager().setActiveIssue (std::make_shared<NamedIssue> ("B", false));
    // A new "B" finds the queued B by its identifying string, so activeKey maps it back to the
    // original object.
    EXPECT_EQ (activeKey(), "B");
    manager().popActionableIssue (std::make_shared<NamedIssue> ("B", false));
    EXPECT_EQ (queueText(), "A");
}

TEST_F (IssueQueue, ListenersMayCallBackIntoTheManager)
{
    // A listener that reads and navigates inside the change messages (as the popup does).
    int seen = 0;

    // Calls back into the manager from inside its own change message. The run can finish only if
    // the manager holds nothing these reads need while it delivers.
    struct Reentrant : ZRTMessageListener
    {
        Reentrant (ServicesTestProcessor* p, int& counter) : ZRTMessageListener (p), mProcessor (p), mCounter (counter)
        {
            listenToMessage ("ACTIONABLE_ISSUE_QUEUE_CHANGED");
        }

        void messageReceived (const ZRTMessage*) override
        {
            ++mCounter;
            mProcessor->issues().getActiveIssuePosition();
            mProcessor->issues().getAllIssues();
        }

        ServicesTestProcessor* mProcessor;
        int& mCounter;
    } reentrant (&processor, seen);

    run ({ "+A", "+B", "-B", "-A" });
    EXPECT_EQ (manager().getNumIssues(), 0);
    // The check is at least 4 and not exactly 4 because popping the active issue posts two
    // changes, as MessagesFollowEveryChange expects.
    EXPECT_GE (seen, 4);
}

TEST (IssueQueueThreads, ConcurrentAddsPopsAndReadsKeepTheQueueConsistent)
{
    ServicesTestProcessor processor;
    auto& manager = processor.issues();
    std::atomic<bool> go { false };
    std::vector<std::thread> threads;

    for (int t = 0; t < 4; ++t)
    {
        // Each thread makes only seven distinct names (i % 7), so equal issues are added and
        // popped again and again under contention. Every fifth issue is unskippable, and every
        // other one asks for the popup.
        threads.emplace_back ([&, t]
        {
            // Holds every thread until go is set so that all four start together.
            while (! go.load())
                std::this_thread::yield();

            for (int i = 0; i < 300; ++i)
            {
                auto issue = std::make_shared<NamedIssue> ("T" + juce::String (t) + "-" + juce::String (i % 7), (i % 5) == 0);
                manager.addActionableIssue (issue, (i % 2) == 0, true);
                manager.incrementActiveIssue ((i % 3) == 0);
                manager.getActiveIssuePosition();

                // Pops the object just built, but with seven repeating names it may match an equal
                // issue queued earlier by this same thread.
                if ((i % 4) == 0)
                    manager.popActionableIssue (issue);
            }
        });
    }

    go = true;

    for (auto& thread : threads)
        thread.join();

    // Deliver the change messages posted from the worker threads.
    pellix::test::pumpMessagesFor (50);

    // Checks the invariants the contention must not break: no two equal issues, a count that
    // agrees with the list, and an active position within 1..size whenever anything is queued.
    const auto all = manager.getAllIssues();
    std::set<std::string> identities;

    for (const auto& issue : all)
        EXPECT_TRUE (identities.insert (issue->getUniqueHashableString()).second) << "no two equal issues";

    EXPECT_EQ ((int) all.size(), manager.getNumIssues());

    if (! all.empty())
    {
        EXPECT_GE (manager.getActiveIssuePosition(), 1);
        EXPECT_LE (manager.getActiveIssuePosition(), (int) all.size());
    }
}
} // namespace

namespace
{
/** Hears the queue's messages on the message thread and, for each, has another thread read
    the queue while it waits (as the popup and the bell wait for the OpenGL render thread, which
    reads the queue while it paints). */
class WaitingListener : public ZRTMessageListener
{
public:
    // Listens to every issue message name, so both the change and the popup messages are counted
    // and read.
    explicit WaitingListener (ServicesTestProcessor& processor) : ZRTMessageListener (&processor), mProcessor (processor)
    {
        for (const auto& name : issueMessageNames)
            listenToMessage (name);
    }

    void messageReceived (const ZRTMessage* message) override
    {
        // Counts each delivery; the test resets this before every step.
        ++mMessages;

        // Generous: the helper needs nothing but the queue. A helper still stuck from the last
        // message counts as blocked again.
        if (! mHelper.isIdle() || ! mHelper.runAndWait ([this] { mSeenByHelper = mProcessor.issues().getNumIssues(); }, 10000))
            mBlocked.add (message->name);
    }

    /** Waits, without a bound, for the helper's last read (call it outside any delivery). */
    void finishReading() { mHelper.finish(); }

    // The deliveries seen since the test last reset this count.
    int mMessages = 0;
    // -1 means the helper has not read the queue yet. Afterwards it holds the count the helper
    // saw.
    std::atomic<int> mSeenByHelper { -1 };
    // Names of the messages during which the helper's read did not finish within its bound.
    juce::StringArray mBlocked;

private:
    ServicesTestProcessor& mProcessor;
    pellix::test::HandOffThread mHelper;
};
} // namespace

TEST (IssueQueueThreads, ChangeMessagesArriveWithTheQueueUnlocked)
{
    ServicesTestProcessor processor;
    auto& manager = processor.issues();
    auto first = std::make_shared<NamedIssue> ("first", false);
    auto second = std::make_shared<NamedIssue> ("second", false);
    // A YesNo question, the only kind that closing the editor removes.
    auto question = std::make_shared<YesNo> (&processor, "Overwrite?", "", "", [] {});

    const struct
    {
        const char* label;
        std::function<void()> change;
        int messages;
    } steps[] = {
        { "adding with the popup", [&] { manager.addActionableIssue (first, true, true); }, 2 },
        { "adding behind the active issue", [&] { manager.addActionableIssue (second, false, true); }, 1 },
        { "adding an equal issue again", [&] { manager.addActionableIssue (std::make_shared<NamedIssue> ("first", false), true, true); }, 1 },
        { "setting the active issue", [&] { manager.setActiveIssue (second); }, 1 },
        { "stepping", [&] { manager.incrementActiveIssue (false); }, 1 },
        { "popping the active issue", [&] { manager.popActionableIssue (manager.getActiveIssue()); }, 2 },
        { "closing the editor", [&] { manager.addActionableIssue (question, false, false); manager.editorDestroyed(); }, 1 },
    };

    // Created after the steps, but it listens before any step runs.
    WaitingListener listener (processor);

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.label);
        listener.mMessages = 0;
        // Expected counts are worked out as follows. An equal issue again posts only the popup, so
        // 1. Popping the active issue moves on and then removes, so 2. A quiet add followed by
        // closing the editor posts only the removal of the question, so 1.
        step.change();
        // Waits for the helper's last read before checking what it saw.
        listener.finishReading();
        EXPECT_EQ (listener.mMessages, step.messages);
        EXPECT_TRUE (listener.mBlocked.isEmpty()) << "reading waited during " << listener.mBlocked.joinIntoString (", ");
        // The helper reads inside delivery, so a match shows that each message arrives after its
        // change is already applied.
        EXPECT_EQ (listener.mSeenByHelper.load(), manager.getNumIssues()) << "the helper read the queue as it is after the change";

        // Each blocked read costs the whole bound: one step shows it.
        if (::testing::Test::HasFailure())
            break;
    }
}

// Mixes changes delivered at once on the message thread with changes delivered later from worker
// threads. Both paths reach the same reading listener.
TEST (IssueQueueThreads, NoticesFromWorkersAndTheMessageThreadTakeTheLocksInOneOrder)
{
    // The popup reads the queue on every change, delivered at once for issues queued on the
    // message thread and later for those queued on workers. ThreadSanitizer reports a lock-order
    // inversion if one path holds the queue while delivering and the other the bus while reading.
    ServicesTestProcessor processor;
    auto& manager = processor.issues();
    int changes = 0;
    size_t lastSeen = 0;
    // Stands in for the popup with a plain listener whose callback reads the queue.
    ZRTMessageListener popup (&processor);
    popup.mCallback = [&] (const ZRTMessage*)
    {
        ++changes;
        lastSeen = manager.getAllIssues().size();
        manager.getActiveIssuePosition();
    };
    popup.listenToMessage ("ACTIONABLE_ISSUE_QUEUE_CHANGED");

    std::atomic<int> workersDone { 0 };
    std::vector<std::thread> workers;

    // Two workers each add 50 differently named issues without a popup, so every add is a real
    // change.
    for (int t = 0; t < 2; ++t)
        workers.emplace_back ([&, t]
        {
            for (int i = 0; i < 50; ++i)
                manager.addActionableIssue (std::make_shared<NamedIssue> ("worker " + juce::String (t) + "-" + juce::String (i), false),
                                            false, true);

            ++workersDone;
        });

    for (int i = 0; i < 50; ++i)
    {
        // The distinct second argument keeps the 50 notices apart. The expected total of 150
        // requires all 50 to be queued.
        manager.addActionableIssue (std::make_shared<Notification> (&processor, "Preset not saved", juce::String (i), ""), true, true);
        // Pumps between adds so that message-thread deliveries interleave with the workers'
        // deferred ones.
        pellix::test::pumpMessagesFor (1);
    }

    for (auto& worker : workers)
        worker.join();

    // Every deferred change reaches the popup, which then sees the whole queue.
    ASSERT_TRUE (pellix::test::pumpMessagesUntil ([&] { return changes >= 150; }, 30000)) << changes << " changes seen";
    pellix::test::pumpMessagesFor (50);
    // 150 is the sum of 2 workers × 50 issues and the 50 notices from the message thread.
    EXPECT_EQ (manager.getNumIssues(), 150);
    // The last change delivered saw the whole queue.
    EXPECT_EQ (lastSeen, (size_t) 150);
}

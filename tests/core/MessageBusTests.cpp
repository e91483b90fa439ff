// The message bus: delivery thread, order, weak references and hand-offs from other threads.
#include <gtest/gtest.h>

#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManager.h"
#include "support/CoreServicesHarness.h"
#include "support/HandOffThread.h"
#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using pellix::test::CoreServicesHarness;
using pellix::test::pumpMessagesFor;
using pellix::test::pumpMessagesUntil;

namespace
{
/** Records what it receives, in a log shared by several listeners. */
class RecordingListener : public ZRTMessageListener
{
public:
    // Keeps a reference to the caller's log, so that vector must outlive the listener. Several
    // listeners share one log so the tests can check the order of deliveries across all of them.
    RecordingListener (ZRTProcessorInterface* pi, std::vector<juce::String>& log, juce::String id)
        : ZRTMessageListener (pi), mLog (log), mId (std::move (id)) {}

    // Checks that each delivery runs on the message thread, appends "id:name:value1" to the shared
    // log and counts it, then runs the optional hook. The hook runs after logging, so anything it
    // posts or changes appears after this entry.
    void messageReceived (const ZRTMessage* message) override
    {
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        // An empty value1 prints as nothing, which is why a post with no value logs as
        // "waiting:GO:".
        mLog.push_back (mId + ":" + message->name + ":" + message->value1.toString());
        ++mCount;

        if (onMessage)
            onMessage (*message);
    }

    std::function<void (const ZRTMessage&)> onMessage;
    // Atomic because the deferred and threaded tests read it inside pump predicates to wait until
    // the expected number of deliveries has arrived.
    std::atomic<int> mCount { 0 };

private:
    std::vector<juce::String>& mLog;
    juce::String mId;
};

class MessageBus : public ::testing::Test
{
protected:
    CoreServicesHarness harness;
    // Bound to the harness's bus. Members initialise in declaration order, so harness has to stay
    // declared before this reference.
    ZRTMessageManager& bus = harness.getMessageManager();
    std::vector<juce::String> log;

    std::unique_ptr<RecordingListener> makeListener (const juce::String& id)
    {
        // Passes the harness as the processor interface, so the listener subscribes through this
        // fixture's bus and unsubscribes from it when destroyed.
        return std::make_unique<RecordingListener> (&harness, log, id);
    }
};
} // namespace

// A post from the message thread is expected to deliver synchronously: the log is checked right
// after postMessage, with no message pumping.
TEST_F (MessageBus, PostOnMessageThreadIsDeliveredBeforeReturning)
{
    auto a = makeListener ("a");
    a->listenToMessage ("PING");

    bus.postMessage ("PING", 7);

    ASSERT_EQ (log.size(), 1u);
    EXPECT_EQ (log[0], "a:PING:7");
}

// After a, b and c subscribe, the first post logs a, b, c. Removing a and subscribing it again
// places it after c, so the second post logs b, c, a.
TEST_F (MessageBus, ListenersAreCalledInSubscriptionOrderAndResubscribingMovesToTheEnd)
{
    auto a = makeListener ("a");
    auto b = makeListener ("b");
    auto c = makeListener ("c");

    for (auto* l : { a.get(), b.get(), c.get() })
        l->listenToMessage ("ORDER");

    bus.postMessage ("ORDER", 1);
    bus.removeMessageListener ("ORDER", a.get());
    a->listenToMessage ("ORDER");
    bus.postMessage ("ORDER", 2);

    const std::vector<juce::String> expected { "a:ORDER:1", "b:ORDER:1", "c:ORDER:1",
                                               "b:ORDER:2", "c:ORDER:2", "a:ORDER:2" };
    EXPECT_EQ (log, expected);
}

// A second listenToMessage for the same name must be a no-op: one delivery, one name in the
// listener's list and one listener counted on the bus.
TEST_F (MessageBus, SubscribingTwiceDeliversOnceAndRecordsTheNameOnce)
{
    auto a = makeListener ("a");
    a->listenToMessage ("DUP");
    a->listenToMessage ("DUP");

    bus.postMessage ("DUP");

    EXPECT_EQ (log.size(), 1u);
    EXPECT_EQ (a->getSubscribedMessages(), juce::StringArray ({ "DUP" }));
    EXPECT_EQ (bus.getNumListeners ("DUP"), 1);
}

// postMessageIgnoringListener skips the given listener for that one post only. The next plain post
// reaches a and b again, in subscription order.
TEST_F (MessageBus, IgnoredListenerIsSkippedOnlyByTheIgnoringPost)
{
    auto a = makeListener ("a");
    auto b = makeListener ("b");
    a->listenToMessage ("X");
    b->listenToMessage ("X");

    bus.postMessageIgnoringListener (a.get(), "X", 1);
    bus.postMessage ("X", 2);

    const std::vector<juce::String> expected { "b:X:1", "a:X:2", "b:X:2" };
    EXPECT_EQ (log, expected);
}

// Posting a name with no listeners must not create a registry entry as a side effect.
TEST_F (MessageBus, NameWithoutListenersDoesNothingAndCreatesNoEntry)
{
    bus.postMessage ("NOBODY", 1);
    EXPECT_FALSE (bus.hasRegistryEntry ("NOBODY"));
    EXPECT_TRUE (log.empty());
}

// A base listener with no override receives through mCallback. value1 is passed as {}, so only
// value2, "two", shows after the name.
TEST_F (MessageBus, ListenerWithoutOverrideCallsItsCallback)
{
    ZRTMessageListener plain (&harness);
    juce::String received;
    plain.mCallback = [&] (const ZRTMessage* m) { received = m->name + m->value2.toString(); };
    plain.listenToMessage ("CB");

    bus.postMessage ("CB", {}, "two");
    EXPECT_EQ (received, "CBtwo");
}

// Destroying the listener must remove it from every name it subscribed to, so later posts reach
// nobody.
TEST_F (MessageBus, DestroyedListenerUnsubscribesEveryName)
{
    auto a = makeListener ("a");
    a->listenToMessage ("ONE");
    a->listenToMessage ("TWO");
    a.reset();

    EXPECT_EQ (bus.getNumListeners ("ONE"), 0);
    EXPECT_EQ (bus.getNumListeners ("TWO"), 0);
    bus.postMessage ("ONE");
    EXPECT_TRUE (log.empty());
}

// While value 1 is being delivered, first's hook removes unsub, destroys destroyed and subscribes
// new. The removed listener still gets the message in flight, the destroyed one does not, and the
// newcomer hears only the next post. On value 2, only first and new remain.
TEST_F (MessageBus, DuringADeliveryUnsubscribedStillHearsDestroyedDoesNotNewcomerWaits)
{
    auto first = makeListener ("first");
    auto unsubscribed = makeListener ("unsub");
    auto destroyed = makeListener ("destroyed");
    auto newcomer = makeListener ("new");

    first->listenToMessage ("M");
    unsubscribed->listenToMessage ("M");
    destroyed->listenToMessage ("M");

    first->onMessage = [&] (const ZRTMessage& m)
    {
        // Only the first post changes subscriptions. Without this guard, the hook would reset
        // destroyed and subscribe newcomer a second time during post 2.
        if (m.value1 != juce::var (1))
            return;

        bus.removeMessageListener ("M", unsubscribed.get());
        destroyed.reset();
        newcomer->listenToMessage ("M");
    };

    bus.postMessage ("M", 1);
    bus.postMessage ("M", 2);

    const std::vector<juce::String> expected { "first:M:1", "unsub:M:1", "first:M:2", "new:M:2" };
    EXPECT_EQ (log, expected);
}

// A post made inside a listener is delivered before that post call returns. So b's entry lands
// before the "after-inner" that a logs afterwards.
TEST_F (MessageBus, PostFromInsideAListenerIsDeliveredAtOnceNested)
{
    auto a = makeListener ("a");
    auto b = makeListener ("b");
    a->listenToMessage ("OUTER");
    b->listenToMessage ("INNER");
    a->onMessage = [&] (const ZRTMessage&) { bus.postMessage ("INNER", 1); log.push_back ("after-inner"); };

    bus.postMessage ("OUTER", 0);

    const std::vector<juce::String> expected { "a:OUTER:0", "b:INNER:1", "after-inner" };
    EXPECT_EQ (log, expected);
}

TEST_F (MessageBus, NullRemovalDropsOnlyDestroyedEntries)
{
    // A listener built on another instance's interface does not unsubscribe from this bus when
    // it goes, which leaves a dead entry here.
    CoreServicesHarness otherInstance;
    // Built on otherInstance, so its destructor unsubscribes from that harness's bus. It is added
    // to this bus directly, below, which is what leaves the dead reference.
    auto stray = std::make_unique<RecordingListener> (&otherInstance, log, "stray");
    auto kept = makeListener ("kept");
    bus.addMessageListener ("N", stray.get());
    kept->listenToMessage ("N");

    stray.reset();
    // The dead reference has to be skipped during delivery, so only kept logs.
    bus.postMessage ("N", 1);
    EXPECT_EQ (log, std::vector<juce::String> { "kept:N:1" });

    // Two references remain, the dead one and kept's. Removal with nullptr is expected to drop
    // only the dead one, leaving kept subscribed.
    EXPECT_EQ (bus.getNumRegisteredReferences ("N"), 2);
    bus.removeMessageListener ("N", nullptr);
    EXPECT_EQ (bus.getNumRegisteredReferences ("N"), 1);
    bus.postMessage ("N", 2);
    EXPECT_EQ (log.back(), "kept:N:2");
}

// A post from another thread must not call listeners on that thread. Nothing is logged until the
// message loop is pumped, and then exactly one delivery arrives.
TEST (MessageBusDeferred, PostFromWorkerArrivesOnlyThroughTheMessageLoop)
{
    CoreServicesHarness harness;
    std::vector<juce::String> log;
    RecordingListener a (&harness, log, "a");
    a.listenToMessage ("W");

    std::thread worker ([&] { harness.getMessageManager().postMessage ("W", 5); });
    worker.join();

    EXPECT_TRUE (log.empty());
    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.size() == 1; }));
    EXPECT_EQ (log[0], "a:W:5");
}

TEST (MessageBusDeferred, ListenerDestroyedBeforeDeliveryIsNeverCalled)
{
    CoreServicesHarness harness;
    std::vector<juce::String> log;
    auto doomed = std::make_unique<RecordingListener> (&harness, log, "doomed");
    RecordingListener witness (&harness, log, "witness");
    doomed->listenToMessage ("LATE");
    witness.listenToMessage ("LATE");

    std::thread worker ([&] { harness.getMessageManager().postMessage ("LATE", 1); });
    worker.join();
    // Destroyed after its delivery is queued but before the loop runs. The queued delivery has to
    // skip it while witness still receives it.
    doomed.reset();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return witness.mCount.load() == 1; }));
    EXPECT_EQ (log, std::vector<juce::String> { "witness:LATE:1" });
}

// Fifty posts are queued from a worker, then the harness and listener leave scope before any
// pumping happens.
TEST (MessageBusDeferred, ManagerDestroyedWithQueuedMessagesDropsThem)
{
    std::vector<juce::String> log;
    std::atomic<int> delivered { 0 };

    {
        CoreServicesHarness harness;
        RecordingListener a (&harness, log, "a");
        a.listenToMessage ("Q");

        std::thread worker ([&]
        {
            for (int i = 0; i < 50; ++i)
                harness.getMessageManager().postMessage ("Q", i);
        });
        worker.join();
        // Read while a still exists. No pumping has happened yet, so the count should be 0.
        delivered = a.mCount.load();
    }

    // The closures run now and must find no bus (ASan watches for freed memory).
    pumpMessagesFor (200);
    // delivered was captured inside the scope. An empty log after pumping shows that the queued
    // messages did nothing once the harness was gone.
    EXPECT_EQ (delivered.load(), 0);
    EXPECT_TRUE (log.empty());
}

// Eight threads post 200 values each, and each value t * 200 + i encodes its thread. For example,
// thread 3's fifth post (i = 4) carries 604.
TEST (MessageBusThreads, PostsFromManyThreadsAllArriveOnTheMessageThread)
{
    CoreServicesHarness harness;
    std::vector<juce::String> log;
    RecordingListener a (&harness, log, "a");
    a.listenToMessage ("T");

    constexpr int threads = 8;
    constexpr int postsPerThread = 200;
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back ([&, t]
        {
            for (int i = 0; i < postsPerThread; ++i)
                harness.getMessageManager().postMessage ("T", t * postsPerThread + i);
        });

    for (auto& w : workers)
        w.join();

    // Waits for all 8 * 200 = 1600 deliveries, with a larger timeout argument (30000) for the
    // volume.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return a.mCount.load() == threads * postsPerThread; }, 30000));

    // Each thread's own posts keep their order.
    std::vector<int> lastSeen (threads, -1);

    for (const auto& entry : log)
    {
        // Takes the text after the last colon. For example, "a:T:604" gives 604, and 604 / 200
        // gives thread 3.
        const int value = entry.fromLastOccurrenceOf (":", false, false).getIntValue();
        const int thread = value / postsPerThread;
        // Values from one thread must strictly increase, while any interleaving across threads is
        // accepted.
        EXPECT_GT (value, lastSeen[static_cast<size_t> (thread)]);
        lastSeen[static_cast<size_t> (thread)] = value;
    }
}

// The message thread keeps posting while a worker subscribes 16 listeners, so subscription and
// delivery overlap. The log gathered during that race is thrown away.
TEST (MessageBusThreads, SubscribingFromWorkersWhileTheMessageThreadDelivers)
{
    CoreServicesHarness harness;
    auto& bus = harness.getMessageManager();
    std::vector<juce::String> log;
    std::vector<std::unique_ptr<RecordingListener>> listeners;

    for (int i = 0; i < 16; ++i)
        listeners.push_back (std::make_unique<RecordingListener> (&harness, log, juce::String (i)));

    std::atomic<bool> done { false };
    std::thread subscriber ([&]
    {
        for (auto& l : listeners)
            l->listenToMessage ("S");

        done = true;
    });

    while (! done.load())
        bus.postMessage ("S", 0);

    subscriber.join();
    // During the race, any subset of listeners may have been reached. After clearing, only the
    // final post counts, and it must reach all 16.
    log.clear();
    bus.postMessage ("S", 1);
    EXPECT_EQ (log.size(), listeners.size());
}

TEST (MessageBusThreads, AListenerMayWaitForAnotherThreadThatSubscribes)
{
    // The editor's listeners wait for their render thread; a thread that uses the bus meanwhile
    // must not wait for the delivery in turn.
    CoreServicesHarness harness;
    auto& bus = harness.getMessageManager();
    std::vector<juce::String> log;
    RecordingListener waiting (&harness, log, "waiting");
    RecordingListener late (&harness, log, "late");
    waiting.listenToMessage ("GO");
    pellix::test::HandOffThread helper;
    bool subscribedDuringTheDelivery = false;

    // The result of the hand-off is stored and asserted true below. So subscribing from another
    // thread must not block on the delivery that is running the hook.
    waiting.onMessage = [&] (const ZRTMessage&)
    {
        // Generous: the helper needs nothing but the bus.
        subscribedDuringTheDelivery = helper.runAndWait ([&] { late.listenToMessage ("LATER"); }, 20000);
    };

    bus.postMessage ("GO");
    helper.finish();
    EXPECT_TRUE (subscribedDuringTheDelivery) << "subscribing waited for the delivery to end";

    bus.postMessage ("LATER", 1);
    // late subscribed only to LATER, so it hears the second post and not GO.
    const std::vector<juce::String> expected { "waiting:GO:", "late:LATER:1" };
    EXPECT_EQ (log, expected);
}

TEST (MessageBusThreads, ALockTakenByListenersMayBeHeldWhileSubscribingAndPosting)
{
    // A listener takes a lock of another part (the editor's OpenGL switch takes the render
    // thread's), and that part subscribes and posts while it holds it. ThreadSanitizer reports a
    // lock-order inversion if the bus calls listeners under its own lock.
    CoreServicesHarness harness;
    auto& bus = harness.getMessageManager();
    std::vector<juce::String> log;
    RecordingListener first (&harness, log, "first");
    RecordingListener second (&harness, log, "second");
    std::mutex partLock;
    std::atomic<int> calls { 0 };
    first.onMessage = [&] (const ZRTMessage&)
    {
        const std::scoped_lock lock (partLock);
        ++calls;
    };
    first.listenToMessage ("M");
    // Posted from the message thread, so first's hook runs synchronously here and takes partLock
    // once.
    bus.postMessage ("M", 0);

    // The worker holds partLock while subscribing and posting. Its post comes from a non-message
    // thread, so it is expected to be queued, and the hook that takes partLock runs in the pump
    // after the worker has released the lock.
    std::thread part ([&]
    {
        const std::scoped_lock lock (partLock);
        second.listenToMessage ("M");
        bus.postMessage ("M", 1);
    });
    part.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return second.mCount.load() == 1; }, 30000));
    // One hook run per post. second subscribed before the second post, so it hears only value 1,
    // after first.
    EXPECT_EQ (calls.load(), 2);
    const std::vector<juce::String> expected { "first:M:0", "first:M:1", "second:M:1" };
    EXPECT_EQ (log, expected);
}

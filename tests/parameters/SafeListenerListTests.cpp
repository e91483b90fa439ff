// The listener list that always calls on the message thread and survives its own destruction.
#include <gtest/gtest.h>

#include "core/ZRTLogger.h"
#include "parameters/ZRTSafeListenerList.h"
#include "support/MessagePump.h"
#include "support/TestSupportFolder.h"

#include <atomic>
#include <memory>
#include <thread>

using pellix::test::pumpMessagesFor;
using pellix::test::pumpMessagesUntil;
using pellix::test::pumpPostedMessages;

namespace
{
// Smallest listener interface that can instantiate the list template.
struct Listener
{
    virtual ~Listener() = default;
    virtual void changed (int value) = 0;
};

// Appends "name + value" to a shared log. The optional action runs inside the callback, so a test
// can change the list, or destroy it, in the middle of a call.
struct Recorder final : public Listener
{
    Recorder (std::vector<juce::String>& l, juce::String n) : log (l), name (std::move (n)) {}

    void changed (int value) override
    {
        // Fails the test for any delivery that reaches a listener off the message thread.
        EXPECT_TRUE (juce::MessageManager::getInstance()->isThisTheMessageThread());
        log.push_back (name + juce::String (value));
        ++calls;

        // The action runs after logging, so the log includes the listener that caused the change.
        if (action)
            action();
    }

    std::vector<juce::String>& log;
    juce::String name;
    std::function<void()> action;
    std::atomic<int> calls { 0 };
};

// Reads the whole log file on every call and counts matching lines. The tests that use it first
// create a TemporarySupportFolder.
int countInLog (const juce::String& text)
{
    int n = 0;

    for (const auto& line : juce::StringArray::fromLines (ZRTLogger::getLogFile().loadFileAsString()))
        if (line.endsWith (text))
            ++n;

    return n;
}

const juce::String afterDeletion { "[ERROR] ZRTSafeListenerList reports an attempted list call after deletion." };
} // namespace

TEST (SafeListenerList, CallOnTheMessageThreadReachesEveryoneInOrderBeforeReturning)
{
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b"), c (log, "c");
    ZRTSafeListenerList<Listener> list;

    for (auto* l : { &a, &b, &c })
        list.add (l);

    // true makes the call synchronous on the message thread. The second call passes b as the
    // excluded listener, so only a and c receive value 2.
    list.callExcludingOnMessageThread (nullptr, [] (Listener* l) { l->changed (1); }, true);
    list.callExcludingOnMessageThread (&b, [] (Listener* l) { l->changed (2); }, true);

    const std::vector<juce::String> expected { "a1", "b1", "c1", "a2", "c2" };
    EXPECT_EQ (log, expected);
}

TEST (SafeListenerList, DeferredCallsRunLaterInPostingOrder)
{
    std::vector<juce::String> log;
    Recorder a (log, "a");
    ZRTSafeListenerList<Listener> list;
    list.add (&a);

    // false posts the call even when already on the message thread, so the synchronous call that
    // follows logs before it.
    list.callExcludingOnMessageThread (nullptr, [] (Listener* l) { l->changed (1); }, false);
    list.callExcludingOnMessageThread (nullptr, [] (Listener* l) { l->changed (2); }, true);
    EXPECT_EQ (log, std::vector<juce::String> { "a2" });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return log.size() == 2; }));
    EXPECT_EQ (log[1], "a1");
}

TEST (SafeListenerList, AddingTwiceCallsOnceAndOneRemoveRemoves)
{
    std::vector<juce::String> log;
    Recorder a (log, "a");
    ZRTSafeListenerList<Listener> list;
    // The duplicate add and the null add are both ignored: one call logs once, and a single remove
    // leaves the list empty.
    list.add (&a);
    list.add (&a);
    list.add (nullptr);

    list.callOnMessageThread ([] (Listener* l) { l->changed (1); });
    EXPECT_EQ (log.size(), 1u);

    list.remove (&a);
    list.callOnMessageThread ([] (Listener* l) { l->changed (2); });
    EXPECT_EQ (log.size(), 1u);
    EXPECT_TRUE (list.isEmpty());
}

TEST (SafeListenerList, ChangesDuringACall)
{
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b"), c (log, "c"), d (log, "d");
    ZRTSafeListenerList<Listener> list;
    list.add (&a);
    list.add (&b);
    list.add (&c);

    // a removes c (not reached yet) and adds d (not called in this round).
    a.action = [&] { list.remove (&c); list.add (&d); a.action = nullptr; };
    list.callOnMessageThread ([] (Listener* l) { l->changed (1); });
    // c, removed before its turn, is skipped; d, added during the round, waits for the next round.
    EXPECT_EQ (log, (std::vector<juce::String> { "a1", "b1" }));

    log.clear();
    list.callOnMessageThread ([] (Listener* l) { l->changed (2); });
    EXPECT_EQ (log, (std::vector<juce::String> { "a2", "b2", "d2" }));

    // b removes itself and a (already called): the rest still run once each.
    log.clear();
    b.action = [&] { list.remove (&b); list.remove (&a); b.action = nullptr; };
    list.callOnMessageThread ([] (Listener* l) { l->changed (3); });
    // Removing b itself and the already-called a during the round neither skips d nor replays
    // anyone.
    EXPECT_EQ (log, (std::vector<juce::String> { "a3", "b3", "d3" }));
}

TEST (SafeListenerList, OwnerDestroyedByAListenerStopsTheCall)
{
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b");
    auto list = std::make_unique<ZRTSafeListenerList<Listener>>();
    list->add (&a);
    list->add (&b);
    // Destroying the list from inside a's callback must end the iteration, so b is never reached.
    a.action = [&] { list.reset(); };

    list->callOnMessageThread ([] (Listener* l) { l->changed (1); });
    EXPECT_EQ (log, std::vector<juce::String> { "a1" });
}

TEST (SafeListenerList, DeliveryAfterDestructionCallsNobodyAndLogsOnce)
{
    pellix::test::TemporarySupportFolder folder;
    std::vector<juce::String> log;
    Recorder a (log, "a");

    {
        ZRTSafeListenerList<Listener> list;
        list.add (&a);
        // Called from another thread, so the call is posted rather than run. The list is destroyed
        // before the message loop turns.
        std::thread sender ([&] { list.callOnMessageThread ([] (Listener* l) { l->changed (1); }); });
        sender.join();
    }

    // The posted call runs when the loop turns, finds the list gone and says so.
    EXPECT_TRUE (pumpMessagesUntil ([] { return countInLog (afterDeletion) > 0; }, 30000));
    // Drains any remaining messages so that the count below would see a second report.
    pumpPostedMessages();
    EXPECT_TRUE (log.empty());
    // One posted call gives exactly one after-deletion error line.
    EXPECT_EQ (countInLog (afterDeletion), 1);
}

TEST (SafeListenerList, ListWithoutListenersDoesNothingAndWritesNothing)
{
    pellix::test::TemporarySupportFolder folder;
    ZRTSafeListenerList<Listener> list;
    list.callOnMessageThread ([] (Listener* l) { l->changed (1); });
    // Neither the synchronous nor the deferred form writes to the log for an empty list, even
    // after 100 ms of pumping.
    list.callOnMessageThread ([] (Listener* l) { l->changed (2); }, false);
    pumpMessagesFor (100);
    EXPECT_FALSE (ZRTLogger::getLogFile().existsAsFile() && ZRTLogger::getLogFile().getSize() > 0);
}

TEST (SafeListenerListThreads, CallsFromManyThreadsAllArriveOnTheMessageThread)
{
    std::vector<juce::String> log;
    Recorder a (log, "a"), b (log, "b");
    ZRTSafeListenerList<Listener> list;
    list.add (&a);
    list.add (&b);

    // 6 threads × 100 calls = 600 deliveries per listener, carrying the distinct values 0 to 599.
    constexpr int threads = 6;
    constexpr int callsPerThread = 100;
    std::vector<std::thread> senders;

    for (int t = 0; t < threads; ++t)
        senders.emplace_back ([&, t]
        {
            for (int i = 0; i < callsPerThread; ++i)
                list.callExcludingOnMessageThread (nullptr, [value = t * callsPerThread + i] (Listener* l) { l->changed (value); }, true);
        });

    for (auto& s : senders)
        s.join();

    ASSERT_TRUE (pumpMessagesUntil ([&] { return a.calls.load() == threads * callsPerThread && b.calls.load() == threads * callsPerThread; }, 30000));

    // Within each delivery a comes before b.
    for (size_t i = 0; i + 1 < log.size(); i += 2)
    {
        EXPECT_TRUE (log[i].startsWith ("a"));
        EXPECT_EQ (log[i].substring (1), log[i + 1].substring (1));
    }
}

TEST (SafeListenerList, ListDestroyedWithCallsStillQueued)
{
    pellix::test::TemporarySupportFolder folder;
    std::vector<juce::String> log;
    Recorder a (log, "a");
    auto list = std::make_unique<ZRTSafeListenerList<Listener>>();
    list->add (&a);

    std::atomic<int> sent { 0 };
    // The thread posts through a raw pointer because the unique_ptr is reset later on the main
    // thread; sent counts only completed posts.
    std::thread sender ([&, raw = list.get()]
    {
        for (int i = 0; i < 200; ++i, ++sent)
            raw->callOnMessageThread ([] (Listener* l) { l->changed (0); });
    });
    sender.join();

    // Lets some deliveries through first, so the list is destroyed with the remaining calls still
    // queued. The wait's result is ignored because only partial progress is needed.
    pumpMessagesUntil ([&] { return a.calls.load() >= 10; }, 10000);
    list.reset();
    // Each call still queued runs when the loop turns and, finding the list gone, says so.
    pumpMessagesUntil ([&] { return a.calls.load() + countInLog (afterDeletion) >= sent.load(); }, 30000);
    pumpPostedMessages();

    // Every post is accounted for exactly once: it was either delivered to a or logged as arriving
    // after deletion.
    EXPECT_EQ (a.calls.load() + countInLog (afterDeletion), sent.load());
}

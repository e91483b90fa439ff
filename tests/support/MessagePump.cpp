#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace juce
{
// JUCE's Linux message loop step; public in the library, though not declared in a header.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace pellix::test
{
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return condition();
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

void pumpMessagesFor (int durationMs)
{
    pumpMessagesUntil ([] { return false; }, durationMs);
}

bool pumpPostedMessages (int timeoutMs)
{
    // Shared: a marker that arrives after a timed-out wait must not write to a gone frame.
    auto arrived = std::make_shared<std::atomic<bool>> (false);

    if (! juce::MessageManager::callAsync ([arrived] { arrived->store (true); }))
        return false;

    return pumpMessagesUntil ([&arrived] { return arrived->load(); }, timeoutMs);
}

class BusyMessageThread::Work final : private juce::Timer
{
public:
    Work() { startTimer (1); }
    ~Work() override { stopTimer(); }

    std::atomic<int> deliveries { 0 };

private:
    void timerCallback() override
    {
        const auto until = juce::Time::getMillisecondCounterHiRes() + 0.5;

        while (juce::Time::getMillisecondCounterHiRes() < until) {}

        ++deliveries;
    }
};

BusyMessageThread::BusyMessageThread() : mWork (std::make_unique<Work>()) {}

BusyMessageThread::~BusyMessageThread() = default;

int BusyMessageThread::deliveries() const noexcept { return mWork->deliveries.load(); }
} // namespace pellix::test

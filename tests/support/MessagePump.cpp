#include "support/MessagePump.h"

#include <juce_events/juce_events.h>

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
} // namespace pellix::test

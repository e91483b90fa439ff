#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/MessagePump.h"

#include <atomic>
#include <thread>

TEST (MessagePump, DeliversCallAsyncPostedFromAnotherThread)
{
    std::atomic<bool> delivered { false };
    std::thread poster ([&] { juce::MessageManager::callAsync ([&] { delivered = true; }); });
    poster.join();
    EXPECT_TRUE (pellix::test::pumpMessagesUntil ([&] { return delivered.load(); }));
}

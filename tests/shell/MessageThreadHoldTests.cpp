// Instances destroyed on a host's thread while the message thread is busy, as a host that lets go
// of a plug-in from its own thread beside a busy user interface: each destructor holds the
// message thread from its start until the last base is gone, and the message thread never
// touches that hold once the instance's memory is freed (the thread sanitizer and the address
// sanitizer watch that).

#include "ProcessorTestHost.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace pellix::test;

TEST (MessageThreadHoldThreads, InstancesDestroyedOnHostThreadsWhileTheMessageThreadIsBusy)
{
    constexpr int instances = 24;
    constexpr int hostThreads = 2;

    std::mutex handedOverLock;
    std::deque<std::unique_ptr<PellixAudioProcessor>> handedOver;
    std::atomic<int> destroyed { 0 };
    std::atomic<bool> allHandedOver { false };

    BusyMessageThread busy;
    std::vector<std::thread> hosts;

    for (int t = 0; t < hostThreads; ++t)
    {
        hosts.emplace_back ([&]
        {
            for (;;)
            {
                std::unique_ptr<PellixAudioProcessor> instance;
                {
                    const std::lock_guard<std::mutex> lock (handedOverLock);

                    if (! handedOver.empty())
                    {
                        instance = std::move (handedOver.front());
                        handedOver.pop_front();
                    }
                }

                if (instance != nullptr)
                {
                    instance.reset();
                    ++destroyed;
                }
                else if (allHandedOver.load())
                {
                    return;
                }
                else
                {
                    std::this_thread::yield();
                }
            }
        });
    }

    // Built on the message thread, each has run audio and has work of its own queued there (its
    // timers, its posted messages) when a host's thread lets go of it.
    for (int i = 0; i < instances; ++i)
    {
        auto instance = std::make_unique<PellixAudioProcessor>();
        instance->prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> block (2, 256);
        block.clear();
        processLikeAWrapper (*instance, block);

        {
            const std::lock_guard<std::mutex> lock (handedOverLock);
            handedOver.push_back (std::move (instance));
        }

        pumpMessagesFor (5);
    }

    allHandedOver = true;
    const bool allDestroyed = pumpMessagesUntil ([&] { return destroyed.load() == instances; }, 120000);

    for (auto& host : hosts)
        host.join();

    ASSERT_TRUE (allDestroyed) << destroyed.load() << " of " << instances << " instances destroyed";
    EXPECT_GT (busy.deliveries(), 0) << "the message thread was never busy";

    // Whatever the instances left queued, and the holds the message thread frees, arrive now.
    EXPECT_TRUE (pumpPostedMessages());
}

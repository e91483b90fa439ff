// Host automation from a non-message thread and the audio thread's per-block reads must not
// touch the heap: hosts automate every block, and the audio thread may not allocate.

#include "ParameterTestProcessor.h"

#include "parameters/ZRTParameters.h"
#include "support/AllocationCounter.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

using pellix::test::AllocationCounter;
using pellix::test::ParameterTestProcessor;

namespace
{
struct CountingListener final : ZRTParameter::Listener
{
    void parameterChanged (const juce::String&) override { ++changes; }
    void parameterMappingChanged (const juce::String&) override {}
    void modulatorConnectionChanged (const juce::String&, int) override {}
    void lockStateChanged (const juce::String&) override {}
    int changes = 0;
};
} // namespace

TEST (ParameterAllocationThreads, AutomationAndBlockReadsAllocateNothing)
{
#if defined(PELLIX_SANITIZED_BUILD)
    GTEST_SKIP() << "allocation counting is off under sanitizers";
#endif

    ParameterTestProcessor processor;
    auto& rate = processor.parameter (ZRTParameters::ModRate);
    rate.setCurrentMappingSkipModel (1); // the tempo mapping snaps, a path of its own

    // An open editor listens to every parameter.
    CountingListener listener;
    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
    {
        processor.parameter (i).addListener (&listener);
        processor.parameter (i).setSmoothingLength (256);
    }

    std::size_t hostAllocations = 1;
    std::size_t audioAllocations = 1;
    std::atomic<bool> hostDone { false };

    std::thread audio ([&]
    {
        // Warm up: the first read takes the reset request.
        for (int i = 0; i < ZRTParameters::NumParameters; ++i)
            processor.parameter (i).getNextSmoothMappedValue (0);

        AllocationCounter counter;
        float sink = 0.0f;
        int blocks = 0;
        while (! hostDone.load() || blocks < 2000)
        {
            for (int i = 0; i < ZRTParameters::NumParameters; ++i)
            {
                auto& parameter = processor.parameter (i);
                if (parameter.consumeValueChanged())
                    sink += parameter.getValue();
                sink += parameter.getNextSmoothMappedValue (64);
                sink += parameter.advanceSmoothing (0);
            }
            ++blocks;
        }
        audioAllocations = counter.count();
        EXPECT_TRUE (std::isfinite (sink));
    });

    std::thread host ([&]
    {
        AllocationCounter counter;
        for (int call = 0; call < 10000; ++call)
        {
            auto& parameter = processor.parameter (call % ZRTParameters::NumParameters);
            parameter.setValue (static_cast<float> (call % 101) / 100.0f);
        }
        hostAllocations = counter.count();
        hostDone.store (true);
    });

    host.join();
    audio.join();

    EXPECT_EQ (hostAllocations, 0u);
    EXPECT_EQ (audioAllocations, 0u);

    // The changes still reach the editor, on the message thread.
    EXPECT_TRUE (pellix::test::pumpMessagesUntil ([&] { return listener.changes > 0; }));

    for (int i = 0; i < ZRTParameters::NumParameters; ++i)
        processor.parameter (i).removeListener (&listener);
}

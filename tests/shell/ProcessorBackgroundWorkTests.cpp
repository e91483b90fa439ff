// Whether the background work runs is asked from pool threads while the message thread starts
// and stops it: a thread asking all along sees the work start and then stop, with no data race
// (the ThreadSanitizer pass runs this suite).
#include "shell/ZRTProcessorBase.h"
#include "support/MessagePump.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using namespace pellix::test;

/** The processor without the product's editor, its background work started and stopped by
    the test instead of by construction and destruction. */
class BackgroundWorkProcessor final : public ZRTProcessorBase
{
public:
    // As in the product's processor: the work stops before any part goes.
    ~BackgroundWorkProcessor() override { stopBackgroundWork(); }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }

    using ZRTProcessorBase::startBackgroundWork;
    using ZRTProcessorBase::stopBackgroundWork;
};

TEST (ProcessorBackgroundWorkThreads, AnotherThreadSeesTheWorkStartAndStop)
{
    ScopedEnvironment offline ("PELLIX_API_URL", std::string());
    BackgroundWorkProcessor processor;
    ASSERT_FALSE (processor.isBackgroundWorkRunning()) << "nothing runs before the processor starts it";

    std::atomic<bool> sawRunning { false }, sawStopped { false };
    std::thread asker ([&] {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (60);

        while (std::chrono::steady_clock::now() < giveUp)
        {
            if (processor.isBackgroundWorkRunning())
            {
                sawRunning = true;
            }
            else if (sawRunning)
            {
                sawStopped = true;
                return;
            }
        }
    });

    processor.startBackgroundWork();
    EXPECT_TRUE (processor.isBackgroundWorkRunning());
    EXPECT_TRUE (pumpMessagesUntil ([&] { return sawRunning.load(); }, 60000)) << "the other thread sees the work running";

    processor.stopBackgroundWork();
    EXPECT_FALSE (processor.isBackgroundWorkRunning());
    asker.join();
    EXPECT_TRUE (sawStopped) << "the other thread sees the work stopped";
}
} // namespace

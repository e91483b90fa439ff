// A request that will not stop when its instance goes (a read that blocks, a slow disk): the
// instance does not wait for it, and the request, once it goes on, touches nothing of the
// instance: under AddressSanitizer any such touch is a use after free.
#include <gtest/gtest.h>

#include "services/ServicesTestProcessor.h"
#include "services/ZRTRequestBase.h"
#include "support/MessagePump.h"

#include <atomic>
#include <chrono>
#include <memory>

namespace
{
using pellix::test::pumpMessagesUntil;
using pellix::test::ServicesTestProcessor;

/** Far more than going takes, and less than waiting for the request would: a hang detector. */
constexpr double instanceGoneBoundSeconds = 5.0;

/** Blocks outside its use of the instance, as a transfer does, until the gate opens; stop
    requests do not reach it. Then it completes with success, as the read it stands for would. */
class BlockedRequest final : public ZRTRequestBase
{
public:
    BlockedRequest (ZRTProcessorInterface* processor, std::shared_ptr<juce::WaitableEvent> gate)
        : ZRTRequestBase ("Blocked", processor), mGate (std::move (gate))
    {
        mKind = ZRTRequestKind::Custom;
    }

    ZRTRequestResponse processCustom() override
    {
        mStarted.signal();

        {
            const BlockingSection blocked;
            mGate->wait (60000);
        }

        return ZRTRequestResponse (ZRTRequestCompletionStatus::Success, 200, "{}");
    }

    juce::WaitableEvent mStarted { true };

private:
    std::shared_ptr<juce::WaitableEvent> mGate;
};
} // namespace

TEST (JobLeftRunningThreads, RequestBlockedPastItsInstancesEndNeverTouchesTheInstance)
{
    auto gate = std::make_shared<juce::WaitableEvent> (true);
    auto callbacks = std::make_shared<std::atomic<int>> (0);
    std::weak_ptr<BlockedRequest> weakRequest;

    {
        auto processor = std::make_unique<ServicesTestProcessor>();
        auto request = std::make_shared<BlockedRequest> (processor.get(), gate);

        // Callbacks belong to the instance: these use it.
        const auto callback = [callbacks, &logger = processor->logger()] (const ZRTRequestResponse&)
        {
            ++*callbacks;
            logger.writeToLog ("callback ran", ZRTLogLevel::Info);
        };
        request->mOnSuccess = callback;
        request->mOnFailure = callback;

        processor->requests().processRequest (request);
        ASSERT_TRUE (request->mStarted.wait (10000));
        weakRequest = request;
        request.reset();

        // As the processor goes: its jobs are stopped first, then its managers go.
        const auto before = std::chrono::steady_clock::now();
        processor->threadPool().stopAllJobs();
        processor.reset();
        const std::chrono::duration<double> gone = std::chrono::steady_clock::now() - before;
        EXPECT_LT (gone.count(), instanceGoneBoundSeconds);
    }

    ASSERT_FALSE (weakRequest.expired()) << "the request still runs, kept alive by its thread";

    gate->signal();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return weakRequest.expired(); }, 30000));
    EXPECT_EQ (callbacks->load(), 0);

    const auto log = ZRTLogger::getLogFile().loadFileAsString();
    EXPECT_TRUE (log.contains ("Job \"Blocked\" did not stop in time; it is left to finish on its own")) << log;
}

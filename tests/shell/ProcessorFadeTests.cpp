// The processor fade against a real audio thread: waitForFadeout returns once the output has
// reached silence, the output stays silent until fadeIn, and a wait that timed out leaves
// nothing behind that could end the next wait early.
#include "ProcessorTestHost.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

namespace
{
using namespace pellix::test;

constexpr float inputLevel = 0.5f;

/** A host's audio thread: feeds a constant level in blocks, as a wrapper would, and records
    what comes out. Can be held (it then stops calling the processor). */
class AudioThread
{
public:
    AudioThread (juce::AudioProcessor& processor, int blockSize)
        : mProcessor (processor), mBlockSize (blockSize), mThread ([this] { run(); })
    {
    }

    ~AudioThread()
    {
        mRunning = false;
        mThread.join();
    }

    void hold()
    {
        mHoldRequested = true;
        ASSERT_TRUE (pumpMessagesUntil ([this] { return mHeld.load(); }, 10000));
    }

    void release() { mHoldRequested = false; }

    std::int64_t blocks() const { return mBlocks.load(); }
    float lastBlockPeak() const { return mLastBlockPeak.load(); }
    float lastBlockEnd() const { return mLastBlockEnd.load(); }

    /** Waits (pumping the message loop) until `count` more blocks have been processed. */
    bool waitForBlocks (std::int64_t count)
    {
        const auto target = blocks() + count;
        return pumpMessagesUntil ([this, target] { return blocks() >= target; }, 20000);
    }

    /** Largest output magnitude seen since the call of startPeakWindow. The block in flight
        (it may be the one that finished a fade) is recorded first, outside the window. */
    void startPeakWindow()
    {
        waitForBlocks (1);
        mResetPeak = true;
        waitForBlocks (1);
    }
    float peakInWindow() const { return mWindowPeak.load(); }

private:
    void run()
    {
        juce::AudioBuffer<float> buffer (2, mBlockSize);

        while (mRunning)
        {
            if (mHoldRequested)
            {
                mHeld = true;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                continue;
            }

            mHeld = false;
            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), inputLevel, mBlockSize);

            processLikeAWrapper (mProcessor, buffer);

            const float peak = buffer.getMagnitude (0, mBlockSize);
            mLastBlockPeak = peak;
            mLastBlockEnd = juce::jmax (std::abs (buffer.getSample (0, mBlockSize - 1)),
                                        std::abs (buffer.getSample (1, mBlockSize - 1)));

            if (mResetPeak.exchange (false))
                mWindowPeak = peak;
            else
                mWindowPeak = juce::jmax (mWindowPeak.load(), peak);

            ++mBlocks;
            std::this_thread::sleep_for (std::chrono::microseconds (500));
        }
    }

    juce::AudioProcessor& mProcessor;
    const int mBlockSize;
    std::atomic<bool> mRunning { true };
    std::atomic<bool> mHoldRequested { false };
    std::atomic<bool> mHeld { false };
    std::atomic<std::int64_t> mBlocks { 0 };
    std::atomic<float> mLastBlockPeak { 0.0f };
    std::atomic<float> mLastBlockEnd { 0.0f };
    std::atomic<float> mWindowPeak { 0.0f };
    std::atomic<bool> mResetPeak { false };
    std::thread mThread;
};

/** The framework's suspended flag is a plain bool written under the callback lock: read it
    under that lock too. */
bool isSuspended (juce::AudioProcessor& processor)
{
    const juce::ScopedLock lock (processor.getCallbackLock());
    return processor.isSuspended();
}

bool outputIsFullLevel (const AudioThread& audio)
{
    return std::abs (audio.lastBlockEnd() - inputLevel) < 1.0e-3f && std::abs (audio.lastBlockPeak() - inputLevel) < 0.05f;
}

/** Calls waitForFadeout and tells whether it may have given up: a starved audio thread (a
    loaded machine) may not finish the fade within the bounded wait, which is allowed. A wait
    that returns sooner must have seen its fade-out complete. */
bool waitForFadeoutMayHaveTimedOut (ZRTProcessorBase& processor)
{
    const auto start = std::chrono::steady_clock::now();
    processor.waitForFadeout();
    const auto waited = std::chrono::steady_clock::now() - start;
    return waited >= std::chrono::milliseconds (ZRTProcessorBase::FADE_OUT_WAIT_MS - 5);
}

class FadeProtocolThreads : public ::testing::TestWithParam<int> {};

TEST_P (FadeProtocolThreads, WaitEndsInSilenceWhichLastsUntilFadeIn)
{
    auto processor = makePreparedProcessor (48000.0, 256, GetParam());
    AudioThread audio (*processor, 256);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));

    for (int round = 0; round < 3; ++round)
    {
        if (! waitForFadeoutMayHaveTimedOut (*processor))
        {
            EXPECT_TRUE (isSuspended (*processor)) << "the wait returned before the fade-out completed";
        }

        ASSERT_TRUE (pumpMessagesUntil ([&] { return isSuspended (*processor); }, 20000));

        audio.startPeakWindow();
        ASSERT_TRUE (audio.waitForBlocks (30));
        EXPECT_EQ (audio.peakInWindow(), 0.0f) << "sound before fadeIn";

        processor->fadeIn();
        EXPECT_FALSE (isSuspended (*processor));
        ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));
    }
}

TEST_P (FadeProtocolThreads, AWaitThatTimedOutDoesNotEndTheNextWaitEarly)
{
    auto processor = makePreparedProcessor (48000.0, 256, GetParam());
    AudioThread audio (*processor, 256);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));

    // No blocks arrive: the wait gives up without the fade having completed.
    audio.hold();
    processor->waitForFadeout();
    EXPECT_FALSE (isSuspended (*processor));

    // The fade completes later and signals with nobody waiting.
    audio.release();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isSuspended (*processor); }, 20000));

    processor->fadeIn();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));

    // This wait must last until its own fade-out has completed (or its full bound).
    if (! waitForFadeoutMayHaveTimedOut (*processor))
    {
        EXPECT_TRUE (isSuspended (*processor)) << "a left-over signal ended the wait early";
    }
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isSuspended (*processor); }, 20000));
    ASSERT_TRUE (audio.waitForBlocks (1));
    EXPECT_EQ (audio.lastBlockEnd(), 0.0f);

    processor->fadeIn();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));
}

TEST_P (FadeProtocolThreads, FadeInDuringAFadeOutResumesAndASecondWaitFindsSilence)
{
    auto processor = makePreparedProcessor (48000.0, 256, GetParam());
    AudioThread audio (*processor, 256);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));

    waitForFadeoutMayHaveTimedOut (*processor);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isSuspended (*processor); }, 20000));

    // Already silent: the second wait has nothing to wait for and leaves the state alone.
    processor->waitForFadeout();
    EXPECT_TRUE (isSuspended (*processor));

    processor->fadeIn();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));
}

// A call from a thread other than the message thread starts the fade but never blocks.
TEST_P (FadeProtocolThreads, OtherThreadsStartTheFadeWithoutWaiting)
{
    auto processor = makePreparedProcessor (48000.0, 256, GetParam());
    AudioThread audio (*processor, 256);
    ASSERT_TRUE (pumpMessagesUntil ([&] { return outputIsFullLevel (audio); }, 20000));

    audio.hold();
    std::atomic<bool> returned { false };
    std::thread caller ([&] {
        processor->waitForFadeout();
        returned = true;
    });
    ASSERT_TRUE (pumpMessagesUntil ([&] { return returned.load(); }, 20000));
    caller.join();
    EXPECT_FALSE (isSuspended (*processor));

    audio.release();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return isSuspended (*processor); }, 20000));
    processor->fadeIn();
}

INSTANTIATE_TEST_SUITE_P (OversamplingStages, FadeProtocolThreads, ::testing::Values (0, 1, 2));

//==============================================================================
// Single-threaded: the fade-in holds silence for the latency, then rises.
TEST (ProcessorFade, FadeInStaysSilentForTheLatencyThenRises)
{
    auto processor = makePreparedProcessor (48000.0, 256, 1);
    const int latency = processor->getProcessingLatency();
    ASSERT_GT (latency, 0);

    juce::AudioBuffer<float> block (2, 256);
    auto fill = [&] {
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::fill (block.getWritePointer (channel), inputLevel, 256);
    };

    processor->waitForFadeout(); // before any audio: starts the fade, returns at once
    for (int i = 0; i < 40 && ! isSuspended (*processor); ++i)
    {
        fill();
        processLikeAWrapper (*processor, block);
    }
    ASSERT_TRUE (isSuspended (*processor));

    processor->fadeIn();
    fill();
    processLikeAWrapper (*processor, block);
    for (int i = 0; i < latency; ++i)
        ASSERT_EQ (block.getSample (0, i), 0.0f) << "sample " << i;
    EXPECT_GT (block.getSample (0, 255), 0.0f);
    EXPECT_LT (block.getSample (0, 255), inputLevel);

    for (int i = 0; i < 20; ++i)
    {
        fill();
        processLikeAWrapper (*processor, block);
    }
    EXPECT_NEAR (block.getSample (0, 255), inputLevel, 1.0e-3f);
}
} // namespace

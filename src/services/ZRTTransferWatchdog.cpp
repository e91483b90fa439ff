/*
 * Runs a helper thread that polls every 25 ms and cancels a web stream once its job is asked to
 * exit or a deadline passes; finish() stops the thread and joins it.
 */
#include "services/ZRTTransferWatchdog.h"

namespace
{
constexpr auto kPollInterval = std::chrono::milliseconds (25);
}

// A deadline of zero or less means none, so only the job's exit request can cancel.
ZRTTransferWatchdog::ZRTTransferWatchdog (juce::WebInputStream& stream, ZRTThreadPoolJobBase* job, int deadlineMs)
    : mStream (stream),
      mJob (job),
      mDeadline (std::chrono::steady_clock::now() + std::chrono::milliseconds (juce::jmax (0, deadlineMs))),
      mHasDeadline (deadlineMs > 0)
{
    // Started in the body, after every member is initialised, because the thread reads them at
    // once.
    mThread = std::thread ([this] { _run(); });
}

ZRTTransferWatchdog::~ZRTTransferWatchdog()
{
    finish();
}

void ZRTTransferWatchdog::finish()
{
    {
        std::lock_guard lock (mMutex);
        mFinished = true;
    }

    mWake.notify_all();

    if (mThread.joinable())
        mThread.join();
}

void ZRTTransferWatchdog::_run()
{
    for (;;)
    {
        {
            std::unique_lock lock (mMutex);

            // The wait returns true once finish() has run, which ends the thread without
            // cancelling.
            if (mWake.wait_for (lock, kPollInterval, [this] { return mFinished; }))
                return;
        }

        auto reason = Reason::None;

        if (mJob != nullptr && mJob->shouldExit())
            reason = Reason::Stopped;
        else if (mHasDeadline && std::chrono::steady_clock::now() >= mDeadline)
            reason = Reason::DeadlinePassed;

        if (reason != Reason::None)
        {
            mReason = reason;
            mStream.cancel();
            return;
        }
    }
}

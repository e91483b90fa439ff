#pragma once

#include "core/ZRTThreadPoolJobBase.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

/** Cancels a blocking web transfer from a helper thread when the job that runs it is asked to
    stop or its deadline passes. JUCE's WebInputStream blocks inside reads; its cancel() is the
    one call that may come from another thread, so a stalled server never holds a pool thread
    past the deadline or past the processor's destruction.

    Create it on the thread that runs the transfer, before connecting; call finish() before
    reading the stream's error state (it joins the helper thread). */
class ZRTTransferWatchdog
{
public:
    enum class Reason
    {
        None,
        Stopped,
        DeadlinePassed
    };

    /** `job` may be null (no stop request to watch); `deadlineMs` <= 0 means no deadline. */
    ZRTTransferWatchdog (juce::WebInputStream& stream, ZRTThreadPoolJobBase* job, int deadlineMs);
    ~ZRTTransferWatchdog();

    /** Stops watching and joins the helper thread. Idempotent. */
    void finish();

    /** Why the transfer was cancelled; valid after finish(). */
    Reason getReason() const noexcept { return mReason.load(); }

private:
    void _run();

    juce::WebInputStream& mStream;
    ZRTThreadPoolJobBase* mJob;
    std::chrono::steady_clock::time_point mDeadline;
    bool mHasDeadline;

    std::mutex mMutex;
    std::condition_variable mWake;
    bool mFinished = false;
    std::atomic<Reason> mReason { Reason::None };
    std::thread mThread;

    JUCE_DECLARE_NON_COPYABLE (ZRTTransferWatchdog)
};

#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace pellix::test
{
/** A thread that runs one piece of work at a time when asked. A caller that must not block for
    good (a listener on the message thread, say) hands work over and waits for it with a bound;
    work that itself waits for the caller then finishes later instead of deadlocking. */
class HandOffThread
{
public:
    HandOffThread() : mThread ([this] { run(); }) {}

    ~HandOffThread()
    {
        finish();
        mQuit = true;
        mThread.join();
    }

    /** Starts `work` here and waits for it at most `timeoutMs`; returns whether it ended. Call it
        again only after the previous work has ended (see `finish`). */
    bool runAndWait (std::function<void()> work, int timeoutMs)
    {
        mWork = std::move (work);
        mDone = false;
        mGo = true;

        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        while (! mDone.load() && juce::Time::getMillisecondCounter() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));

        return mDone.load();
    }

    /** Whether the work handed over last has ended. */
    bool isIdle() const noexcept { return mDone.load(); }

    /** Waits, without a bound, until the work handed over last has ended. */
    void finish()
    {
        while (! mDone.load())
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

private:
    void run()
    {
        while (! mQuit.load())
        {
            if (mGo.exchange (false))
            {
                mWork();
                mDone = true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }

    std::function<void()> mWork;
    std::atomic<bool> mGo { false }, mDone { true }, mQuit { false };
    std::thread mThread;
};
} // namespace pellix::test

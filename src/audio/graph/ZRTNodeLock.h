#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <thread>

namespace QuorvelAudio
{
/** A graph node's recursive lock, held around its processor's prepare, release and processing.

    The audio thread only tries it, once per node and block, and almost always finds it free:
    trying costs one compare-exchange and leaving one release store, where a CriticalSection (a
    priority-inheriting recursive mutex) costs two locked instructions and the mutex bookkeeping.
    A thread that must wait (`enter`, never the audio thread) spins briefly, then yields and
    sleeps until the holder leaves: the holder is the audio thread for at most one block or
    another preparing thread.

    Any thread; never allocates. Has the CriticalSection interface, so JUCE's scoped lockers
    work with it. */
class ZRTNodeLock
{
public:
    using ScopedLockType = juce::GenericScopedLock<ZRTNodeLock>;
    using ScopedTryLockType = juce::GenericScopedTryLock<ZRTNodeLock>;

    ZRTNodeLock() = default;

    /** Takes the lock if it is free or already held by this thread; never waits. */
    bool tryEnter() const noexcept
    {
        const auto self = juce::Thread::getCurrentThreadId();
        auto owner = mOwner.load (std::memory_order_relaxed);

        if (owner == self)
        {
            ++mDepth; // only the owner touches the depth
            return true;
        }

        owner = nullptr;

        if (mOwner.compare_exchange_strong (owner, self, std::memory_order_acquire, std::memory_order_relaxed))
        {
            mDepth = 1;
            return true;
        }

        return false;
    }

    /** Waits until the lock is taken. Not for the audio thread. */
    void enter() const noexcept
    {
        for (int attempt = 0; ! tryEnter(); ++attempt)
        {
            if (attempt < 64)
                continue;

            if (attempt < 1024)
                std::this_thread::yield();
            else
                juce::Thread::sleep (1);
        }
    }

    /** Leaves one level; the outermost exit frees the lock. Only the holding thread calls it. */
    void exit() const noexcept
    {
        jassert (mOwner.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId());

        if (--mDepth == 0)
            mOwner.store (nullptr, std::memory_order_release);
    }

private:
    mutable std::atomic<juce::Thread::ThreadID> mOwner { nullptr };
    mutable int mDepth = 0;

    JUCE_DECLARE_NON_COPYABLE (ZRTNodeLock)
};
} // namespace QuorvelAudio

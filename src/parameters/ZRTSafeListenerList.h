#pragma once

#include "core/ZRTLogger.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <utility>
#include <vector>

/** A listener list whose calls always reach the listeners on the message thread, in the order
    they were added: at once when the sender is on the message thread (and asks for it), later
    through the message queue otherwise. A deferred call that arrives after the list was
    destroyed calls nobody and logs one line, so the owner may go while calls are queued.

    `add` and `remove` are message-thread only; `callExcludingOnMessageThread` may be called from
    any thread (it allocates when it defers, so audio-thread senders should defer sparingly).
    Removing a listener during a call keeps it from being called later in that call; a listener
    added during a call is not called in it. */
template <typename ListenerType>
class ZRTSafeListenerList
{
public:
    ZRTSafeListenerList()
    {
        // Create the weak-reference anchor now: closures take references from any thread.
        masterReference.getSharedPointer (this);
    }

    ~ZRTSafeListenerList()
    {
        masterReference.clear();

        for (auto* iterator = mActiveIterators; iterator != nullptr; iterator = iterator->next)
            iterator->end = 0;
    }

    /** Adds a listener unless it is null or already present. Message thread. */
    void add (ListenerType* listener)
    {
        if (listener == nullptr)
            return;

        mHasStorage = true;

        if (std::find (mListeners.begin(), mListeners.end(), listener) == mListeners.end())
            mListeners.push_back (listener);
    }

    /** Removes a listener when present. Message thread. */
    void remove (ListenerType* listener)
    {
        const auto found = std::find (mListeners.begin(), mListeners.end(), listener);

        if (found == mListeners.end())
            return;

        const auto index = static_cast<size_t> (found - mListeners.begin());
        mListeners.erase (found);

        for (auto* iterator = mActiveIterators; iterator != nullptr; iterator = iterator->next)
        {
            if (index < iterator->end)
                --iterator->end;

            if (index < iterator->position)
                --iterator->position;
        }
    }

    bool contains (ListenerType* listener) const
    {
        return std::find (mListeners.begin(), mListeners.end(), listener) != mListeners.end();
    }

    int size() const noexcept { return static_cast<int> (mListeners.size()); }
    bool isEmpty() const noexcept { return mListeners.empty(); }

    /** Calls `callback (listener)` for every listener except `excludedListener` on the message
        thread. With `callNowOnMessageThread` a call made on the message thread runs before this
        returns; otherwise every call is deferred. The callback must capture by value. Any thread. */
    template <typename Callback>
    void callExcludingOnMessageThread (ListenerType* excludedListener, Callback&& callback, bool callNowOnMessageThread)
    {
        juce::WeakReference<ZRTSafeListenerList> weakList (this);

        auto delivery = [weakList, excludedListener, cb = std::forward<Callback> (callback)]() mutable
        {
            auto* list = weakList.get();

            if (list == nullptr)
            {
                ZRTLogger::writeToLogStatic ("ZRTSafeListenerList reports an attempted list call after deletion.",
                                             ZRTLogLevel::Error);
                return;
            }

            list->_callNow (weakList, excludedListener, cb);
        };

        auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

        if (callNowOnMessageThread && messageManager != nullptr && messageManager->isThisTheMessageThread())
            delivery();
        else
            juce::MessageManager::callAsync (std::move (delivery));
    }

    /** Same as `callExcludingOnMessageThread` without an excluded listener. */
    template <typename Callback>
    void callOnMessageThread (Callback&& callback, bool callNowOnMessageThread = true)
    {
        callExcludingOnMessageThread (nullptr, std::forward<Callback> (callback), callNowOnMessageThread);
    }

private:
    struct ActiveIterator
    {
        size_t position = 0;
        size_t end = 0;
        ActiveIterator* next = nullptr;
    };

    template <typename Callback>
    void _callNow (const juce::WeakReference<ZRTSafeListenerList>& weakList, ListenerType* excludedListener, Callback& callback)
    {
        if (! mHasStorage)
            return;

        ActiveIterator iterator;
        iterator.end = mListeners.size();
        iterator.next = mActiveIterators;
        mActiveIterators = &iterator;

        while (iterator.position < iterator.end)
        {
            auto* listener = mListeners[iterator.position++];

            if (listener != excludedListener)
                callback (listener);

            // The owner (and this list with it) may have been destroyed by the callback.
            if (weakList.get() == nullptr)
                return;
        }

        mActiveIterators = iterator.next;
    }

    std::vector<ListenerType*> mListeners;
    ActiveIterator* mActiveIterators = nullptr;
    bool mHasStorage = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTSafeListenerList)
    JUCE_DECLARE_NON_COPYABLE (ZRTSafeListenerList)
};

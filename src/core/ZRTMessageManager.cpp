#include "core/ZRTMessageManager.h"

#include <juce_events/juce_events.h>

namespace
{
bool isOnMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace

ZRTMessageManager::ZRTMessageManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    // Posts from other threads copy weak references to the bus: create the anchor here, once.
    masterReference.getSharedPointer (this);
}

ZRTMessageManager::~ZRTMessageManager()
{
    // Deferred deliveries still queued must find no bus.
    masterReference.clear();

    const std::scoped_lock lock (mLock);
    mListeners.clear();
}

void ZRTMessageManager::postMessage (juce::String name, juce::var value1, juce::var value2,
                                     juce::var value3, juce::var value4)
{
    postMessageIgnoringListener (nullptr, std::move (name), std::move (value1), std::move (value2),
                                 std::move (value3), std::move (value4));
}

void ZRTMessageManager::postMessageIgnoringListener (ZRTMessageListener* ignoredListener, juce::String name,
                                                     juce::var value1, juce::var value2,
                                                     juce::var value3, juce::var value4)
{
    ZRTMessage message { std::move (name), std::move (value1), std::move (value2), std::move (value3),
                         std::move (value4) };

    if (isOnMessageThread())
    {
        _deliver (message, ignoredListener);
        return;
    }

    juce::WeakReference<ZRTMessageManager> weakThis (this);

    juce::MessageManager::callAsync ([weakThis, message = std::move (message), ignoredListener]
    {
        if (auto* bus = weakThis.get())
            bus->_deliver (message, ignoredListener);
    });
}

void ZRTMessageManager::_deliver (const ZRTMessage& message, ZRTMessageListener* ignoredListener)
{
    // A snapshot: listeners subscribed during this delivery hear only later messages, and a
    // listener destroyed meanwhile reads null through its weak reference.
    ListenerArray snapshot;
    {
        const std::scoped_lock lock (mLock);

        if (mListeners.contains (message.name))
            snapshot = mListeners[message.name];

        ++mRunningDeliveries;
    }

    const juce::ScopeGuard ended { [this]
    {
        {
            const std::scoped_lock lock (mLock);

            if (--mRunningDeliveries == 0)
                ++mQuietMoments;
        }

        mDeliveriesEnded.notify_all();
    } };

    for (const auto& reference : snapshot)
    {
        auto* listener = reference.get();

        if (listener != nullptr && listener != ignoredListener)
            listener->messageReceived (&message);
    }
}

void ZRTMessageManager::_waitForRunningDeliveries (std::unique_lock<std::mutex>& lock)
{
    if (mRunningDeliveries == 0)
        return;

    const auto quietMoments = mQuietMoments;
    mDeliveriesEnded.wait (lock, [&] { return mQuietMoments != quietMoments; });
}

void ZRTMessageManager::addMessageListener (juce::String name, ZRTMessageListener* listener)
{
    if (listener == nullptr)
        return;

    const std::scoped_lock lock (mLock);

    if (! mListeners.contains (name))
        mListeners.set (name, {});

    auto& entry = mListeners.getReference (name);

    for (const auto& reference : entry)
        if (reference.get() == listener)
            return;

    entry.add (juce::WeakReference<ZRTMessageListener> (listener));
}

void ZRTMessageManager::removeMessageListener (juce::String name, ZRTMessageListener* listener)
{
    std::unique_lock lock (mLock);

    if (! mListeners.contains (name))
        mListeners.set (name, {});

    auto& entry = mListeners.getReference (name);

    for (int i = entry.size(); --i >= 0;)
    {
        auto* registered = entry.getReference (i).get();

        if (listener != nullptr ? registered == listener : registered == nullptr)
            entry.remove (i);
    }

    // A listener that goes away on another thread (with the processor, on a host's thread) is
    // freed right after this: a delivery on the message thread that copied it before must have
    // ended. On the message thread the listener's own delivery may be running: no wait there.
    if (listener != nullptr && ! isOnMessageThread())
        _waitForRunningDeliveries (lock);
}

int ZRTMessageManager::getNumListeners (const juce::String& name) const
{
    const std::scoped_lock lock (mLock);

    if (! mListeners.contains (name))
        return 0;

    int count = 0;

    for (const auto& reference : mListeners[name])
        if (reference.get() != nullptr)
            ++count;

    return count;
}

int ZRTMessageManager::getNumRegisteredReferences (const juce::String& name) const
{
    const std::scoped_lock lock (mLock);
    return mListeners.contains (name) ? mListeners[name].size() : 0;
}

bool ZRTMessageManager::hasRegistryEntry (const juce::String& name) const
{
    const std::scoped_lock lock (mLock);
    return mListeners.contains (name);
}

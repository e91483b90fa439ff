#pragma once

#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

/** The message bus of one processor instance. It never owns or prolongs a listener; deliveries
    still queued when the bus is destroyed are dropped.

    Its lock guards the registry only: listeners are called with it released, so a listener may
    take any lock of its own (the editor's OpenGL switch waits for the render thread) without
    ordering that lock against this one. */
class ZRTMessageManager final : public ZRTMessageManagerInterface,
                                public ZRTProcessorAccess
{
public:
    explicit ZRTMessageManager (ZRTProcessorInterface* processorInterface);
    ~ZRTMessageManager() override;

    void postMessage (juce::String name, juce::var value1 = {}, juce::var value2 = {},
                      juce::var value3 = {}, juce::var value4 = {}) override;
    void postMessageIgnoringListener (ZRTMessageListener* ignoredListener, juce::String name,
                                      juce::var value1 = {}, juce::var value2 = {},
                                      juce::var value3 = {}, juce::var value4 = {}) override;
    void addMessageListener (juce::String name, ZRTMessageListener* listener) override;
    void removeMessageListener (juce::String name, ZRTMessageListener* listener) override;

    /** Number of live listeners registered for `name` (for diagnostics and tests). Any thread. */
    int getNumListeners (const juce::String& name) const;

    /** Number of references registered for `name`, live or not (for tests). */
    int getNumRegisteredReferences (const juce::String& name) const;

    /** Whether `name` has a registry entry (created by the first subscribe or unsubscribe). */
    bool hasRegistryEntry (const juce::String& name) const;

private:
    using ListenerArray = juce::Array<juce::WeakReference<ZRTMessageListener>>;

    /** Message thread only. Calls the listeners with the lock released. */
    void _deliver (const ZRTMessage& message, ZRTMessageListener* ignoredListener);
    /** Caller holds `mLock` (in `lock`). Returns once the deliveries running now have ended. */
    void _waitForRunningDeliveries (std::unique_lock<std::mutex>& lock);

    mutable std::mutex mLock;
    std::condition_variable mDeliveriesEnded;
    // Deliveries calling listeners now (nested ones count each), and how often that number fell
    // back to zero: a waiter needs to see one such moment, not the bus idle for good.
    int mRunningDeliveries = 0;
    std::uint64_t mQuietMoments = 0;
    juce::HashMap<juce::String, ListenerArray> mListeners { 101 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTMessageManager)
    JUCE_DECLARE_NON_COPYABLE (ZRTMessageManager)
};

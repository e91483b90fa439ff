#pragma once

#include "core/ZRTMessageListener.h"
#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

/** The message bus of one processor instance. It never owns or prolongs a listener; deliveries
    still queued when the bus is destroyed are dropped. */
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

    /** Message thread only. */
    void _deliver (const ZRTMessage& message, ZRTMessageListener* ignoredListener);

    juce::CriticalSection mLock;
    juce::HashMap<juce::String, ListenerArray> mListeners { 101 };

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTMessageManager)
    JUCE_DECLARE_NON_COPYABLE (ZRTMessageManager)
};

#pragma once

#include <juce_core/juce_core.h>

class ZRTMessageListener;

/** The instance's named-message bus. Any thread may post; listeners are called only on the
    message thread (at once when posting there, later through the message queue otherwise), and
    never while the bus holds a lock: a listener may take locks of its own in any order. */
class ZRTMessageManagerInterface
{
public:
    virtual ~ZRTMessageManagerInterface() = default;

    /** Delivers to every listener of `name`. Any thread; never waits for the message thread. */
    virtual void postMessage (juce::String name,
                              juce::var value1 = {},
                              juce::var value2 = {},
                              juce::var value3 = {},
                              juce::var value4 = {}) = 0;

    /** Delivers to every listener of `name` except `ignoredListener` (compared by address,
        may be null). Any thread. */
    virtual void postMessageIgnoringListener (ZRTMessageListener* ignoredListener,
                                              juce::String name,
                                              juce::var value1 = {},
                                              juce::var value2 = {},
                                              juce::var value3 = {},
                                              juce::var value4 = {}) = 0;

    /** Subscribes `listener` to `name` (at most once). Any thread; never waits for a delivery. */
    virtual void addMessageListener (juce::String name, ZRTMessageListener* listener) = 0;

    /** Unsubscribes `listener` from `name`; a null listener removes every destroyed listener of
        the name. Any thread. Off the message thread it returns only once the deliveries running
        there have ended, so that a listener destroyed on another thread is not called after. */
    virtual void removeMessageListener (juce::String name, ZRTMessageListener* listener) = 0;
};

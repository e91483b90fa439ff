#pragma once

#include "core/ZRTMessage.h"

#include <functional>

class ZRTProcessorInterface;

/** Mix-in for anything that wants named messages from the instance's message bus.

    The bus holds only weak references, so a listener may be destroyed at any time; its destructor
    unsubscribes every name it subscribed to. Messages are delivered on the message thread only.
    Destroy a listener on the message thread (or while no delivery can run), since its derived
    part is gone before this base unsubscribes. */
class ZRTMessageListener
{
public:
    explicit ZRTMessageListener (ZRTProcessorInterface* processorInterface);
    virtual ~ZRTMessageListener();

    /** Subscribes to one message name (once, however often it is called). Any thread; the
        processor's message manager must exist. */
    void listenToMessage (const juce::String& name);

    /** Called on the message thread for every delivered message of a subscribed name. The
        default calls `mCallback` when it is set. */
    virtual void messageReceived (const ZRTMessage* message);

    /** Names subscribed so far, in subscription order. */
    const juce::StringArray& getSubscribedMessages() const noexcept { return mSubscribedMessages; }

    /** Used by listeners that do not override `messageReceived`. Set it before subscribing. */
    std::function<void (const ZRTMessage*)> mCallback;

private:
    juce::StringArray mSubscribedMessages;
    // Not named mProcessorInterface: most listeners also derive from ZRTProcessorAccess, and two
    // inherited members of one name would make every use in them ambiguous.
    ZRTProcessorInterface* mListenerProcessorInterface = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ZRTMessageListener)
    JUCE_DECLARE_NON_COPYABLE (ZRTMessageListener)
};

/*
 * Subscribes a listener to named messages on its processor's message manager, keeping each name so
 * the destructor can unsubscribe them all, and passes deliveries to the optional callback.
 */
#include "core/ZRTMessageListener.h"

#include "core/ZRTMessageManagerInterface.h"
#include "core/ZRTProcessorInterface.h"

ZRTMessageListener::ZRTMessageListener (ZRTProcessorInterface* processorInterface)
    : mListenerProcessorInterface (processorInterface)
{
    // The bus takes weak references on whatever thread subscribes: create the anchor now.
    masterReference.getSharedPointer (this);
}

ZRTMessageListener::~ZRTMessageListener()
{
    if (mListenerProcessorInterface != nullptr)
        if (auto* messageManager = mListenerProcessorInterface->getMessageManagerInterface())
            for (const auto& name : mSubscribedMessages)
                messageManager->removeMessageListener (name, this);

    // Clearing the master makes weak references held by the bus read null from here on.
    masterReference.clear();
    mSubscribedMessages.clear();
    mCallback = nullptr;
}

void ZRTMessageListener::listenToMessage (const juce::String& name)
{
    jassert (mListenerProcessorInterface != nullptr && mListenerProcessorInterface->getMessageManagerInterface() != nullptr);

    if (mListenerProcessorInterface == nullptr)
        return;

    if (auto* messageManager = mListenerProcessorInterface->getMessageManagerInterface())
    {
        messageManager->addMessageListener (name, this);
        // The name is kept only once however often it is asked for, while the manager still
        // receives every addMessageListener call.
        mSubscribedMessages.addIfNotAlreadyThere (name);
    }
}

void ZRTMessageListener::messageReceived (const ZRTMessage* message)
{
    // With no callback set, a delivery does nothing.
    if (mCallback)
        mCallback (message);
}

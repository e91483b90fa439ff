#include "core/ZRTMessageListener.h"

#include "core/ZRTMessageManagerInterface.h"
#include "shell/ZRTProcessorInterface.h"

ZRTMessageListener::ZRTMessageListener (ZRTProcessorInterface* processorInterface)
    : mProcessorInterface (processorInterface)
{
    // The bus takes weak references on whatever thread subscribes: create the anchor now.
    masterReference.getSharedPointer (this);
}

ZRTMessageListener::~ZRTMessageListener()
{
    if (mProcessorInterface != nullptr)
        if (auto* messageManager = mProcessorInterface->getMessageManagerInterface())
            for (const auto& name : mSubscribedMessages)
                messageManager->removeMessageListener (name, this);

    masterReference.clear();
    mSubscribedMessages.clear();
    mCallback = nullptr;
}

void ZRTMessageListener::listenToMessage (const juce::String& name)
{
    jassert (mProcessorInterface != nullptr && mProcessorInterface->getMessageManagerInterface() != nullptr);

    if (mProcessorInterface == nullptr)
        return;

    if (auto* messageManager = mProcessorInterface->getMessageManagerInterface())
    {
        messageManager->addMessageListener (name, this);
        mSubscribedMessages.addIfNotAlreadyThere (name);
    }
}

void ZRTMessageListener::messageReceived (const ZRTMessage* message)
{
    if (mCallback)
        mCallback (message);
}

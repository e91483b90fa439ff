#include "ui/foundation/ZRTValueTreeControlBase.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"

ZRTValueTreeControlBase::ZRTValueTreeControlBase (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    mSelfReference = this;
}

ZRTValueTreeControlBase::~ZRTValueTreeControlBase()
{
    stopListeningToValueTree();
    masterReference.clear();
}

juce::ValueTree ZRTValueTreeControlBase::findTreeForNode (int firstNodeID) const
{
    auto* processorInterface = getProcessorInterface();

    if (processorInterface == nullptr)
        return {};

    if (firstNodeID == sessionNodeID)
    {
        auto* session = processorInterface->getSessionInfo();
        return session != nullptr ? session->mTree : juce::ValueTree();
    }

    if (firstNodeID == globalNodeID)
    {
        auto* globalInfo = processorInterface->getGlobalInfo();
        return globalInfo != nullptr ? globalInfo->getGlobalValueTree() : juce::ValueTree();
    }

    auto* parameterManager = processorInterface->getParameterManagerInterface();
    return parameterManager != nullptr ? parameterManager->getNodeValueTree (firstNodeID) : juce::ValueTree();
}

void ZRTValueTreeControlBase::setNodePropertyID (int nodeID, const juce::Identifier& property)
{
    // A VST3 host may build the editor on its own thread, holding the message manager's lock
    // while the plug-in's message thread waits: the lock is what keeps the tree's listeners safe.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    nodeIDs.add (nodeID);
    propertyID = property;

    // Only the first id picks the tree: a rebind changes the property, not the tree.
    if (nodeIDs.size() == 1)
    {
        mBoundTree = findTreeForNode (nodeIDs.getFirst());
        mBoundTree.addListener (this);
        mIsListening = true;
    }

    updateFromValueTree (propertyID);
}

juce::var ZRTValueTreeControlBase::getCurrentPropertyValue() const
{
    return mBoundTree.isValid() ? mBoundTree.getProperty (propertyID) : juce::var();
}

void ZRTValueTreeControlBase::setCurrentPropertyValue (juce::var newValue)
{
    JUCE_ASSERT_MESSAGE_THREAD

    auto* processorInterface = getProcessorInterface();
    const auto fade = fadeOnChange && processorInterface != nullptr;

    if (fade)
        processorInterface->waitForFadeout();

    if (mBoundTree.isValid() && ! propertyID.isNull())
    {
        auto* globalInfo = nodeIDs.getFirst() == globalNodeID ? processorInterface->getGlobalInfo() : nullptr;

        // The settings object guards its tree for readers on other threads and saves what
        // changed; a write around it would be lost at the next start.
        if (globalInfo != nullptr)
            globalInfo->setSetting (propertyID, newValue);
        else
            mBoundTree.setProperty (propertyID, newValue, nullptr);
    }

    if (fade)
        processorInterface->fadeIn();
}

void ZRTValueTreeControlBase::stopListeningToValueTree()
{
    if (! mIsListening)
        return;

    mBoundTree.removeListener (this);
    mIsListening = false;
    // Updates already posted from other threads find no widget and do nothing.
    masterReference.clear();
}

void ZRTValueTreeControlBase::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property)
{
    if (property != propertyID && ! propertyID.isNull())
        return;

    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        updateFromValueTree (property);
        return;
    }

    juce::MessageManager::callAsync ([self = mSelfReference, property]
                                     {
                                         if (auto* control = self.get())
                                             control->updateFromValueTree (property);
                                     });
}

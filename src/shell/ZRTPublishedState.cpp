#include "shell/ZRTPublishedState.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"
#include "presets/ZRTPresetActions.h"
#include "presets/ZRTPresetSection.h"
#include "shell/ZRTProcessorSettings.h"
#include "shell/ZRTProcessorStateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <algorithm>

ZRTPublishedState::ZRTPublishedState (ZRTProcessorInterface& processor) : mProcessor (processor)
{
    if (auto* session = mProcessor.getSessionInfo())
        mWatched.push_back (&session->getTree());

    if (auto* settings = mProcessor.getProcessorSettings())
        mWatched.push_back (&settings->getSettingsTree());

    if (auto* graph = mProcessor.getAudioGraphManagerInterface())
        for (auto* node : graph->getNodeProcessors())
        {
            mWatched.push_back (&node->mNodeState);

            if (node->mParameterHandler != nullptr)
                for (auto* parameter : node->mParameterHandler->mParameters)
                    if (parameter != nullptr && parameter->getParamInfo().activeMappingProperty.isValid())
                        mMappingProperties.push_back ({ &node->mNodeState, parameter->getParamInfo().activeMappingProperty });
        }

    for (auto* tree : mWatched)
        tree->addListener (this);

    publish();
}

ZRTPublishedState::~ZRTPublishedState()
{
    cancelPendingUpdate();

    for (auto* tree : mWatched)
        tree->removeListener (this);
}

void ZRTPublishedState::_countChange() noexcept
{
    // Acquiring keeps whatever the change writes next after the count (no fence: the thread
    // sanitizer cannot follow fences).
    mChanges.fetch_add (1, std::memory_order_acq_rel);
}

bool ZRTPublishedState::_isMappingSwitch (const juce::ValueTree& tree, const juce::Identifier& property) const
{
    return std::any_of (mMappingProperties.begin(), mMappingProperties.end(), [&] (const MappingProperty& mapping)
                        { return mapping.property == property && *mapping.node == tree; });
}

void ZRTPublishedState::_treeChanged (bool givesParametersAnotherMeaning)
{
    if (givesParametersAnotherMeaning)
    {
        _countChange();
        mParametersHeld = true;
    }

    triggerAsyncUpdate();
}

bool ZRTPublishedState::mayReadLiveState()
{
    // Without a message manager there is no other thread that changes the trees.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager();
}

//==============================================================================
void ZRTPublishedState::publish()
{
    std::shared_ptr<const juce::XmlElement> state = ZRTProcessorStateChunk::createStateXml (mProcessor);
    const std::lock_guard<std::mutex> lock (mLock);
    mPublished = std::move (state);
    mParametersHeld = false;
}

void ZRTPublishedState::beginChange()
{
    _countChange();

    if (mChangeDepth.fetch_add (1) != 0)
        return;

    auto before = std::make_shared<juce::MemoryBlock>();
    ZRTProcessorStateChunk::write (mProcessor, *before);
    const std::lock_guard<std::mutex> lock (mLock);
    mBeforeChange = std::move (before);
}

void ZRTPublishedState::endChange()
{
    if (mChangeDepth.fetch_sub (1) != 1)
        return;

    std::shared_ptr<const juce::XmlElement> after = ZRTProcessorStateChunk::createStateXml (mProcessor);
    // One step from the state before to the state after: no save finds neither, or a mix.
    const std::lock_guard<std::mutex> lock (mLock);
    mPublished = std::move (after);
    mBeforeChange.reset();
    mParametersHeld = false;
}

void ZRTPublishedState::handleAsyncUpdate()
{
    // A change that is running publishes when it ends.
    if (mChangeDepth.load() == 0)
        publish();
}

//==============================================================================
void ZRTPublishedState::save (juce::MemoryBlock& destData)
{
    if (mChangeDepth.load() == 0 && mayReadLiveState())
    {
        ZRTProcessorStateChunk::write (mProcessor, destData);
        return;
    }

    std::shared_ptr<const juce::MemoryBlock> before;
    std::shared_ptr<const juce::XmlElement> published;
    bool parametersHeld = false;
    std::uint64_t changesBefore = 0;

    {
        const std::lock_guard<std::mutex> lock (mLock);
        before = mBeforeChange;
        published = mPublished;
        parametersHeld = mParametersHeld.load();
        changesBefore = mChanges.load (std::memory_order_relaxed);
    }

    if (before != nullptr)
    {
        // Copied through the constructor: assigning an empty block hands memcpy a null pointer.
        destData = juce::MemoryBlock (before->getData(), before->getSize());
        return;
    }

    jassert (published != nullptr);

    if (published == nullptr)
    {
        destData.reset();
        return;
    }

    destData.reset();

    if (! parametersHeld)
    {
        // The published trees with the parameters as they are now (atomics, safe to read here),
        // unless a change began while they were read: they may then belong to it.
        juce::XmlElement state (*published);
        auto* parameters = mProcessor.getParameterManagerInterface();
        auto* appState = state.getChildByName (ZRTPresetActions::AppStateType);
        auto* stale = appState != nullptr ? appState->getChildByName (getPresetSectionType (PresetSection::Parameters)) : nullptr;

        if (parameters != nullptr && stale != nullptr)
        {
            auto live = parameters->getParameterValueTree().createXml();
            // A read that writes nothing, released: the values read above stay before it.
            if (mChanges.fetch_add (0, std::memory_order_acq_rel) == changesBefore)
            {
                appState->replaceChildElement (stale, live.release());
                juce::AudioProcessor::copyXmlToBinary (state, destData);
                return;
            }
        }
    }

    juce::AudioProcessor::copyXmlToBinary (*published, destData);
}

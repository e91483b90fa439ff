#include "audio/dsp/ZRTPellixNode.h"

#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTNodeHandler_VoicedMods.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "parameters/ZRTParameter.h"
#include "shell/ZRTProcessorInterface.h"

namespace
{
float peakOfChannel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (buffer.hasBeenCleared() || channel >= buffer.getNumChannels() || buffer.getNumSamples() <= 0)
        return 0.0f;

    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), buffer.getNumSamples());
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}
} // namespace

juce::AudioProcessor::BusesProperties ZRTPellixNode::makeNodeBuses()
{
    return BusesProperties()
        .withInput ("Inputs", juce::AudioChannelSet::discreteChannels (2), true)
        .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true);
}

ZRTPellixNode::ZRTPellixNode (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorNodeBase (processorInterface, makeNodeBuses(), nodeID, 0, ZRTPellixNodeInfo::NodeName, numParameters)
{
    for (auto& value : mPublishedParameterValues)
        value.store (0.0f);

    initUserDefinedProperties();

    if (processorInterface != nullptr)
    {
        if (auto* globalInfo = processorInterface->getGlobalInfo())
        {
            globalInfo->setDefaultSetting (ZRTPellixNodeInfo::NodeStartResetSetting, false);
            globalInfo->setDefaultSetting (ZRTPellixNodeInfo::NodeStopResetSetting, true);
        }
    }

    for (auto* key : { &INPUT_AMP_LEFT, &INPUT_AMP_RIGHT, &OUTPUT_AMP_LEFT, &OUTPUT_AMP_RIGHT })
        mMeterValues.emplace (*key, 0.0f);

    mScopeLanes.reserve (numScopeLanes);

    for (int i = 0; i < numScopeLanes; ++i)
        mScopeLanes.emplace_back();

    mLaneValues.assign (numScopeLanes, 0.0f);
}

ZRTPellixNode::~ZRTPellixNode() = default;

//==============================================================================
void ZRTPellixNode::initUserDefinedProperties()
{
    using namespace ZRTPellixNodeInfo;

    mNodeState.setProperty (VoiceCountOptionPropertyIdentifier, VoiceCountOptionDefault, nullptr);
    mLiveProperties.voiceCountOption.bind (mNodeState, VoiceCountOptionPropertyIdentifier, VoiceCountOptionDefault);
    mNodeState.setProperty (SmoothModeActivePropertyIdentifier, SmoothModeActiveDefault, nullptr);
    mLiveProperties.smoothModeActive.bind (mNodeState, SmoothModeActivePropertyIdentifier, SmoothModeActiveDefault);
    mNodeState.setProperty (FilterBypassPropertyIdentifier, FilterBypassDefault, nullptr);
    mLiveProperties.filterBypass.bind (mNodeState, FilterBypassPropertyIdentifier, FilterBypassDefault);
    mNodeState.setProperty (CrossoverModeActivePropertyIdentifier, CrossoverModeActiveDefault, nullptr);
    mLiveProperties.crossoverModeActive.bind (mNodeState, CrossoverModeActivePropertyIdentifier, CrossoverModeActiveDefault);
    mNodeState.setProperty (ModBypassPropertyIdentifier, ModBypassDefault, nullptr);
    mLiveProperties.modBypass.bind (mNodeState, ModBypassPropertyIdentifier, ModBypassDefault);
    mNodeState.setProperty (InputSendModePropertyIdentifier, InputSendModeDefault, nullptr);
    mLiveProperties.inputSendMode.bind (mNodeState, InputSendModePropertyIdentifier, InputSendModeDefault);
    mNodeState.setProperty (OutputLimiterModePropertyIdentifier, OutputLimiterModeDefault, nullptr);
    mLiveProperties.outputLimiterMode.bind (mNodeState, OutputLimiterModePropertyIdentifier, OutputLimiterModeDefault);

    assertUserPropertiesNotUsingDefault();
}

//==============================================================================
void ZRTPellixNode::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    ZRTProcessorNodeBase::prepareToPlay (sampleRate, maximumBlockSize);

    mLastFilterBypass = mLiveProperties.filterBypass.load();
    mFilterDisplayDirty.store (true);
    mVoicedMods->prepare();
    mIsPrepared.store (true);
}

void ZRTPellixNode::releaseResources()
{
    ZRTProcessorNodeBase::releaseResources();
}

void ZRTPellixNode::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const juce::ScopedLock sl (getCallbackLock());

    if (! mIsPrepared.load())
    {
        // Preparing allocates, so it happens on the message thread; until then, silence.
        buffer.clear();
        requestPreparationOnMessageThread();
        return;
    }

    assertUserPropertiesNotUsingDefault();
    advanceBlockCaches();

    const auto resyncRequested = mResyncRequested.exchange (false);
    const auto playbackStarted = mPlaybackStarted.exchange (false);
    mResyncPending = resyncRequested;

    if (playbackStarted || resyncRequested)
    {
        initMappedParameters();
        playbackStartSync();
    }

    const auto resetRequested = mResetRequested.exchange (false);
    const auto unbypassed = mUnbypassed.exchange (false);

    if (resetRequested || unbypassed)
    {
        auto* processorInterface = getProcessorInterface();
        flushAndResync (processorInterface != nullptr && processorInterface->didTimelineJustSkip());
    }

    processMappedParameters (buffer);

    if (mPlaybackEnded.exchange (false))
        playbackEnded();

    storeMeters (buffer, INPUT_AMP_LEFT, INPUT_AMP_RIGHT);

    const auto filterBypass = mLiveProperties.filterBypass.load();

    if (filterBypass != mLastFilterBypass)
    {
        mLastFilterBypass = filterBypass;
        mFilterDisplayDirty.store (true);
    }

    storeMeters (buffer, OUTPUT_AMP_LEFT, OUTPUT_AMP_RIGHT);

    for (auto& lane : mScopeLanes)
        lane.push (0.5f);
}

void ZRTPellixNode::storeMeters (const juce::AudioBuffer<float>& buffer, const juce::String& leftKey, const juce::String& rightKey) noexcept
{
    setMeterValue (leftKey, peakOfChannel (buffer, 0));
    setMeterValue (rightKey, peakOfChannel (buffer, 1));
}

//==============================================================================
void ZRTPellixNode::stateInformationUpdated (bool)
{
    if (mIsPrepared.load())
        updateParameterRampLengths (getSampleRate());

    for (auto* parameter : mParameterHandler->mParameters)
    {
        if (parameter == nullptr || parameter->getNumMappings() < 2)
            continue;

        const auto& property = parameter->getParamInfo().activeMappingProperty;
        const int mappingIndex = property.isValid() ? static_cast<int> (mNodeState.getProperty (property, 0)) : 0;
        parameter->setCurrentMappingSkipModel (mappingIndex);
    }
}

void ZRTPellixNode::playbackStartSync()
{
    // The engine takes the block's song position here once it exists.
    getBlockTimeInSamples();
}

void ZRTPellixNode::playbackEnded()
{
}

void ZRTPellixNode::flushAndResync (bool timelineJustSkipped)
{
    if (! timelineJustSkipped)
        getBlockTimeInSamples();
}

//==============================================================================
void ZRTPellixNode::computeParameterValue (int slot, bool jumpToTarget, int numSamples)
{
    auto* parameter = mParameterHandler->getParameter (slot);

    if (parameter == nullptr)
        return;

    float value = 0.0f;

    if (jumpToTarget)
        parameter->requestSmoothingReset();

    if (parameter->getParamInfo().hasModulationInput && mParameterHandler->getModulationBit (slot))
    {
        value = mParameterHandler->_calcParamReturnMapped (slot, parameter, true, numSamples);
    }
    else
    {
        if (parameter->consumeValueChanged())
            mParameterHandler->recordValue (slot, parameter->getValue(), 0.0f);

        value = parameter->getNextSmoothMappedValue (numSamples);
    }

    mParameterValues[static_cast<size_t> (slot)] = value;
    mPublishedParameterValues[static_cast<size_t> (slot)].store (value, std::memory_order_relaxed);
}

void ZRTPellixNode::initMappedParameters()
{
    for (int slot = 0; slot < numParameters; ++slot)
        computeParameterValue (slot, true, 0);
}

void ZRTPellixNode::processMappedParameters (const juce::AudioBuffer<float>& buffer)
{
    for (int slot = 0; slot < numParameters; ++slot)
        computeParameterValue (slot, false, buffer.getNumSamples());
}

void ZRTPellixNode::initVoicedParameters (int)
{
    for (int slot = 0; slot < numParameters; ++slot)
        computeParameterValue (slot, false, 0);
}

void ZRTPellixNode::processVoicedParameters (int voice)
{
    initVoicedParameters (voice);
}

float ZRTPellixNode::getParameterValue (int index) const noexcept
{
    return juce::isPositiveAndBelow (index, numParameters)
               ? mPublishedParameterValues[static_cast<size_t> (index)].load (std::memory_order_relaxed)
               : 0.0f;
}

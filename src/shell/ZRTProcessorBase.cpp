#include "shell/ZRTProcessorBase.h"

#include "audio/dsp/ZRTFunctionalFadeOut.h"
#include "audio/dsp/ZRTNoDenormalsGuard.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLogger.h"
#include "core/ZRTLoggerStream.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTSessionInfo.h"
#include "shell/ZRTProcessorOversampling.h"
#include "shell/ZRTProcessorProfiling.h"
#include "shell/ZRTProcessorSettings.h"
#include "shell/ZRTProcessorStateChunk.h"
#include "shell/ZRTPublishedState.h"
#include "services/ZRTAnalyticsManagerInterface.h"
#include "core/ZRTThreadPoolManagerInterface.h"
#include "services/ZRTUpdateCheckJob.h"
#include "shell/samples/ZRTProcessorTestAudio.h"
#include "audio/dsp/ZRTPellixNode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>

namespace
{
using Graph = QuorvelAudio::AudioProcessorGraph;

constexpr int audioInputNodeID = ZRTNodeDefines::AudioInputNodeID;
constexpr int midiInputNodeID = ZRTNodeDefines::MidiInputNodeID;
constexpr int effectNodeID = ZRTPellixNode::nodeID;
constexpr int audioOutputNodeID = ZRTNodeDefines::AudioOutputNodeID;
constexpr int midiOutputNodeID = ZRTNodeDefines::MidiOutputNodeID;
constexpr int numEffectParameters = ZRTPellixNode::numParameters;

} // namespace

ZRTProcessorBase::ZRTProcessorBase()
{
    mProcessorFade = std::make_unique<ZRTFunctionalFadeOut> (PROCESSOR_FADE_SECONDS);
    mTestAudio = std::make_unique<ZRTProcessorTestAudio> (this);
    mOversampling = std::make_unique<ZRTProcessorOversampling> (this, 2, 2);
    mProfiling = std::make_unique<ZRTProcessorProfiling>();
    mChannelHandler = std::make_unique<ZRTProcessorChannelHandler> (this, "Input", "Sidechain", "Output");
    mDeferredStateRestore = std::make_shared<ZRTDeferredStateRestore> (*this);

    // The session-start actions (background work) run once the processor is complete; see
    // startBackgroundWork.
    _buildGraph();

    const auto sources = ZRTProcessorChannelHandler::findInputSources (*this);
    mSourceLeft = sources.mLeft;
    mSourceRight = sources.mRight;

    // Last: it watches the finished trees and publishes the first state.
    mPublishedState = std::make_unique<ZRTPublishedState> (*this);
}

ZRTProcessorBase::~ZRTProcessorBase()
{
    stopBackgroundWork();
    stopTimer();
    mDeferredStateRestore->cancel();
    mPublishedState.reset();

    if (auto* graph = getAudioGraphManager())
        graph->releaseResources();

    _handOverActiveAudio();

    mBypassDelay = {};
    mChannelHandler.reset();
    mOversampling.reset();
    mProcessorFade.reset();
    mProfiling.reset();
    mTestAudio.reset();
}

void ZRTProcessorBase::startBackgroundWork()
{
    ZRTProcessorManagers::startBackgroundWork();
    performGlobalSessionStartActions();
}

void ZRTProcessorBase::stopBackgroundWork()
{
    ZRTProcessorManagers::stopBackgroundWork();
}

//==============================================================================
void ZRTProcessorBase::_buildGraph()
{
    auto* graph = getAudioGraphManager();

    graph->setPlayConfigDetails (getTotalNumInputChannels(), getTotalNumOutputChannels(), 44100.0, 512);
    graph->clear();

    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioInputNode),
                    Graph::NodeID { static_cast<juce::uint32> (audioInputNodeID) });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiInputNode),
                    Graph::NodeID { static_cast<juce::uint32> (midiInputNodeID) });
    graph->addNode (std::make_unique<ZRTPellixNode> (this),
                    Graph::NodeID { static_cast<juce::uint32> (effectNodeID) });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::audioOutputNode),
                    Graph::NodeID { static_cast<juce::uint32> (audioOutputNodeID) });
    graph->addNode (std::make_unique<Graph::AudioGraphIOProcessor> (Graph::AudioGraphIOProcessor::midiOutputNode),
                    Graph::NodeID { static_cast<juce::uint32> (midiOutputNodeID) });

    if (auto* effectNode = graph->getNodeProcessor (effectNodeID))
    {
        if (effectNode->mParameterHandler != nullptr)
        {
            std::map<juce::String, ZRTNodeHandler_Parameters::ZRTModIdentifierCache> cache;

            for (int index = 0; index < numEffectParameters; ++index)
                effectNode->mParameterHandler->setParameterPointer (index,
                                                                    getParameterManagerInterface()->getParameterForID (index),
                                                                    cache);
        }
    }

    graph->setRebuildGraphOnChange (false);
    graph->createAndAddConnection (audioInputNodeID, 0, effectNodeID, 0, true);
    graph->createAndAddConnection (effectNodeID, 0, audioOutputNodeID, 0, true);
    graph->setRebuildGraphOnChange (true);

    // The nodes never change after construction; the audio thread walks this copy so that it
    // never builds an array itself.
    mNodeProcessors = graph->getNodeProcessors();
}

void ZRTProcessorBase::performGlobalSessionStartActions()
{
    if (ZRTCheckForUpdateJob::NO_AUTO_UPDATE.contains (getName()))
        return;

    if (auto* pools = getThreadPoolManagerInterface())
        pools->processJob (std::make_shared<ZRTCheckForUpdateJob> (this), {}, {});
}

//==============================================================================
int ZRTProcessorBase::computeLatency (int graphLatency, int factor, double oversamplerLatency) noexcept
{
    const double latency = static_cast<double> (graphLatency) / static_cast<double> (juce::jmax (1, factor))
                           + oversamplerLatency;
    return static_cast<int> (std::round (latency)); // halves away from zero
}

void ZRTProcessorBase::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    const double preparedRate = sampleRate > 0.0 && std::isfinite (sampleRate) ? sampleRate : 44100.0;

    // Before the callback lock: the test audio reads the global settings, whose listeners run
    // under the settings' lock and take the callback lock, so the settings' lock always comes
    // first. It takes the callback lock itself for its sample.
    mTestAudio->prepareToPlay (preparedRate);

    const juce::ScopedLock lock (getCallbackLock());

    mPreparedSampleRate = preparedRate;
    mPreparedBlockSize = juce::jmax (1, maximumExpectedSamplesPerBlock);

    // Whatever was pending is read afresh below.
    getProcessorSettings()->takePendingOversamplingChange();
    getProcessorSettings()->takePendingBlockSizeChange();

    mOversampling->prepare (mPreparedSampleRate, mPreparedBlockSize, getProcessorSettings()->getOversamplingStages());
    mProcessorFade->prepareToPlay (static_cast<float> (mPreparedSampleRate), static_cast<float> (mPreparedBlockSize));
    mProfiling->reset (mPreparedSampleRate, mPreparedBlockSize);
    mChannelHandler->prepare (mPreparedBlockSize);

    const auto sources = ZRTProcessorChannelHandler::findInputSources (*this);
    mSourceLeft = sources.mLeft;
    mSourceRight = sources.mRight;

    // Room in the dry path for the latency of every oversampling configuration, so that a later
    // switch or latency report never has to grow it on the audio thread.
    double largestOversamplerLatency = 0.0;
    for (int stages = 0; stages < ZRTProcessorOversampling::NUM_CONFIGURATIONS; ++stages)
        largestOversamplerLatency = juce::jmax (largestOversamplerLatency, mOversampling->getLatencyInSamplesForStages (stages));

    mBypassDelay.prepare (0, static_cast<int> (std::ceil (largestOversamplerLatency)) + ZRTProcessorBypassDelay::DEFAULT_HEADROOM);

    _configureGraph();

    mBypassNeedsClear = true;
    mIsPrepared = true;
    setLatencySamples (mProcessingLatency.load());
    startTimer (MESSAGE_THREAD_WORK_INTERVAL_MS);
}

void ZRTProcessorBase::_configureGraph()
{
    auto* graph = getAudioGraphManager();
    const int stages = getProcessorSettings()->getOversamplingStages();

    if (stages != mOversampling->getStages())
        mOversampling->selectStages (stages);

    mActiveStages = mOversampling->getStages();

    const double oversampledRate = mOversampling->getOversampledSampleRate();
    const int graphBlockSize = juce::jmin (ZRTProcessorSettings::getInternalBlockSize (getProcessorSettings()->getInternalBlockSizeIndex(),
                                                                                       oversampledRate),
                                           mOversampling->getOversampledBlockSize());
    mGraphBlockSize = graphBlockSize;

    graph->setNonRealtime (isNonRealtime());
    graph->prepareToPlay (oversampledRate, graphBlockSize);
    graph->clearLatencyReportPending();

    mProcessingLatency = computeLatency (graph->getLatencySamples(), mOversampling->getFactor(),
                                         mOversampling->getLatencyInSamples());
    mBypassDelay.setDelay (mProcessingLatency.load());
    mProcessorFade->setFadeInDelay (mProcessingLatency.load());
}

void ZRTProcessorBase::_applyPendingSettings()
{
    auto* settings = getProcessorSettings();
    const bool oversamplingChanged = settings->takePendingOversamplingChange();
    const bool blockSizeChanged = settings->takePendingBlockSizeChange();

    if ((oversamplingChanged || blockSizeChanged) && mIsPrepared.load())
        _configureGraph();
}

void ZRTProcessorBase::releaseResources()
{
}

void ZRTProcessorBase::setNonRealtime (bool isNonRealtime) noexcept
{
    juce::AudioProcessor::setNonRealtime (isNonRealtime);

    if (auto* graph = getAudioGraphManager())
        graph->setNonRealtime (isNonRealtime);
}

void ZRTProcessorBase::processorLayoutsChanged()
{
    const auto sources = ZRTProcessorChannelHandler::findInputSources (*this);
    mSourceLeft = sources.mLeft;
    mSourceRight = sources.mRight;
}

//==============================================================================
void ZRTProcessorBase::timerCallback()
{
    performMessageThreadWork();
}

void ZRTProcessorBase::performMessageThreadWork()
{
    if (getProcessorSettings()->hasPendingChange())
    {
        const juce::ScopedLock lock (getCallbackLock());
        _applyPendingSettings();
    }

    if (mGraphRebuildRequested.exchange (false))
        getAudioGraphManager()->rebuildGraph();

    if (mIsPrepared.load() && getLatencySamples() != mProcessingLatency.load())
        setLatencySamples (mProcessingLatency.load());

    _handOverActiveAudio();
    mProfiling->printStatisticsIfDue (false);
}

void ZRTProcessorBase::_handOverActiveAudio()
{
    // The audio thread only ever adds to its count; what it added since the last hand-over is
    // the difference to the count handed over then.
    const auto produced = mActiveSamplesProduced.load (std::memory_order_acquire);
    const auto samples = produced - mActiveSamplesHandedOver;
    mActiveSamplesHandedOver = produced;

    if (samples > 0 && mPreparedSampleRate > 0.0)
        if (auto* analytics = getAnalyticsManagerInterface())
            analytics->pushActiveAudioGenerated (static_cast<float> (static_cast<double> (samples) / mPreparedSampleRate));
}

void ZRTProcessorBase::_updateLatencyFromGraph() noexcept
{
    auto* graph = getAudioGraphManager();

    if (graph->isLatencyReportPending())
    {
        graph->clearLatencyReportPending();
        const int latency = computeLatency (graph->getLatencySamples(), mOversampling->getFactor(),
                                            mOversampling->getLatencyInSamples());

        if (latency != mProcessingLatency.load())
        {
            mProcessingLatency = latency;
            mBypassDelay.setDelay (latency); // within the room reserved at preparation
        }
    }

    if (graph->didAnyNodeLatencyChanged())
    {
        graph->clearNodeLatencyChanged();
        mGraphRebuildRequested = true;
    }
}

//==============================================================================
bool ZRTProcessorBase::hasAudibleSamples (const juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    if (buffer.hasBeenCleared() || numSamples <= 0)
        return false;

    // The magnitude pass keeps a running minimum and maximum, a chain of dependent instructions
    // per sample; the sign-less bits of every sample can be tested independently instead: their
    // largest value tells whether any is normal (or a NaN), and one unsigned comparison per
    // sample finds the denormals. Denormals (which the flush mode may read as zero) and NaNs
    // (whose effect on the minimum and maximum depends on their position) are left to
    // getMagnitude itself.
    constexpr std::int32_t smallestNormal = 0x00800000;
    constexpr std::int32_t infinity = 0x7f800000;
    std::int32_t largestMagnitude = 0; // sign-less bits fit a signed int: vectors compare them directly
    std::uint32_t anyDenormal = 0;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel, start);

        for (int i = 0; i < numSamples; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof (bits));
            const auto magnitude = static_cast<std::int32_t> (bits & 0x7fffffffu);
            largestMagnitude = std::max (largestMagnitude, magnitude);
            // 1 .. smallestNormal - 1 after the step down; zero wraps to the largest value.
            anyDenormal |= static_cast<std::uint32_t> (static_cast<std::uint32_t> (magnitude) - 1u
                                                       < static_cast<std::uint32_t> (smallestNormal - 1));
        }
    }

    if (anyDenormal != 0 || largestMagnitude > infinity)
        return buffer.getMagnitude (start, numSamples) > 0.0f;

    return largestMagnitude >= smallestNormal;
}

//==============================================================================
void ZRTProcessorBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const ZRTNoDenormalsGuard noDenormals;
    const int numSamples = buffer.getNumSamples();

    // Plain flags read on other threads, publishing no other data: release stores, not the locked
    // exchange a sequentially consistent store costs on every block.
    if (! mAudioHasRun.load (std::memory_order_relaxed))
        mAudioHasRun.store (true, std::memory_order_release);

    mTimelineJustSkipped.store (false, std::memory_order_release);
    mBypassNeedsClear = true;

    auto* currentPlayHead = getPlayHead();
    const auto position = _readTransport (currentPlayHead);
    const auto profilingStart = mProfiling->startBlock();

    if (! buffer.hasBeenCleared())
        for (int channel = getTotalNumInputChannels(); channel < getTotalNumOutputChannels(); ++channel)
            if (channel < buffer.getNumChannels())
                buffer.clear (channel, 0, numSamples);

    if (! mIsPrepared.load())
    {
        // A wrapper never does this; silence is the safe answer.
        buffer.clear();
        return;
    }

    // Offline, allocation is allowed: apply a new setting here instead of waiting for the timer.
    if (isNonRealtime() && getProcessorSettings()->hasPendingChange())
        _applyPendingSettings();

    _updateLatencyFromGraph();
    mProcessorFade->setFadeInDelay (mProcessingLatency.load());
    _followTransport (currentPlayHead, position, numSamples);

    const int numChannels = buffer.getNumChannels();

    for (int start = 0; start < numSamples; start += mPreparedBlockSize)
        _processChunk (buffer, midi, start, juce::jmin (mPreparedBlockSize, numSamples - start), numChannels);

    if (mOutputMidiFromGraph.load())
        mOversampling->takeCollectedMidi (midi);

    mProfiling->endBlock (profilingStart);
}

juce::Optional<juce::AudioPlayHead::PositionInfo> ZRTProcessorBase::_readTransport (juce::AudioPlayHead* hostPlayHead)
{
    if (hostPlayHead == nullptr)
        return {};

    const auto position = hostPlayHead->getPosition();

    if (position.hasValue())
        if (const auto bpm = position->getBpm(); bpm.hasValue())
            mLastBPM.store (static_cast<float> (*bpm), std::memory_order_release);

    return position;
}

void ZRTProcessorBase::_followTransport (juce::AudioPlayHead* hostPlayHead, const juce::Optional<juce::AudioPlayHead::PositionInfo>& position,
                                         int numSamples)
{
    auto* graph = getAudioGraphManager();

    // A new tempo scale: every prepared node re-syncs its time.
    const float tempoScalar = getSessionInfo()->getTempoScalar();
    if (tempoScalar != getProcessorSettings()->getLastTempoScalar())
    {
        for (auto* node : mNodeProcessors)
            if (node->isNodePrepared())
                node->mResyncRequested = true;

        getProcessorSettings()->setLastTempoScalar (tempoScalar);
    }

    const bool playing = position.hasValue() && position->getIsPlaying();

    // A jump of the timeline while playing: the graph starts afresh.
    if (playing)
    {
        const std::int64_t blockStart = position->getTimeInSamples().orFallback (0);

        if (blockStart >= 0
            && (mExpectedTimelinePosition < blockStart - numSamples || mExpectedTimelinePosition > blockStart + numSamples))
        {
            mTimelineJustSkipped.store (true, std::memory_order_release);
            graph->reset();
        }

        mExpectedTimelinePosition = blockStart + numSamples;
    }

    // A store to the play head is a locked exchange: only when the host hands over another one.
    if (graph->getPlayHead() != hostPlayHead)
        graph->setPlayHead (hostPlayHead);

    if (hostPlayHead != nullptr && playing != mGraphPlaying)
    {
        mGraphPlaying = playing;

        for (auto* node : mNodeProcessors)
            if (node->isNodePrepared())
                node->playbackChanged (playing ? ZRTPlaybackStarted : ZRTPlaybackEnded);
    }
}

void ZRTProcessorBase::_processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, int startSample,
                                      int numSamples, int numChannels) noexcept
{
    if (numChannels <= 0)
        return;

    const int sourceLeft = mSourceLeft.load (std::memory_order_relaxed);
    const int sourceRight = mSourceRight.load (std::memory_order_relaxed);
    float* hostChannels[2] = { nullptr, nullptr };
    float* const* input = mChannelHandler->getWorkChannels();

    // A stereo block that is routed straight through (and gets no test sample, which only the
    // standalone player adds) is read where it lies: copying it into the work channels first
    // would change nothing. At the host rate the graph then works on it in place; oversampled,
    // the up-sampler reads it before the down-sampler writes it.
    if (numChannels >= 2 && sourceLeft == 0 && sourceRight == 1 && ! buffer.hasBeenCleared() && ! mTestAudio->isStandalone())
    {
        hostChannels[0] = buffer.getWritePointer (0, startSample);
        hostChannels[1] = buffer.getWritePointer (1, startSample);
        input = hostChannels;
    }
    else
    {
        mChannelHandler->routeInput (buffer, startSample, numSamples, { sourceLeft, sourceRight });
        juce::AudioBuffer<float> work (mChannelHandler->getWorkChannels(), 2, numSamples);
        mTestAudio->_generateSimpleSample (work);
    }

    auto upsampled = mOversampling->processSamplesUp (input, numSamples);
    float* graphChannels[2] = { upsampled.getChannelPointer (0), upsampled.getChannelPointer (1) };
    auto& graphBuffer = mGraphView;
    graphBuffer.setDataToReferTo (graphChannels, 2, static_cast<int> (upsampled.getNumSamples()));

    auto& graphMidi = mOversampling->prepareGraphMidi (midi, startSample, numSamples, graphBuffer.getNumSamples());
    getAudioGraphManager()->processBlock (graphBuffer, graphMidi);

    // A one-channel buffer still fades a right channel: the spare work channel takes it.
    float* outputs[2] = { buffer.getWritePointer (0, startSample),
                          numChannels > 1 ? buffer.getWritePointer (1, startSample)
                                          : mChannelHandler->getWorkChannels()[1] };
    mOversampling->processSamplesDown (outputs, juce::jmin (numChannels, 2), numSamples);

    if (mOutputMidiFromGraph.load())
        mOversampling->collectGraphMidi (startSample, numSamples);

    if (mOversampling->getFactor() > 1 && mLimiterOn.load())
        for (int channel = 0; channel < juce::jmin (numChannels, 2); ++channel)
            juce::FloatVectorOperations::clip (outputs[channel], outputs[channel], -CLIP_LIMIT, CLIP_LIMIT, numSamples);

    // Audible output is counted before the fade and handed to analytics off the audio thread.
    // One writer: a plain load and store, not the locked add a shared counter would need.
    if (hasAudibleSamples (buffer, startSample, numSamples))
        mActiveSamplesProduced.store (mActiveSamplesProduced.load (std::memory_order_relaxed) + numSamples,
                                      std::memory_order_release);

    mProcessorFade->processBlock (outputs[0], outputs[1], numSamples);

    if (mProcessorFade->consumeFadeOutComplete())
    {
        // Suspended before the waiter wakes, so that it finds the processor silent.
        suspendProcessing (true); // the callback lock is already held by this thread
        mFadeOutEvent.signal();
    }
}

void ZRTProcessorBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (mBypassNeedsClear)
    {
        mBypassDelay.clear();
        mBypassNeedsClear = false;
    }

    mBypassDelay.process (buffer, getTotalNumInputChannels(), getTotalNumOutputChannels());
}

//==============================================================================
void ZRTProcessorBase::fadeIn()
{
    const juce::ScopedLock lock (getCallbackLock());
    suspendProcessing (false);
    mProcessorFade->startFadeIn();
}

void ZRTProcessorBase::waitForFadeout()
{
    bool alreadySilent = false;

    {
        const juce::ScopedLock lock (getCallbackLock());

        // A finished fade-out keeps the output silent: there is nothing to wait for.
        alreadySilent = mProcessorFade->isMuted() && mProcessorFade->isFadingOut();

        if (! alreadySilent)
        {
            // A signal left over from an earlier wait that timed out must not end this one.
            mFadeOutEvent.reset();
            mProcessorFade->startFadeOut();
        }
    }

    if (alreadySilent || ! mAudioHasRun.load())
        return;

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr
        && juce::MessageManager::getInstanceWithoutCreating()->isThisTheMessageThread())
        mFadeOutEvent.wait (FADE_OUT_WAIT_MS);
}

float ZRTProcessorBase::getCurrentCPUUsage() { return mProfiling->getCurrentUsage(); }
void ZRTProcessorBase::setCPUProfilingActive (bool shouldBeActive) { mProfiling->setActive (shouldBeActive); }
float ZRTProcessorBase::getLastBPM() { return mLastBPM.load(); }
bool ZRTProcessorBase::didTimelineJustSkip() { return mTimelineJustSkipped.load(); }
void ZRTProcessorBase::setIsLimiterOn (bool shouldBeOn) { mLimiterOn = shouldBeOn; }
void ZRTProcessorBase::setShouldOutputMidiFromGraph (bool shouldOutput) { mOutputMidiFromGraph = shouldOutput; }

//==============================================================================
void ZRTProcessorBase::getStateInformation (juce::MemoryBlock& destData)
{
    if (mDeferredStateRestore->copyPending (destData))
        return;

    mPublishedState->save (destData);
}

void ZRTProcessorBase::beginStateChange()
{
    mPublishedState->beginChange();
}

void ZRTProcessorBase::endStateChange()
{
    mPublishedState->endChange();
}

void ZRTProcessorBase::setStateInformation (const void* data, int sizeInBytes)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    // On the message thread, or while holding its lock, the restore runs at once: waiting for
    // the message thread there would wait for itself.
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
    {
        mDeferredStateRestore->discardPending();
        ZRTProcessorStateChunk::restore (*this, data, sizeInBytes);
        return;
    }

    mDeferredStateRestore->post (data, sizeInBytes, ! ZRTDeferredStateRestore::isRealtimeThread());
}

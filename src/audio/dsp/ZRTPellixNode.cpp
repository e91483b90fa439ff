#include "audio/dsp/ZRTPellixNode.h"

#include "audio/dsp/ZRTChorusVoiceLaw.h"
#include "audio/dsp/ZRTNoDenormalsGuard.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTNodeHandler_VoicedMods.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTSessionInfo.h"
#include "core/ZRTProcessorInterface.h"

#include <xsimd/xsimd.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace
{
constexpr float fallbackTempo = 120.0f;

/** Takes down a flag that another thread may raise. Most chunks find it down, and a plain load
    then spares the locked exchange; a flag raised just after the load is taken next chunk, as
    it would be had it been raised just after the exchange. Audio thread. */
bool takeFlag (std::atomic<bool>& flag) noexcept
{
    return flag.load (std::memory_order_acquire) && flag.exchange (false);
}

#if XSIMD_WITH_SSE2
/** Four samples side by side: the baseline's vectors (a block's peaks are memory-bound). */
using Lanes4 = xsimd::batch<float, xsimd::sse2>;
using LaneOrder4 = xsimd::batch<std::uint32_t, xsimd::sse2>;

/** std::max (std::max (l0, l1), std::max (l2, l3)) of the four lanes. std::max (a, b) is
    (a < b ? b : a), which is what the vector max makes of (b, a): its result is the first
    operand when it is the greater and the second otherwise (a NaN on either side included), so
    every NaN and zero comes out as the plain expression leaves it. */
inline float largestLaneOf (const Lanes4& lanes) noexcept
{
    const auto swapped = xsimd::swizzle (lanes, xsimd::batch_constant<LaneOrder4, 1, 0, 3, 2>()); // l1 l0 l3 l2
    const auto pairs = xsimd::max (swapped, lanes);                                            // max(l0,l1) . max(l2,l3) .
    return xsimd::max (xsimd::swizzle (pairs, xsimd::batch_constant<LaneOrder4, 2, 3, 2, 3>()), pairs).get (0);
}

inline Lanes4 largerMagnitudes (const Lanes4& peaks, const float* samples) noexcept
{
    return xsimd::max (peaks, xsimd::abs (Lanes4::load_unaligned (samples)));
}
#endif

float peakOfChannel (const juce::AudioBuffer<float>& buffer, int channel) noexcept
{
    if (buffer.hasBeenCleared() || channel >= buffer.getNumChannels() || buffer.getNumSamples() <= 0)
        return 0.0f;

    // The largest magnitude, max(|min|, |max|), in one pass (four at a time where SSE is there).
    const auto* samples = buffer.getReadPointer (channel);
    const auto n = buffer.getNumSamples();
    float peak = 0.0f;
    int i = 0;

#if XSIMD_WITH_SSE2
    Lanes4 peaks (0.0f);

    for (; i + 4 <= n; i += 4)
        peaks = largerMagnitudes (peaks, samples + i);

    peak = largestLaneOf (peaks);
#endif

    for (; i < n; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

/** peakOfChannel of channels 0 and 1 in one pass: each channel's running maximum is a chain of
    dependent instructions, and two chains side by side take hardly longer than one. Each
    channel sees exactly the operations peakOfChannel applies to it, in the same order, so the
    peaks are the same bit for bit (NaNs included). */
void peaksOfFirstTwoChannels (const juce::AudioBuffer<float>& buffer, float (&peaks)[2]) noexcept
{
#if XSIMD_WITH_SSE2
    if (! buffer.hasBeenCleared() && buffer.getNumChannels() >= 2 && buffer.getNumSamples() > 0)
    {
        const auto* left = buffer.getReadPointer (0);
        const auto* right = buffer.getReadPointer (1);
        const auto n = buffer.getNumSamples();
        Lanes4 leftPeaks (0.0f), rightPeaks (0.0f);
        int i = 0;

        for (; i + 4 <= n; i += 4)
        {
            leftPeaks = largerMagnitudes (leftPeaks, left + i);
            rightPeaks = largerMagnitudes (rightPeaks, right + i);
        }

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto* samples = channel == 0 ? left : right;
            auto peak = largestLaneOf (channel == 0 ? leftPeaks : rightPeaks);

            for (int k = i; k < n; ++k)
                peak = std::max (peak, std::abs (samples[k]));

            peaks[channel] = peak;
        }

        return;
    }
#endif

    peaks[0] = peakOfChannel (buffer, 0);
    peaks[1] = peakOfChannel (buffer, 1);
}

/** The output of an LFO at its present phase, without advancing it: depth, clamp and fade as the
    LFO applies them. */
float presentOutputOf (const ZRTMorphingLFO& lfo) noexcept
{
    const auto depth = lfo.mDepth;
    const auto shaped = depth >= 0.0f ? lfo.mLastShapeValue * depth
                                      : lfo.mLastShapeValue * depth - juce::jmax (depth, -1.0f);
    return juce::jlimit (0.0f, 1.0f, shaped) * lfo.mFadeGain;
}
} // namespace

//==============================================================================
/** Mirrors the two reset settings of the global settings in atomics, so that the audio thread
    never touches the settings tree or its lock. Follows the live tree on the message thread. */
class ZRTPellixNode::GlobalSettingsMirror final : private juce::ValueTree::Listener
{
public:
    GlobalSettingsMirror (ZRTGlobalInfoInterface& globalInfo, std::atomic<bool>& startReset, std::atomic<bool>& stopReset)
        : mGlobalInfo (globalInfo), mTree (globalInfo.getGlobalValueTree()), mStartReset (startReset), mStopReset (stopReset)
    {
        refresh();
        mTree.addListener (this);
    }

    ~GlobalSettingsMirror() override { mTree.removeListener (this); }

private:
    void refresh()
    {
        mStartReset.store (static_cast<bool> (mGlobalInfo.getSetting (ZRTPellixNodeInfo::NodeStartResetSetting, false)),
                           std::memory_order_relaxed);
        mStopReset.store (static_cast<bool> (mGlobalInfo.getSetting (ZRTPellixNodeInfo::NodeStopResetSetting, true)),
                          std::memory_order_relaxed);
    }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& property) override
    {
        if (property == ZRTPellixNodeInfo::NodeStartResetSetting || property == ZRTPellixNodeInfo::NodeStopResetSetting)
            refresh();
    }

    void valueTreeRedirected (juce::ValueTree&) override { refresh(); }

    ZRTGlobalInfoInterface& mGlobalInfo;
    juce::ValueTree& mTree; // the settings' own handle, so that a replaced tree is followed
    std::atomic<bool>& mStartReset;
    std::atomic<bool>& mStopReset;
};

//==============================================================================
void ZRTPellixNode::FilterDisplayCoefficients::store (const ZRTIIRCoefficients& c) noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    mValues[0].store (c.a1, relaxed);
    mValues[1].store (c.a2, relaxed);
    mValues[2].store (c.b1, relaxed);
    mValues[3].store (c.b2, relaxed);
    mValues[4].store (c.b0, relaxed);
    mOrder.store (c.order, relaxed);
}

ZRTIIRCoefficients ZRTPellixNode::FilterDisplayCoefficients::load() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    ZRTIIRCoefficients c;
    c.a1 = mValues[0].load (relaxed);
    c.a2 = mValues[1].load (relaxed);
    c.b1 = mValues[2].load (relaxed);
    c.b2 = mValues[3].load (relaxed);
    c.b0 = mValues[4].load (relaxed);
    c.order = mOrder.load (relaxed);
    return c;
}

//==============================================================================
juce::AudioProcessor::BusesProperties ZRTPellixNode::makeNodeBuses()
{
    return BusesProperties()
        .withInput ("Inputs", juce::AudioChannelSet::discreteChannels (2), true)
        .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true);
}

ZRTPellixNode::ZRTPellixNode (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorNodeBase (processorInterface, makeNodeBuses(), nodeID, 0, ZRTPellixNodeInfo::NodeName, numParameters),
      mEngine (std::make_unique<ZRTPellix>())
{
    for (auto& value : mPublishedParameterValues)
        value.store (0.0f);

    initUserDefinedProperties();
    mBypassedProperty.bind (mNodeState, ZRTNodeBasePropertyIdentifiers::Bypassed, false);

    for (auto* gain : { &mInputGainStage, &mOutputGainStage })
    {
        gain->setFloorDecibels (-60.0f);
        gain->setFadeStartDecibels (-48.0f);
    }

    mDryWet.setMixLaw (ZRTDryWet::quadratic);
    mPlaybackResetHelper = std::make_unique<ZRTProcessorNodePlaybackResetHelper> (processorInterface, *this,
                                                                                  [this] { resetAudioState(); });

    if (processorInterface != nullptr)
    {
        if (auto* globalInfo = processorInterface->getGlobalInfo())
        {
            globalInfo->setDefaultSetting (ZRTPellixNodeInfo::NodeStartResetSetting, false);
            globalInfo->setDefaultSetting (ZRTPellixNodeInfo::NodeStopResetSetting, true);
            mGlobalSettingsMirror = std::make_unique<GlobalSettingsMirror> (*globalInfo, mStartReset, mStopReset);
        }
    }

    for (auto* key : { &INPUT_AMP_LEFT, &INPUT_AMP_RIGHT, &OUTPUT_AMP_LEFT, &OUTPUT_AMP_RIGHT })
        mMeterValues.emplace (*key, 0.0f);

    // The map's nodes never move: the audio thread stores through these instead of looking the
    // keys up (string comparisons) in every chunk.
    mInputMeters = { &mMeterValues.at (INPUT_AMP_LEFT), &mMeterValues.at (INPUT_AMP_RIGHT) };
    mOutputMeters = { &mMeterValues.at (OUTPUT_AMP_LEFT), &mMeterValues.at (OUTPUT_AMP_RIGHT) };

    mScopeLanes.reserve (numScopeLanes);

    for (int i = 0; i < numScopeLanes; ++i)
        mScopeLanes.emplace_back();

    mLaneValues.assign (numScopeLanes, 0.0f);
}

ZRTPellixNode::~ZRTPellixNode()
{
    mGlobalSettingsMirror.reset();
    mPlaybackResetHelper.reset();
}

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
    if (! (sampleRate > 0.0) || ! std::isfinite (sampleRate) || maximumBlockSize <= 0)
    {
        // Nothing can be sized for such a rate; the node stays silent until a usable one comes.
        mIsPrepared.store (false);
        return;
    }

    ZRTProcessorNodeBase::prepareToPlay (sampleRate, maximumBlockSize);

    mPreparedSampleRate.store (sampleRate, std::memory_order_relaxed);
    const auto rate = static_cast<float> (sampleRate);
    const auto block = static_cast<float> (maximumBlockSize);

    // The engine is kept, not rebuilt: it behaves as a new one (the first chunk rebuilds its
    // voices) but only allocates when its lines must grow.
    mEngine->restoreInitialSettings();

    mInputGainStage.ZRTDSPBase<1>::prepareToPlay (rate, block);
    mOutputGainStage.ZRTDSPBase<1>::prepareToPlay (rate, block);
    mLimiter.prepareToPlay (rate, block);
    mDryWet.prepareToPlay (rate, block);
    mEngine->prepareToPlay (rate, block);
    mLowPass.prepareToPlay (rate, block);
    mHighPass.prepareToPlay (rate, block);
    mPlaybackResetHelper->prepare (rate, block);

    if (mCrossoverBuffer.getNumChannels() != 2 || mCrossoverBuffer.getNumSamples() != maximumBlockSize)
        mCrossoverBuffer.setSize (2, maximumBlockSize);

    if (! mCrossoverBuffer.hasBeenCleared())
        mCrossoverBuffer.clear();

    mLastLowPassDisplay = mLowPass.getCoefficients (0);
    mLastHighPassDisplay = mHighPass.getCoefficients (0);
    mLowPassDisplay.store (mLastLowPassDisplay);
    mHighPassDisplay.store (mLastHighPassDisplay);
    mLastFilterBypass = mLiveProperties.filterBypass.load();
    mFilterDisplayDirty.store (true);
    mVoicedMods->prepare();
    mStartGainsAtTargets = true;
    mResyncAfterPreparation = true;
    mIsPrepared.store (true);
}

void ZRTPellixNode::releaseResources()
{
    // The engine stays: destroying it here would free memory the editor may be reading and
    // make un-bypassing allocate again.
    ZRTProcessorNodeBase::releaseResources();
}

void ZRTPellixNode::resetAudioState() noexcept
{
    mEngine->reset();
    mLowPass.reset();
    mHighPass.reset();
}

//==============================================================================
void ZRTPellixNode::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const BlockLock lock (*this);

    if (! lock.letsBlockRun (buffer))
        return;

    // The input passes through. A node that is still prepared while bypassed is released on the
    // message thread, but not while it is being un-bypassed (prepared before the graph clears
    // its bypass flag): asking from the audio thread posts a message, which is only worth it
    // when there is something to release.
    if (mIsPrepared.load() && mBypassedProperty.load())
        requestReleaseOnMessageThread();
}

void ZRTPellixNode::processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) noexcept
{
    const ZRTNoDenormalsGuard noDenormals;

    if (buffer.getNumChannels() < 2)
    {
        buffer.clear();
        return;
    }

    takeFlagsAndParameters (buffer);
    processSignalChain (buffer);
}

bool ZRTPellixNode::passesThroughUnprepared() const noexcept
{
    // Being bypassed: released before the graph flags the bypass. The bypass passes the input
    // through, so this block does too, and nothing needs preparing.
    return mBypassedProperty.load();
}

void ZRTPellixNode::takeFlagsAndParameters (const juce::AudioBuffer<float>& buffer) noexcept
{
    assertUserPropertiesNotUsingDefault();
    advanceBlockCaches();

    mResyncPending = takeFlag (mResyncRequested);

    if (takeFlag (mPlaybackStarted) || mResyncPending)
    {
        initMappedParameters();
        playbackStartSync();
    }

    const auto resetRequested = takeFlag (mResetRequested);
    const auto unbypassed = takeFlag (mUnbypassed);
    const auto prepared = std::exchange (mResyncAfterPreparation, false);

    // After any preparation the LFOs follow the song position again, as after un-bypassing;
    // the engine applies the time once the law has set their rates.
    if (resetRequested || unbypassed || prepared)
    {
        auto* processorInterface = getProcessorInterface();
        flushAndResync (processorInterface != nullptr && processorInterface->didTimelineJustSkip());
    }

    processMappedParameters (buffer);

    if (takeFlag (mPlaybackEnded))
        playbackEnded();

    if (mStartGainsAtTargets)
    {
        // Preparing leaves every smoother at 1.0, which here would mean +1 dB and a fully wet
        // mix for the first few milliseconds: the first chunk starts at the values instead.
        mStartGainsAtTargets = false;
        mInputGainStage.getSmoother (0).setCurrentAndTargetValue (mParameterValues[InputGain]);
        mOutputGainStage.getSmoother (0).setCurrentAndTargetValue (mParameterValues[OutputGain]);
        mDryWet.getSmoother (0).setCurrentAndTargetValue (mParameterValues[DryWet]);
    }
}

void ZRTPellixNode::processSignalChain (juce::AudioBuffer<float>& buffer) noexcept
{
    const auto numSamples = buffer.getNumSamples();

    // The voice law touches only the engine, so it may run before the input stages, and then
    // its long chain of dependent steps overlaps their work; not when the input fade may reset
    // the engine in this chunk, which the law must follow.
    const auto lawFirst = ! mPlaybackResetHelper->mayResetInNextInputFade();

    if (lawFirst)
        _setChorusParameters (false, numSamples);

    mInputGainStage.setTargetDecibels (mParameterValues[InputGain]);
    mDryWet.setTargetWet (mParameterValues[DryWet]);

    // Input-send mode leaves the dry copy ungained: the input gain then drives the wet path only.
    const auto inputSendMode = mLiveProperties.inputSendMode.load();

    if (! inputSendMode)
        mInputGainStage.processBlock (buffer);

    mDryWet.copyDry (buffer, numSamples);

    if (inputSendMode)
        mInputGainStage.processBlock (buffer);

    storeMeters (buffer, mInputMeters);

    auto* left = buffer.getWritePointer (0);
    auto* right = buffer.getWritePointer (1);

    mPlaybackResetHelper->processInputFade (left, right, numSamples);

    const auto filterBypass = mLiveProperties.filterBypass.load();
    const auto crossover = ! filterBypass && mLiveProperties.crossoverModeActive.load();

    if (filterBypass != mLastFilterBypass)
    {
        mLastFilterBypass = filterBypass;
        mFilterDisplayDirty.store (true);
    }

    if (! filterBypass)
        processBandFilters (left, right, numSamples, crossover);

    if (! lawFirst)
        _setChorusParameters (false, numSamples);

    mEngine->processBlock (left, right, numSamples);

    // The bands the filters removed return unprocessed.
    if (crossover)
        for (int channel = 0; channel < 2; ++channel)
            juce::FloatVectorOperations::add (buffer.getWritePointer (channel), mCrossoverBuffer.getReadPointer (channel), numSamples);

    mDryWet.processBlock (left, right, numSamples);

    mOutputGainStage.setTargetDecibels (mParameterValues[OutputGain]);
    mOutputGainStage.processBlock (left, right, numSamples);

    mLimiter.setMode (mLiveProperties.outputLimiterMode.load());
    mLimiter.processBlock (left, right, numSamples);

    mPlaybackResetHelper->processOutputFade (left, right, numSamples);

    storeMeters (buffer, mOutputMeters);
    pushScopeValues();
}

void ZRTPellixNode::processBandFilters (float* left, float* right, int numSamples, bool crossover) noexcept
{
    if (crossover)
    {
        mCrossoverBuffer.copyFrom (0, 0, left, numSamples);
        mCrossoverBuffer.copyFrom (1, 0, right, numSamples);
    }

    constexpr auto q = ZRTMultiFilter<>::butterworthQ;
    mLowPass.setParameters (ZRTFilterMode::Lowpass, mParameterValues[LPFreq], q, 1.0f, 0.0f, false);
    mLowPass.processBlock (left, right, numSamples);
    mHighPass.setParameters (ZRTFilterMode::Highpass, mParameterValues[HPFreq], q, 1.0f, 0.0f, false);
    mHighPass.processBlock (left, right, numSamples);

    publishFilterDisplay();

    // What the filters removed: unfiltered minus filtered.
    if (crossover)
    {
        juce::FloatVectorOperations::subtract (mCrossoverBuffer.getWritePointer (0), left, numSamples);
        juce::FloatVectorOperations::subtract (mCrossoverBuffer.getWritePointer (1), right, numSamples);
    }
}

void ZRTPellixNode::publishFilterDisplay() noexcept
{
    // The graphic redraws its curve only when told: a moving cut-off must raise the flag, and
    // the coefficients go out before it, so that a reader who takes the flag sees them.
    const auto sameAs = [] (const ZRTIIRCoefficients& a, const ZRTIIRCoefficients& b) noexcept
    {
        return a.b0 == b.b0 && a.b1 == b.b1 && a.b2 == b.b2 && a.a1 == b.a1 && a.a2 == b.a2 && a.order == b.order;
    };

    const auto lowPass = mLowPass.getCoefficients (0);
    const auto highPass = mHighPass.getCoefficients (0);

    if (sameAs (lowPass, mLastLowPassDisplay) && sameAs (highPass, mLastHighPassDisplay))
        return;

    mLastLowPassDisplay = lowPass;
    mLastHighPassDisplay = highPass;
    mLowPassDisplay.store (lowPass);
    mHighPassDisplay.store (highPass);
    mFilterDisplayDirty.store (true, std::memory_order_release);
}

void ZRTPellixNode::pushScopeValues() noexcept
{
    const auto a = presentOutputOf (mEngine->mDisplayLfoA);
    const auto b = presentOutputOf (mEngine->mDisplayLfoB);
    const auto mid = (a + b) * 0.5f;
    const auto w = mEngine->mWidthSquared;
    const auto d = mEngine->mModDepth;
    const float values[numScopeLanes] = { ((a - mid) * w + mid - 0.5f) * d + 0.5f,
                                          ((b - mid) * w + mid - 0.5f) * d + 0.5f };

    for (size_t lane = 0; lane < mScopeLanes.size() && lane < numScopeLanes; ++lane)
        mScopeLanes[lane].push (values[lane]);
}

void ZRTPellixNode::storeMeters (const juce::AudioBuffer<float>& buffer, const MeterPair& meters) noexcept
{
    float peaks[2];
    peaksOfFirstTwoChannels (buffer, peaks);
    meters[0]->store (peaks[0], std::memory_order_relaxed);
    meters[1]->store (peaks[1], std::memory_order_relaxed);
}

//==============================================================================
float ZRTPellixNode::tempoForBlock() noexcept
{
    if (mBlockTempo.has_value())
        return *mBlockTempo;

    if (auto* hostPlayHead = getPlayHead())
    {
        if (const auto position = hostPlayHead->getPosition())
        {
            const auto bpm = position->getBpm();
            mBlockTempo = bpm.hasValue() ? static_cast<float> (*bpm) : fallbackTempo;
            return *mBlockTempo;
        }
    }

    return mPreviousTempo.value_or (fallbackTempo);
}

void ZRTPellixNode::_setChorusParameters (bool immediate, int numSamples) noexcept
{
    ZRTChorusLawInputs inputs;
    inputs.timeNorm = mParameterValues[TimeNorm];
    inputs.modDepth = mParameterValues[ModDepth];
    inputs.modRandomize = mParameterValues[ModRandomize];
    inputs.width = mParameterValues[Width];
    inputs.feedback = mParameterValues[Feedback];
    inputs.voiceCountOption = mLiveProperties.voiceCountOption.load();
    inputs.smoothModeActive = mLiveProperties.smoothModeActive.load();
    inputs.modBypass = mLiveProperties.modBypass.load();

    auto* rate = mParameterHandler->getParameter (ModRate);
    const auto mappingIndex = rate != nullptr ? rate->getActiveMappingIndex() : 0;
    double tempo = fallbackTempo, scalar = 1.0;

    if (mappingIndex > 0)
    {
        tempo = tempoForBlock();
        auto* processorInterface = getProcessorInterface();

        if (auto* session = processorInterface != nullptr ? processorInterface->getSessionInfo() : nullptr)
            scalar = session->getTempoScalar();
    }

    inputs.lfoRateHz = ZRTChorusVoiceLaw::lfoRateHz (mParameterValues[ModRate], mappingIndex,
                                                     mPreparedSampleRate.load (std::memory_order_relaxed), tempo, scalar);
    ZRTChorusVoiceLaw::apply (*mEngine, inputs, immediate, numSamples);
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
    if (mStartReset.load (std::memory_order_relaxed) || mResyncPending)
        mPlaybackResetHelper->resetNow();

    // The rates are set before the phases are taken from the song position.
    _setChorusParameters (true, 0);
    mEngine->setTimeInSamples (static_cast<double> (getBlockTimeInSamples().value_or (0)));
}

void ZRTPellixNode::playbackEnded()
{
    if (mStopReset.load (std::memory_order_relaxed))
        mPlaybackResetHelper->startFadeOuts();
}

void ZRTPellixNode::flushAndResync (bool timelineJustSkipped)
{
    // After a preparation the engine keeps this time until the law has set the LFO rates.
    if (! timelineJustSkipped)
        mEngine->setTimeInSamples (static_cast<double> (getBlockTimeInSamples().value_or (0)));
}

//==============================================================================
void ZRTPellixNode::computeParameterValue (int slot, bool jumpToTarget, int numSamples)
{
    // Slots are bound once at construction, before any block (the vectors never change size).
    const auto index = static_cast<size_t> (slot);
    auto* parameter = mParameterHandler->mParameters[index];

    if (parameter == nullptr)
        return;

    float value = 0.0f;

    if (jumpToTarget)
        parameter->requestSmoothingReset();

    if (parameter->getParamInfo().hasModulationInput && mParameterHandler->mModulationBits[index].load (std::memory_order_relaxed))
    {
        value = mParameterHandler->_calcParamReturnMapped (slot, parameter, true, numSamples);
    }
    else
    {
        // A plain load first: the exchange is a locked instruction, and most chunks see no change.
        if (parameter->hasValueChanged() && parameter->consumeValueChanged())
            mParameterHandler->recordValue (slot, parameter->getValue(), 0.0f);

        // The parameter's next smooth mapped value, mapped again only when the ramp position or
        // the mapping moved: a mapping can cost a power, and most chunks see neither change.
        auto& cache = mMappedValueCache[static_cast<size_t> (slot)];
        const auto position = parameter->advanceSmoothing (numSamples);
        const auto mapping = parameter->getActiveMappingIndex();

        if (! cache.valid || position != cache.position || mapping != cache.mapping)
            cache = { parameter->convertNormalisedToMapped (position), position, mapping, true };

        value = cache.value;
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
    // Nothing a value depends on has moved since a block that left every parameter settled:
    // each would come out as it stands, so none is read.
    const auto generation = ZRTParameter::getChangeGeneration();
    auto& settledGeneration = mParameterHandler->mSettledGeneration;

    if (settledGeneration == generation)
        return;

    bool settled = true;

    for (int slot = 0; slot < numParameters; ++slot)
    {
        computeParameterValue (slot, false, buffer.getNumSamples());

        if (const auto* parameter = mParameterHandler->mParameters[static_cast<size_t> (slot)])
            settled = settled && parameter->isRampFinished()
                      && ! (parameter->getParamInfo().hasModulationInput
                            && mParameterHandler->mModulationBits[static_cast<size_t> (slot)].load (std::memory_order_relaxed));
    }

    // The count read before the values: a change made meanwhile moves it past this one.
    settledGeneration = settled ? std::optional<std::uint32_t> (generation) : std::nullopt;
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

#pragma once

#include "audio/dsp/ZRTDryWet.h"
#include "audio/dsp/ZRTGain.h"
#include "audio/dsp/ZRTMultiFilter.h"
#include "audio/dsp/ZRTPellix.h"
#include "audio/dsp/ZRTProcessorNodePlaybackResetHelper.h"
#include "audio/dsp/ZRTSoftClipLimiter.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameters.h"

#include <array>
#include <atomic>
#include <memory>

/** The product's effect node: graph node 3, "ZRTPellixNode_Main", between the audio input and
    the audio output node. Per processing chunk, in this order: the base's pending transport and
    reset flags, the eleven parameters' mapped values, input gain and input meters, the reset
    fade, the band filters (optionally as a crossover), the chorus engine configured by the voice
    law, dry/wet, output gain, the output limiter, the output fade, the output meters and one
    value for each of the editor's two LFO-scope lanes.

    Threads
    - `processBlock` runs on the audio thread under the node's processing lock (see
      ZRTProcessorNodeBase) and never allocates;
      the node properties and the two reset settings reach it through relaxed atomics.
    - Preparation and release run off the audio thread under the graph node's lock. An unprepared
      node outputs silence and asks to be prepared on the message thread.
    - The engine is built with the node and lives as long as it: releasing (bypass) keeps it and
      its delay lines, so that un-bypassing at the same settings allocates nothing, and the
      editor's reference to it can never dangle. The editor reads only atomics: the engine's
      display state, the meters, the scope FIFOs, the filter display coefficients. */
class ZRTPellixNode : public ZRTProcessorNodeBase
{
public:
    static constexpr int nodeID = ZRTNodeDefines::PellixMainNodeID;
    static constexpr int numParameters = ZRTParameters::NumParameters;
    static constexpr int numScopeLanes = 2;

    /** Parameter slots: the parameter table's indices (slot = host parameter index). */
    using ParameterIndex = ZRTParameters::Index;
    using enum ZRTParameters::Index;

    /** One filter's left-channel coefficient set as published for the editor's filter graphic. */
    class FilterDisplayCoefficients
    {
    public:
        void store (const ZRTIIRCoefficients& coefficients) noexcept;
        ZRTIIRCoefficients load() const noexcept;

    private:
        std::array<std::atomic<double>, 5> mValues { 0.0, 0.0, 0.0, 0.0, 1.0 }; // a1, a2, b1, b2, b0
        std::atomic<std::int64_t> mOrder { 0 };
    };

    /** Message thread: builds the state tree, the engine and the DSP blocks, binds the live
        properties and gives the global settings the node's defaults. Allocates. */
    explicit ZRTPellixNode (ZRTProcessorInterface* processorInterface);
    ~ZRTPellixNode() override;

    /** The node ignores MIDI, so the graph gives it no MIDI work. */
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    /** Never on the audio thread; allocates only when the rate or block size grows. A rate that
        is not positive and finite leaves the node unprepared (silent). */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    /** Marks the node unprepared; the engine and its memory are kept. Never on the audio thread. */
    void releaseResources() override;
    /** Audio thread: passes the buffer through (silence while suspended); a node still prepared
        while bypassed asks to be released on the message thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ZRTProcessorNodeBase::processBlockBypassed;

    void prepareStateInformation() override {}
    void stateInformationUpdated (bool isFullPreset) override;
    void playbackStartSync() override;
    void playbackEnded() override;
    void flushAndResync (bool timelineJustSkipped) override;
    void initMappedParameters() override;
    void processMappedParameters (const juce::AudioBuffer<float>& buffer) override;
    void initVoicedParameters (int voice) override;
    void processVoicedParameters (int voice) override;
    void initUserDefinedProperties() override;
    void assertUserPropertiesNotUsingDefault() override {}

    /** The voice law: turns the parameter values and properties into engine settings for a chunk
        of numSamples (immediate: every target lands at once). Audio thread. */
    void _setChorusParameters (bool immediate, int numSamples) noexcept;

    /** The mapped value of a parameter as last computed by the audio thread. Any thread. */
    float getParameterValue (int index) const noexcept;

    /** Read and cleared by the editor's filter graphic; set when the filters are switched, when
        their coefficients change and when the node is prepared. Any thread. */
    bool consumeFilterDisplayDirty() noexcept { return mFilterDisplayDirty.exchange (false); }
    bool isFilterDisplayDirty() const noexcept { return mFilterDisplayDirty.load(); }

    /** The band filters' left-channel coefficient sets as last used. Any thread; lock-free. */
    ZRTIIRCoefficients getLowPassDisplayCoefficients() const noexcept { return mLowPassDisplay.load(); }
    ZRTIIRCoefficients getHighPassDisplayCoefficients() const noexcept { return mHighPassDisplay.load(); }

    /** The seven user properties as the audio thread sees them. */
    const ZRTPellixNodeInfo::LivePropertyCache& getLiveProperties() const noexcept { return mLiveProperties; }

    /** The voice engine; valid for the node's whole life. Other threads read only its display
        state (atomics). */
    ZRTPellix& getEngine() noexcept { return *mEngine; }
    const ZRTPellix::DisplayState& getEngineDisplay() const noexcept { return mEngine->getDisplayState(); }

    /** The reset settings "NODE_START_RESET" and "NODE_STOP_RESET" as the audio thread sees them. */
    bool isStartResetOn() const noexcept { return mStartReset.load (std::memory_order_relaxed); }
    bool isStopResetOn() const noexcept { return mStopReset.load (std::memory_order_relaxed); }

    ZRTProcessorNodePlaybackResetHelper& getPlaybackResetHelper() noexcept { return *mPlaybackResetHelper; }
    /** The rate of the last preparation (0 before any); the editor's filter graphic reads it.
        Any thread. */
    double getPreparedSampleRate() const noexcept { return mPreparedSampleRate.load (std::memory_order_relaxed); }

protected:
    ZRTGain mInputGainStage;
    ZRTGain mOutputGainStage;
    ZRTDryWet mDryWet;
    ZRTSoftClipLimiter mLimiter;
    std::unique_ptr<ZRTPellix> mEngine;
    ZRTMultiFilter<> mLowPass;
    ZRTMultiFilter<> mHighPass;
    juce::AudioBuffer<float> mCrossoverBuffer;
    bool mLastFilterBypass = true;
    std::atomic<bool> mFilterDisplayDirty { true };
    std::unique_ptr<ZRTProcessorNodePlaybackResetHelper> mPlaybackResetHelper;
    /** Mapped parameter values of the chunk in progress (audio thread). */
    std::array<float, numParameters> mParameterValues {};
    ZRTPellixNodeInfo::LivePropertyCache mLiveProperties;

private:
    class GlobalSettingsMirror;

    static BusesProperties makeNodeBuses();
    /** A chunk: the pending flags and the parameters, then the signal chain. */
    void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept override;
    bool passesThroughUnprepared() const noexcept override;
    /** The base's transport, reset and resync flags, the parameters' values for the chunk, and
        the gains' start after a preparation. */
    void takeFlagsAndParameters (const juce::AudioBuffer<float>& buffer) noexcept;
    /** Input gain and dry copy, input fade, band filters, the chorus engine, crossover return,
        dry/wet, output gain, limiter, output fade, meters and scope. */
    void processSignalChain (juce::AudioBuffer<float>& buffer) noexcept;
    void processBandFilters (float* left, float* right, int numSamples, bool crossover) noexcept;
    void publishFilterDisplay() noexcept;
    void pushScopeValues() noexcept;
    void resetAudioState() noexcept;
    float tempoForBlock() noexcept;
    void computeParameterValue (int slot, bool jumpToTarget, int numSamples);
    using MeterPair = std::array<std::atomic<float>*, 2>;
    void storeMeters (const juce::AudioBuffer<float>& buffer, const MeterPair& meters) noexcept;

    /** The last mapped value of a slot and what it was mapped from (audio thread). */
    struct MappedValueCache
    {
        float value = 0.0f;
        float position = 0.0f;
        int mapping = 0;
        bool valid = false;
    };

    std::array<std::atomic<float>, numParameters> mPublishedParameterValues {};
    std::array<MappedValueCache, numParameters> mMappedValueCache {};
    MeterPair mInputMeters {}, mOutputMeters {};
    FilterDisplayCoefficients mLowPassDisplay, mHighPassDisplay;
    std::atomic<bool> mStartReset { false };
    std::atomic<bool> mStopReset { true };
    std::unique_ptr<GlobalSettingsMirror> mGlobalSettingsMirror;
    /** The "Bypassed" node property, which the graph manager sets before it releases or prepares
        the node for a bypass change: the audio thread tells a transition from a need. */
    ZRTPellixNodeInfo::LivePropertyCache::Cached<bool> mBypassedProperty;
    bool mStartGainsAtTargets = true;     // audio thread, set by preparation
    bool mResyncAfterPreparation = false; // audio thread, set by preparation
    std::atomic<double> mPreparedSampleRate { 0.0 };
    /** The coefficients last published for the display (audio thread), to tell a change. */
    ZRTIIRCoefficients mLastLowPassDisplay, mLastHighPassDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixNode)
};

#pragma once

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTProcessorNodeBase.h"

#include <array>
#include <atomic>

/** The product's effect node: graph node 3, "ZRTPellixNode_Main", between the audio input and
    the audio output node. Per processing chunk it consumes the base's pending transport and
    reset flags, reads the eleven parameters' mapped values, and processes the stereo buffer;
    it fills the input and output meters and one value per LFO-scope lane.

    The signal path here passes audio through unchanged; the chorus engine takes its place.

    Threads: `processBlock` runs on the audio thread under the node's callback lock; preparation
    and release run off the audio thread under the graph node's lock. An unprepared node outputs
    silence and asks to be prepared on the message thread. */
class ZRTPellixNode : public ZRTProcessorNodeBase
{
public:
    static constexpr int nodeID = 3;
    static constexpr int numParameters = 11;
    static constexpr int numScopeLanes = 2;

    /** Parameter slots, in the order of the parameter table. */
    enum ParameterIndex
    {
        InputGain = 0,
        OutputGain,
        DryWet,
        TimeNorm,
        ModDepth,
        ModRate,
        ModRandomize,
        Width,
        Feedback,
        HPFreq,
        LPFreq
    };

    /** Message thread: builds the state tree, binds the live properties and gives the global
        settings the node's defaults. */
    explicit ZRTPellixNode (ZRTProcessorInterface* processorInterface);
    ~ZRTPellixNode() override;

    /** The node ignores MIDI, so the graph gives it no MIDI work. */
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread; never allocates, waits only for the node's own callback lock. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ZRTProcessorNodeBase::processBlock;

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

    /** The mapped value of a parameter as last computed by the audio thread. */
    float getParameterValue (int index) const noexcept;

    /** Read and cleared by the editor's filter graphic; set when filters are switched or the
        node is prepared. Any thread. */
    bool consumeFilterDisplayDirty() noexcept { return mFilterDisplayDirty.exchange (false); }

    /** The seven user properties as the audio thread sees them. */
    const ZRTPellixNodeInfo::LivePropertyCache& getLiveProperties() const noexcept { return mLiveProperties; }

protected:
    /** Mapped parameter values of the chunk in progress (audio thread). */
    std::array<float, numParameters> mParameterValues {};
    std::array<std::atomic<float>, numParameters> mPublishedParameterValues {};
    bool mLastFilterBypass = true;
    std::atomic<bool> mFilterDisplayDirty { true };
    ZRTPellixNodeInfo::LivePropertyCache mLiveProperties;

private:
    static BusesProperties makeNodeBuses();
    void computeParameterValue (int slot, bool jumpToTarget, int numSamples);
    void storeMeters (const juce::AudioBuffer<float>& buffer, const juce::String& leftKey, const juce::String& rightKey) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTPellixNode)
};

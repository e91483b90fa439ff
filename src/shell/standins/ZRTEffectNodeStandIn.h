#pragma once

#include "audio/graph/ZRTProcessorNodeBase.h"

/** Stand-in for the product's effect node until the chorus node is in the tree: a node base
    with the effect node's identity (type "ZRTPellixNode_Main", two discrete input and output
    channels, eleven parameter slots) that passes its audio through unchanged. It has no user
    properties, no latency and no modulation. */
class ZRTEffectNodeStandIn final : public ZRTProcessorNodeBase
{
public:
    ZRTEffectNodeStandIn (ZRTProcessorInterface* processorInterface, int nodeID);

    const juce::String getName() const override { return "ZRTPellixNode_Main"; }
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread: passes the audio through. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ZRTProcessorNodeBase::processBlock;

    void prepareStateInformation() override {}
    void stateInformationUpdated (bool) override {}
    void playbackStartSync() override {}
    void playbackEnded() override {}
    void flushAndResync (bool) override {}
    void initMappedParameters() override {}
    void processMappedParameters (const juce::AudioBuffer<float>&) override {}
    void initVoicedParameters (int) override {}
    void processVoicedParameters (int) override {}
    void initUserDefinedProperties() override {}
    void assertUserPropertiesNotUsingDefault() override {}

private:
    static BusesProperties effectNodeBuses();
};

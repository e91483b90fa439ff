/*
 * Builds a graph node whose buses are two discrete channels in and out. Prepare and release
 * forward to the node base and track mIsPrepared, and processBlock leaves the buffer as given.
 */
#include "shell/standins/ZRTEffectNodeStandIn.h"

juce::AudioProcessor::BusesProperties ZRTEffectNodeStandIn::effectNodeBuses()
{
    // Both buses are enabled by default (the trailing true), so the graph sees two channels each
    // way.
    return juce::AudioProcessor::BusesProperties()
        .withInput ("Inputs", juce::AudioChannelSet::discreteChannels (2), true)
        .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true);
}

ZRTEffectNodeStandIn::ZRTEffectNodeStandIn (ZRTProcessorInterface* processorInterface, int nodeID)
    : ZRTProcessorNodeBase (processorInterface, effectNodeBuses(), nodeID, 0, "ZRTPellixNode_Main", 11)
{
}

void ZRTEffectNodeStandIn::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    ZRTProcessorNodeBase::prepareToPlay (sampleRate, maximumBlockSize);
    mIsPrepared = true;
}

void ZRTEffectNodeStandIn::releaseResources()
{
    ZRTProcessorNodeBase::releaseResources();
    mIsPrepared = false;
}

void ZRTEffectNodeStandIn::processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&)
{
    // The graph hands the node its input in place; leaving it untouched passes it through.
    mResyncRequested = false;
}

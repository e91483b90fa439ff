/*
 * Implements the graph's input and output endpoints, each one of four kinds fixed at construction,
 * which connect a block of the graph to its running render sequence. setParentGraph attaches the
 * processor to a graph and sizes its channel counts from it. processBlock then reads that graph's
 * running sequence. Input kinds copy the block's audio or MIDI in from the sequence, and output
 * kinds add into the sequence's collectors.
 */
#include "audio/graph/AudioProcessorGraph.h"
#include "audio/graph/GraphRenderSequence.h"

namespace QuorvelAudio
{
AudioProcessorGraph::AudioGraphIOProcessor::AudioGraphIOProcessor (IODeviceType type) : mKind (type)
{
}

const juce::String AudioProcessorGraph::AudioGraphIOProcessor::getName() const
{
    switch (mKind)
    {
        case audioInputNode:  return "Audio Input";
        case audioOutputNode: return "Audio Output";
        case midiInputNode:   return "MIDI Input";
        case midiOutputNode:  return "MIDI Output";
    }

    return {};
}

void AudioProcessorGraph::AudioGraphIOProcessor::fillInPluginDescription (juce::PluginDescription& d) const
{
    d.name = getName();
    d.category = "I/O devices";
    d.pluginFormatName = "Internal";
    d.manufacturerName = "JUCE";
    d.version = "1.0";
    d.isInstrument = false;
    d.deprecatedUid = d.uniqueId = d.name.hashCode();

    d.numInputChannels = getTotalNumInputChannels();

    // An output node's inputs mirror the graph's outputs and an input node's outputs mirror the
    // graph's inputs, so with a parent attached the description reports the parent's counts, not
    // the processor's own.
    if (mKind == audioOutputNode && mGraph != nullptr)
        d.numInputChannels = mGraph->getTotalNumOutputChannels();

    d.numOutputChannels = getTotalNumOutputChannels();

    if (mKind == audioInputNode && mGraph != nullptr)
        d.numOutputChannels = mGraph->getTotalNumInputChannels();
}

void AudioProcessorGraph::AudioGraphIOProcessor::setParentGraph (AudioProcessorGraph* graph)
{
    mGraph = graph;

    if (mGraph == nullptr)
        return;

    // Only the side facing the graph gets channels: an output node gets as many inputs as the
    // graph has outputs, an input node as many outputs as the graph has inputs, and MIDI nodes get
    // none. The rate and block size stay as they were.
    setPlayConfigDetails (mKind == audioOutputNode ? mGraph->getTotalNumOutputChannels() : 0,
                          mKind == audioInputNode ? mGraph->getTotalNumInputChannels() : 0,
                          getSampleRate(),
                          getBlockSize());

    updateHostDisplay();
}

void AudioProcessorGraph::AudioGraphIOProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    auto* sequence = mGraph != nullptr ? mGraph->getRunningSequence() : nullptr;

    // Without a parent or an installed sequence, the buffer is left exactly as it came.
    if (sequence == nullptr)
        return;

    switch (mKind)
    {
        case audioInputNode:
        {
            auto* input = sequence->blockInput;

            if (input == nullptr)
                break;

            // Channels beyond the shorter of the two buffers are left untouched, and an input
            // flagged as cleared is written as silence instead of being copied.
            const auto numChannels = juce::jmin (buffer.getNumChannels(), input->getNumChannels());

            for (int i = 0; i < numChannels; ++i)
            {
                if (input->hasBeenCleared())
                    juce::FloatVectorOperations::clear (buffer.getWritePointer (i), buffer.getNumSamples());
                else
                    juce::FloatVectorOperations::copy (buffer.getWritePointer (i), input->getReadPointer (i), buffer.getNumSamples());
            }

            break;
        }

        case audioOutputNode:
        {
            auto& collector = sequence->outputCollector;
            const auto numChannels = juce::jmin (buffer.getNumChannels(), collector.getNumChannels());

            // A cleared buffer adds nothing, so the add is skipped; addFrom sums into the
            // collector rather than overwriting it.
            if (buffer.hasBeenCleared())
                break;

            for (int i = 0; i < numChannels; ++i)
                collector.addFrom (i, 0, buffer, i, 0, buffer.getNumSamples());

            break;
        }

        case midiInputNode:
            if (auto* input = sequence->blockMidiInput)
                midi.addEvents (*input, 0, buffer.getNumSamples(), 0);

            break;

        case midiOutputNode:
            sequence->midiOutputCollector.addEvents (midi, 0, buffer.getNumSamples(), 0);
            break;
    }
}
} // namespace QuorvelAudio

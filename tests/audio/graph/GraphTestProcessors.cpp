/*
 * Builds the processor the graph tests use and the default five-node graph fixture. makeBuses
 * turns the option counts into buses before the base class exists. prepareToPlay sizes a ring
 * buffer that processBlock uses to scale, offset and delay audio by the reported latency, while it
 * records chunk sizes and MIDI times in fixed arrays. makeIO and connection build nodes and links
 * from plain numbers, and DefaultGraph wires audio input 1 through node 3 to output 4.
 */
#include "GraphTestProcessors.h"

namespace pellix::test
{
juce::AudioProcessor::BusesProperties GraphTestProcessor::makeBuses (const Options& options)
{
    BusesProperties buses;

    // A count of zero leaves that bus out, so outputs = 0 gives a processor with no output bus.
    if (options.inputs > 0)
        buses = buses.withInput ("In", juce::AudioChannelSet::canonicalChannelSet (options.inputs), true);

    if (options.outputs > 0)
        buses = buses.withOutput ("Out", juce::AudioChannelSet::canonicalChannelSet (options.outputs), true);

    return buses;
}

// makeBuses is static so it can run in the base-class initialiser, before mOptions is set.
GraphTestProcessor::GraphTestProcessor (Options options) : InertAudioProcessor (makeBuses (options)), mOptions (options)
{
    setLatencySamples (options.latency);

    if (options.bypassParameter)
    {
        // The parameter exists only when asked for; otherwise mBypass stays null, and
        // getBypassParameter returns that null.
        mBypass = new juce::AudioParameterBool ("bypass", "Bypass", false);
        addParameter (mBypass);
    }
}

void GraphTestProcessor::prepareToPlay (double, int)
{
    ++prepareCount;
    // The ring has latency + 1 slots and at least one channel, even when the processor has no
    // buses.
    mDelayLine.setSize (juce::jmax (1, getTotalNumInputChannels(), getTotalNumOutputChannels()), mOptions.latency + 1);
    mDelayLine.clear();
    mDelayPosition = 0;
}

void GraphTestProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    ++processCount;
    const auto chunk = mNumChunks.load();

    // Chunks past the 64 slots are still counted in processCount but not recorded; the count rises
    // only after the slot is written.
    if (chunk < static_cast<int> (mChunkSizes.size()))
    {
        mChunkSizes[static_cast<size_t> (chunk)] = buffer.getNumSamples();
        mNumChunks.store (chunk + 1);
    }

    for (const auto metadata : midi)
    {
        const auto index = mNumMidi.load();

        if (index < static_cast<int> (mMidiTimes.size()))
        {
            // Each event is tagged with the chunk it came in, for example (1, 2) for time maxBlock
            // + 2 of a long block split into 64-sample chunks.
            mMidiTimes[static_cast<size_t> (index)] = { chunk, metadata.samplePosition };
            mNumMidi.store (index + 1);
        }
    }

    // Channels beyond the ring's channel count pass through untouched.
    const auto channels = juce::jmin (mDelayLine.getNumChannels(), buffer.getNumChannels());
    const auto length = mOptions.latency + 1;
    const auto start = mDelayPosition;

    for (int c = 0; c < channels; ++c)
    {
        auto* data = buffer.getWritePointer (c);
        auto* ring = mDelayLine.getWritePointer (c);
        auto position = start;

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            ring[position] = data[i] * mOptions.gain + mOptions.offset;
            // With latency 2 (length 3), a sample written at slot 0 is read back when slot 2 is
            // written, two samples later; with latency 0 the slot just written is read at once.
            const auto readPosition = (position + 1) % length;
            data[i] = ring[readPosition];
            position = readPosition;
        }

        // Every channel starts from the same start, so they all end at the same position, which
        // carries over to the next block.
        mDelayPosition = position;
    }
}

std::vector<int> GraphTestProcessor::getChunkSizes() const
{
    return { mChunkSizes.begin(), mChunkSizes.begin() + mNumChunks.load() };
}

std::vector<std::pair<int, int>> GraphTestProcessor::getMidiTimes() const
{
    return { mMidiTimes.begin(), mMidiTimes.begin() + mNumMidi.load() };
}

//==============================================================================
std::unique_ptr<juce::AudioProcessor> makeIO (QuorvelAudio::AudioProcessorGraph::AudioGraphIOProcessor::IODeviceType type)
{
    return std::make_unique<QuorvelAudio::AudioProcessorGraph::AudioGraphIOProcessor> (type);
}

QuorvelAudio::AudioProcessorGraph::Connection connection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel)
{
    using Graph = QuorvelAudio::AudioProcessorGraph;
    // Channel indices pass through unchanged, so midiChannelIndex works for MIDI links.
    return { { Graph::NodeID (static_cast<juce::uint32> (sourceNode)), sourceChannel },
             { Graph::NodeID (static_cast<juce::uint32> (destinationNode)), destinationChannel } };
}

DefaultGraph::DefaultGraph()
{
    using IO = QuorvelAudio::AudioProcessorGraph::AudioGraphIOProcessor;

    // The harness and the manager point at each other; the destructor undoes this in reverse.
    graph = std::make_unique<ZRTAudioGraphManager> (&harness);
    harness.setAudioGraphManager (graph.get());

    graph->setPlayConfigDetails (2, 2, 44100.0, 512);
    graph->clear();
    graph->addNode (makeIO (IO::audioInputNode), QuorvelAudio::AudioProcessorGraph::NodeID (1));
    graph->addNode (makeIO (IO::midiInputNode), QuorvelAudio::AudioProcessorGraph::NodeID (2));
    auto node = std::make_unique<ZRTPellixNode> (&harness);
    // The raw pointer is taken before ownership moves into the graph.
    effectNode = node.get();
    graph->addNode (std::move (node), QuorvelAudio::AudioProcessorGraph::NodeID (3));
    graph->addNode (makeIO (IO::audioOutputNode), QuorvelAudio::AudioProcessorGraph::NodeID (4));
    graph->addNode (makeIO (IO::midiOutputNode), QuorvelAudio::AudioProcessorGraph::NodeID (5));

    // Rebuilding is off while both connections are added, then turned back on.
    graph->setRebuildGraphOnChange (false);
    graph->createAndAddConnection (1, 0, 3, 0, true);
    graph->createAndAddConnection (3, 0, 4, 0, true);
    graph->setRebuildGraphOnChange (true);
}

DefaultGraph::~DefaultGraph()
{
    // The harness is cleared first so it never holds a pointer to the destroyed manager.
    harness.setAudioGraphManager (nullptr);
    graph.reset();
}
} // namespace pellix::test

// The internal graph's own cost per block: the plain graph (audio in, one stereo processor, audio
// out, the MIDI nodes beside them) with a processor that does almost nothing, so that what is
// measured is the graph's work around it. Compared with the same graph whose processor takes
// MIDI (the general path: its sequence is no simple chain), at host-sized and small blocks.
#include "audio/graph/AudioProcessorGraph.h"
#include "audio/graph/ZRTProcessorNodeDeepBase.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using Graph = QuorvelAudio::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

/** Scales its two channels in place; optionally says that it takes MIDI. */
class ScalingProcessor final : public ZRTProcessorNodeDeepBase
{
public:
    explicit ScalingProcessor (bool takesMidi)
        : ZRTProcessorNodeDeepBase (BusesProperties()
                                        .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                        .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          mTakesMidi (takesMidi)
    {
    }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override { buffer.applyGain (0.5f); }
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return mTakesMidi; }
    bool producesMidi() const override { return false; }

private:
    const bool mTakesMidi;
};

Graph::Connection link (juce::uint32 source, int sourceChannel, juce::uint32 destination, int destinationChannel)
{
    return { { Graph::NodeID (source), sourceChannel }, { Graph::NodeID (destination), destinationChannel } };
}

void runPlainGraph (benchmark::State& state, bool processorTakesMidi)
{
    const auto blockSize = static_cast<int> (state.range (0));
    Graph graph;
    graph.setPlayConfigDetails (2, 2, 48000.0, blockSize);
    graph.addNode (std::make_unique<IO> (IO::audioInputNode), Graph::NodeID (1));
    graph.addNode (std::make_unique<IO> (IO::midiInputNode), Graph::NodeID (2));
    graph.addNode (std::make_unique<ScalingProcessor> (processorTakesMidi), Graph::NodeID (3));
    graph.addNode (std::make_unique<IO> (IO::audioOutputNode), Graph::NodeID (4));
    graph.addNode (std::make_unique<IO> (IO::midiOutputNode), Graph::NodeID (5));

    for (int channel = 0; channel < 2; ++channel)
    {
        graph.insertConnection (link (1, channel, 3, channel));
        graph.insertConnection (link (3, channel, 4, channel));
    }

    graph.prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (channel, i, 0.25f);

    for (auto _ : state)
    {
        graph.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (1));
    }

    state.SetItemsProcessed (state.iterations() * blockSize);
    graph.releaseResources();
}

void BM_Graph_PlainChain (benchmark::State& state) { runPlainGraph (state, false); }
void BM_Graph_GeneralPath (benchmark::State& state) { runPlainGraph (state, true); }
} // namespace

BENCHMARK (BM_Graph_PlainChain)->Arg (512)->Arg (64)->Arg (8)->ArgName ("block");
BENCHMARK (BM_Graph_GeneralPath)->Arg (512)->Arg (64)->Arg (8)->ArgName ("block");

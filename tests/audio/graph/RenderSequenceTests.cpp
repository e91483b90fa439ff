#include "GraphTestProcessors.h"

#include "support/SignalHelpers.h"

#include "audio/dsp/ZRTNoDenormalsGuard.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

using namespace pellix::test;
using Graph = QuorvelAudio::AudioProcessorGraph;
using IO = Graph::AudioGraphIOProcessor;

namespace
{
GraphTestProcessor* addTestNode (ZRTAudioGraphManager& graph, int id, GraphTestProcessor::Options options)
{
    auto processor = std::make_unique<GraphTestProcessor> (options);
    auto* raw = processor.get();
    EXPECT_NE (graph.addNode (std::move (processor), Graph::NodeID (static_cast<juce::uint32> (id))), nullptr);
    return raw;
}

std::vector<juce::String> toVector (const juce::StringArray& lines)
{
    return { lines.begin(), lines.end() };
}
} // namespace

TEST (RenderSequence, DefaultGraphCompilesToTheKnownOperationsAndBufferTables)
{
    DefaultGraph fixture;
    fixture.graph->prepareToPlay (44100.0, 512);

    const std::vector<juce::String> expected {
        "process 1 [1,2] midi 1",
        "clearMidi 1",
        "process 2 [0] midi 1",
        "process 3 [1,2] midi 1",
        "process 4 [1,2] midi 1",
        "clearMidi 1",
        "process 5 [0] midi 1",
    };

    EXPECT_EQ (toVector (fixture.graph->describeRenderSequence()), expected);
    EXPECT_EQ (fixture.graph->getRenderSequenceBufferCounts(), std::make_pair (3, 2));
    EXPECT_TRUE (fixture.graph->isRenderSequenceSimpleChain());
    EXPECT_EQ (fixture.graph->getLatencySamples(), fixture.effectNode->getLatencySamples());
    EXPECT_TRUE (fixture.graph->isLatencyReportPending());
}

TEST (RenderSequence, DefaultGraphPassesStereoAudioThroughTheEffectNode)
{
    DefaultGraph fixture;
    fixture.graph->prepareToPlay (44100.0, 256);

    auto input = makeNoise (2, 256, 7);
    auto buffer = input;
    juce::MidiBuffer midi;
    fixture.graph->processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i)) << "channel " << c << " sample " << i;
}

//==============================================================================
struct LatencyCase
{
    int latencyA;
    int latencyB;
    int blockSize;
};

class RenderSequenceLatency : public ::testing::TestWithParam<LatencyCase>
{
};

// Two parallel paths from the input to the output: the shorter one is delayed by the
// difference, so an impulse through both arrives once, at the longer path's latency.
TEST_P (RenderSequenceLatency, ShorterPathIsDelayedAndTotalLatencyIsTheLongest)
{
    const auto param = GetParam();
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 48000.0, param.blockSize);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    addTestNode (graph, 2, { 2, 2, param.latencyA, 1.0f });
    addTestNode (graph, 3, { 2, 2, param.latencyB, 1.0f });
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (4));

    for (int c = 0; c < 2; ++c)
    {
        EXPECT_TRUE (graph.insertConnection (connection (1, c, 2, c)));
        EXPECT_TRUE (graph.insertConnection (connection (1, c, 3, c)));
        EXPECT_TRUE (graph.insertConnection (connection (2, c, 4, c)));
        EXPECT_TRUE (graph.insertConnection (connection (3, c, 4, c)));
    }

    graph.prepareToPlay (48000.0, param.blockSize);

    const auto longest = std::max (param.latencyA, param.latencyB);
    const auto difference = std::abs (param.latencyA - param.latencyB);
    EXPECT_EQ (graph.getLatencySamples(), longest);

    const auto ops = graph.describeRenderSequence();
    int delayOps = 0;

    for (auto& op : ops)
    {
        if (op.startsWith ("delay "))
        {
            ++delayOps;
            EXPECT_TRUE (op.endsWith (" by " + juce::String (difference))) << op;
        }
    }

    EXPECT_EQ (delayOps, difference > 0 ? 2 : 0) << ops.joinIntoString (" | ");

    const int total = longest + 3 * param.blockSize;
    auto signal = makeImpulse (2, total, 0, 1.0f);
    juce::MidiBuffer midi;

    for (int start = 0; start < total; start += param.blockSize)
    {
        const auto length = std::min (param.blockSize, total - start);
        juce::AudioBuffer<float> block (signal.getArrayOfWritePointers(), 2, start, length);
        graph.processBlock (block, midi);
    }

    for (int c = 0; c < 2; ++c)
    {
        for (int i = 0; i < total; ++i)
        {
            const auto expected = i == longest ? 2.0f : 0.0f;
            ASSERT_FLOAT_EQ (signal.getSample (c, i), expected) << "channel " << c << " sample " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Paths, RenderSequenceLatency,
                          ::testing::Values (LatencyCase { 0, 0, 64 },
                                             LatencyCase { 3, 0, 64 },
                                             LatencyCase { 0, 3, 2 },
                                             LatencyCase { 100, 7, 64 },
                                             LatencyCase { 1, 130, 32 }));

//==============================================================================
// Blocks longer than the prepared size run in chunks; MIDI events keep their times.
TEST (RenderSequence, LongBlockRunsInChunksKeepingMidiOffsets)
{
    constexpr int maxBlock = 64;
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, maxBlock);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    graph.addNode (makeIO (IO::midiInputNode), Graph::NodeID (2));
    auto* recorder = addTestNode (graph, 3, { 2, 2, 0, 1.0f, true });
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (4));
    graph.addNode (makeIO (IO::midiOutputNode), Graph::NodeID (5));

    for (int c = 0; c < 2; ++c)
    {
        graph.insertConnection (connection (1, c, 3, c));
        graph.insertConnection (connection (3, c, 4, c));
    }

    ASSERT_TRUE (graph.insertConnection (connection (2, Graph::midiChannelIndex, 3, Graph::midiChannelIndex)));
    ASSERT_TRUE (graph.insertConnection (connection (3, Graph::midiChannelIndex, 5, Graph::midiChannelIndex)));
    graph.prepareToPlay (44100.0, maxBlock);

    const int n = 2 * maxBlock + 5;
    auto input = makeNoise (2, n, 11);
    auto buffer = input;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 1);
    midi.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), maxBlock + 2);
    midi.addEvent (juce::MidiMessage::noteOn (1, 62, 0.5f), 2 * maxBlock + 4);
    midi.addEvent (juce::MidiMessage::noteOn (1, 63, 0.5f), n + 10); // beyond the block

    graph.processBlock (buffer, midi);

    EXPECT_EQ (recorder->getChunkSizes(), (std::vector<int> { maxBlock, maxBlock, 5 }));
    EXPECT_EQ (recorder->getMidiTimes(), (std::vector<std::pair<int, int>> { { 0, 1 }, { 1, 2 }, { 2, 4 } }));

    std::vector<std::pair<int, int>> outputEvents;

    for (const auto metadata : midi)
        outputEvents.push_back ({ metadata.getMessage().getNoteNumber(), metadata.samplePosition });

    // The chunks' outputs replace their input events; the late event stays in the host's buffer.
    EXPECT_EQ (outputEvents, (std::vector<std::pair<int, int>> { { 60, 1 }, { 61, maxBlock + 2 }, { 62, 2 * maxBlock + 4 }, { 63, n + 10 } }));

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i));

    // A block that fits is not split, and events at or beyond its end are dropped.
    juce::AudioBuffer<float> small (2, 32);
    small.clear();
    juce::MidiBuffer smallMidi;
    smallMidi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.5f), 5);
    smallMidi.addEvent (juce::MidiMessage::noteOn (1, 65, 0.5f), 40);
    graph.processBlock (small, smallMidi);

    EXPECT_EQ (smallMidi.getNumEvents(), 1);
    EXPECT_EQ (smallMidi.getFirstEventTime(), 5);
}

// MIDI taking the shorter of two paths is delayed by the difference, across block boundaries.
TEST (RenderSequence, MidiOnTheShorterPathIsDelayedAcrossBlocks)
{
    constexpr int blockSize = 64;
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, blockSize);
    graph.addNode (makeIO (IO::midiInputNode), Graph::NodeID (1));
    addTestNode (graph, 2, { 0, 0, 100, 1.0f, true });
    graph.addNode (makeIO (IO::midiOutputNode), Graph::NodeID (3));
    ASSERT_TRUE (graph.insertConnection (connection (1, Graph::midiChannelIndex, 2, Graph::midiChannelIndex)));
    ASSERT_TRUE (graph.insertConnection (connection (2, Graph::midiChannelIndex, 3, Graph::midiChannelIndex)));
    ASSERT_TRUE (graph.insertConnection (connection (1, Graph::midiChannelIndex, 3, Graph::midiChannelIndex)));
    graph.prepareToPlay (44100.0, blockSize);

    EXPECT_TRUE (graph.describeRenderSequence().contains ("delayMidi 1 by 100")
                 || graph.describeRenderSequence().joinIntoString ("|").contains ("by 100"))
        << graph.describeRenderSequence().joinIntoString (" | ");

    juce::AudioBuffer<float> buffer (2, blockSize);
    std::vector<std::pair<int, int>> received; // (block, time)

    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;

        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 10);

        graph.processBlock (buffer, midi);

        for (const auto metadata : midi)
            received.push_back ({ block, metadata.samplePosition });
    }

    // The copy through the latent node is not delayed by it (it only reports latency); the
    // direct copy is held back by 100 samples: time 10 of block 0 -> time 46 of block 1.
    EXPECT_EQ (received, (std::vector<std::pair<int, int>> { { 0, 10 }, { 1, 46 } }));
}

// A node whose processor has no channels reads and writes the silent channel; whatever it
// writes there must not reach later readers.
TEST (RenderSequence, SilentChannelStaysSilentForLaterReaders)
{
    constexpr int blockSize = 32;
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 44100.0, blockSize);
    graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
    // Node 2 has two unconnected inputs and no outputs, so it is given the silent channel,
    // and it writes ones into it. The output node's unconnected channel 1 reads that channel.
    GraphTestProcessor::Options writerOptions { 2, 0, 0, 1.0f };
    writerOptions.offset = 1.0f;
    auto* writer = addTestNode (graph, 2, writerOptions);
    auto* reader = addTestNode (graph, 3, { 2, 2, 0, 1.0f });
    graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (4));
    graph.insertConnection (connection (3, 0, 4, 0));
    graph.prepareToPlay (44100.0, blockSize);

    auto buffer = makeNoise (2, blockSize, 3);
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);

    EXPECT_GT (writer->processCount.load(), 0);
    EXPECT_GT (reader->processCount.load(), 0);
    EXPECT_EQ (peakOf (buffer), 0.0f);
}

//==============================================================================
namespace
{
/** Writes fixed values into both of its channels (or clears them), and records the MIDI events
    it is given. */
class ValueWriter final : public InertAudioProcessor
{
public:
    ValueWriter()
        : InertAudioProcessor (BusesProperties()
                                   .withInput ("In", juce::AudioChannelSet::stereo(), true)
                                   .withOutput ("Out", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "ValueWriter"; }

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        eventsSeen = midi.getNumEvents();

        if (clearsItsBuffer)
        {
            buffer.clear();
            return;
        }

        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (channel, i, values[static_cast<size_t> (i) % values.size()]);
    }

    using juce::AudioProcessor::processBlock;

    std::vector<float> values;
    bool clearsItsBuffer = false;
    int eventsSeen = -1;
};

/** The plain graph, prepared: audio in, the value writer, audio out, the MIDI nodes beside them. */
struct PlainGraph
{
    explicit PlainGraph (int blockSize)
    {
        graph.setPlayConfigDetails (2, 2, 48000.0, blockSize);
        auto writerOwner = std::make_unique<ValueWriter>();
        writer = writerOwner.get();
        graph.addNode (makeIO (IO::audioInputNode), Graph::NodeID (1));
        graph.addNode (makeIO (IO::midiInputNode), Graph::NodeID (2));
        graph.addNode (std::move (writerOwner), Graph::NodeID (3));
        graph.addNode (makeIO (IO::audioOutputNode), Graph::NodeID (4));
        graph.addNode (makeIO (IO::midiOutputNode), Graph::NodeID (5));

        for (int c = 0; c < 2; ++c)
        {
            EXPECT_TRUE (graph.insertConnection (connection (1, c, 3, c)));
            EXPECT_TRUE (graph.insertConnection (connection (3, c, 4, c)));
        }

        graph.prepareToPlay (48000.0, blockSize);
    }

    ZRTAudioGraphManager graph { nullptr };
    ValueWriter* writer = nullptr;
};

} // namespace

// The plain graph (audio in, one processor, audio out, the MIDI nodes beside them) hands on what
// its processor wrote bit for bit as the collector gives it back: the first channel copied, the
// second added to the cleared collector (so -0 turns into +0 and denormals follow the flush
// mode), and a block shorter than the prepared size adds both. The processor sees the block's
// MIDI, the host gets none back, and a processor that clears its channels or is suspended
// leaves the block silent.
TEST (RenderSequence, PlainGraphHandsOnTheProcessorsOutputAsTheCollectorDoes)
{
    constexpr int blockSize = 16;
    PlainGraph plain (blockSize);
    auto& graph = plain.graph;
    auto* writer = plain.writer;
    ASSERT_EQ (graph.describeRenderSequence().size(), 7) << graph.describeRenderSequence().joinIntoString (" | ");
    ASSERT_TRUE (graph.isRenderSequenceSimpleChain());

    writer->values = { -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(), -1.0e-40f, 0.5f,
                       -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), -3.25f };

    for (const bool flushDenormals : { false, true })
    {
        std::optional<ZRTNoDenormalsGuard> guard;
        if (flushDenormals)
            guard.emplace();

        for (const int length : { blockSize, blockSize / 2 })
        {
            auto buffer = makeNoise (2, length, 3);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 1);
            graph.processBlock (buffer, midi);

            EXPECT_EQ (writer->eventsSeen, 1);
            EXPECT_TRUE (midi.isEmpty());

            for (int i = 0; i < length; ++i)
            {
                const auto written = writer->values[static_cast<size_t> (i) % writer->values.size()];
                const volatile float zero = 0.0f;
                const auto added = zero + written;
                const auto first = length == blockSize ? written : added;
                ASSERT_EQ (bitsOf (buffer.getSample (0, i)), bitsOf (first))
                    << "length " << length << ", sample " << i << (flushDenormals ? ", flushing" : "");
                ASSERT_EQ (bitsOf (buffer.getSample (1, i)), bitsOf (added))
                    << "length " << length << ", sample " << i << (flushDenormals ? ", flushing" : "");
            }
        }
    }

    for (const bool suspend : { false, true })
    {
        writer->clearsItsBuffer = ! suspend;
        writer->suspendProcessing (suspend);

        for (const int length : { blockSize, blockSize / 2 })
        {
            auto buffer = makeNoise (2, length, 4);
            juce::MidiBuffer midi;
            graph.processBlock (buffer, midi);

            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    ASSERT_EQ (bitsOf (buffer.getSample (c, i)), 0u) << (suspend ? "suspended" : "cleared") << ", length " << length;
        }
    }

    writer->suspendProcessing (false);
}

// Blocks shorter than the prepared size get the collector's treatment as its flag has it: right
// after preparation (and after a silent block as long as the collector) it is flagged clear, so
// the first channel of the next short block is copied and only the second added to zeros; from
// then on short blocks add both.
TEST (RenderSequence, PlainGraphShortBlocksFollowTheCollectorsClearFlag)
{
    constexpr int blockSize = 16;
    PlainGraph plain (blockSize);
    auto& graph = plain.graph;
    auto* writer = plain.writer;
    ASSERT_TRUE (graph.isRenderSequenceSimpleChain());
    writer->values = { -0.0f, 0.5f, -0.0f, -3.25f };

    struct Step
    {
        int length;
        bool silent;
        bool firstCopied;
    };

    const Step steps[] = {
        { 5, false, true },          // first block after preparation
        { 5, false, false },         // the collector is no longer flagged clear
        { blockSize, true, false },  // a silent whole block flags it clear again
        { 3, false, true },
        { 1, false, false },
        { blockSize, false, true },  // a whole block always copies the first channel
        { 7, false, false },
    };

    for (size_t step = 0; step < std::size (steps); ++step)
    {
        const auto& s = steps[step];
        writer->clearsItsBuffer = s.silent;
        auto buffer = makeNoise (2, s.length, 5);
        juce::MidiBuffer midi;
        graph.processBlock (buffer, midi);

        if (s.silent)
            continue;

        for (int i = 0; i < s.length; ++i)
        {
            const auto written = writer->values[static_cast<size_t> (i) % writer->values.size()];
            const volatile float zero = 0.0f;
            const auto added = zero + written;
            ASSERT_EQ (bitsOf (buffer.getSample (0, i)), bitsOf (s.firstCopied ? written : added)) << "step " << step << ", sample " << i;
            ASSERT_EQ (bitsOf (buffer.getSample (1, i)), bitsOf (added)) << "step " << step << ", sample " << i;
        }
    }
}

//==============================================================================
// The builder marks the plain graph's sequence for the direct chain from what it built, and leaves
// every other shape to run step by step: a
// processor that takes MIDI (its MIDI buffer is cleared for it), one with latency feeding a second
// path, a MIDI link, a processor working on three channels, a mono link.
struct ChainShape
{
    const char* name;
    bool expectSimpleChain;
    std::vector<int> nodeOrder; // node IDs in the order they are added (3 is the processor)
    GraphTestProcessor::Options options;
    std::vector<std::array<int, 4>> links;
};

class RenderSequenceChainShapes : public ::testing::TestWithParam<ChainShape>
{
};

TEST_P (RenderSequenceChainShapes, OnlyThePlainGraphIsMarkedAsASimpleChain)
{
    const auto& shape = GetParam();
    ZRTAudioGraphManager graph (nullptr);
    graph.setPlayConfigDetails (2, 2, 48000.0, 64);

    for (const auto id : shape.nodeOrder)
    {
        const auto nodeID = Graph::NodeID (static_cast<juce::uint32> (id));

        switch (id)
        {
            case 1: graph.addNode (makeIO (IO::audioInputNode), nodeID); break;
            case 2: graph.addNode (makeIO (IO::midiInputNode), nodeID); break;
            case 4: graph.addNode (makeIO (IO::audioOutputNode), nodeID); break;
            case 5: graph.addNode (makeIO (IO::midiOutputNode), nodeID); break;
            default: addTestNode (graph, id, shape.options); break;
        }
    }

    for (const auto& link : shape.links)
        ASSERT_TRUE (graph.insertConnection (connection (link[0], link[1], link[2], link[3])));

    graph.prepareToPlay (48000.0, 64);
    EXPECT_EQ (graph.isRenderSequenceSimpleChain(), shape.expectSimpleChain)
        << graph.describeRenderSequence().joinIntoString (" | ");

    // The direct chain hands on what the processor made.
    auto buffer = makeNoise (2, 64, 11);
    const auto input = buffer;
    juce::MidiBuffer midi;
    graph.processBlock (buffer, midi);

    if (shape.expectSimpleChain)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
                ASSERT_EQ (buffer.getSample (c, i), input.getSample (c, i) * 0.5f) << "channel " << c << " sample " << i;
    }
}

namespace
{
const std::vector<std::array<int, 4>> stereoChain { { 1, 0, 3, 0 }, { 1, 1, 3, 1 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 } };
GraphTestProcessor::Options halfGain (GraphTestProcessor::Options options = {})
{
    options.gain = 0.5f;
    return options;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (
    Shapes, RenderSequenceChainShapes,
    ::testing::Values (
        ChainShape { "plain", true, { 1, 2, 3, 4, 5 }, halfGain(), stereoChain },
        ChainShape { "processorTakesMidi", false, { 1, 2, 3, 4, 5 }, halfGain ({ .midi = true }), stereoChain },
        ChainShape { "midiLinked", false, { 1, 2, 3, 4, 5 }, halfGain ({ .midi = true }),
                     { { 1, 0, 3, 0 }, { 1, 1, 3, 1 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 }, { 2, 4096, 3, 4096 } } },
        ChainShape { "monoLink", false, { 1, 2, 3, 4, 5 }, halfGain(), { { 1, 0, 3, 0 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 } } },
        ChainShape { "dryPathBeside", false, { 1, 2, 3, 4, 5 }, halfGain(),
                     { { 1, 0, 3, 0 }, { 1, 1, 3, 1 }, { 3, 0, 4, 0 }, { 3, 1, 4, 1 }, { 1, 0, 4, 0 } } },
        ChainShape { "threeChannelProcessor", false, { 1, 2, 3, 4, 5 }, halfGain ({ .inputs = 3, .outputs = 3 }), stereoChain }),
    [] (const ::testing::TestParamInfo<ChainShape>& info) { return std::string (info.param.name); });

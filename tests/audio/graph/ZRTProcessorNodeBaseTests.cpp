/*
 * Exercises the processor node base and the effect node built on it: channel connection records,
 * display names by node ID, copying state trees under property locks, the circular scope lanes,
 * meters, transport flags, parameter binding and ramps, and a mapping switch made while an audio
 * thread keeps running. NodeFixture wires a host processor and session info into the default
 * graph's harness and binds one parameter per parameter index to the effect node. Most tests then
 * call processBlock directly and read the node's members. Node tests need prepareToPlay on the
 * graph before blocks carry audio, as the unprepared-node test shows.
 */
#include "GraphTestProcessors.h"

#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <limits>
#include <thread>
#include <vector>

using namespace pellix::test;

namespace
{
/** The smallest node: hooks do nothing, processing passes audio through. */
class PlainNode final : public ZRTProcessorNodeBase
{
public:
    // The id is passed through so tests can vary it; the buses are fixed at two discrete channels
    // in and out, so channel indices 0 and 1 are the only valid ones on either side.
    PlainNode (ZRTProcessorInterface* processorInterface, int id)
        : ZRTProcessorNodeBase (processorInterface,
                                BusesProperties()
                                    .withInput ("Inputs", juce::AudioChannelSet::discreteChannels (2), true)
                                    .withOutput ("Outputs", juce::AudioChannelSet::discreteChannels (2), true),
                                id, 0, "PlainNode", 3)
    {
    }

    // Every hook is empty, so what the tests observe comes from the base class alone.
    void processChunk (juce::AudioBuffer<float>&, juce::MidiBuffer&) noexcept override {}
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
};

/** A harness with a session tree and a host processor, the eleven parameters of the table and a
    default graph whose effect node has them bound, as the processor builds it. */
struct NodeFixture
{
    // The host's rate and block size are set before it is handed to the harness; the ramp test
    // depends on these 44.1 kHz and 512-sample figures.
    NodeFixture()
    {
        host.setRateAndBufferSizeDetails (44100.0, 512);
        graph.harness.setProcessor (&host);
        graph.harness.setSessionInfo (&session);

        // One cache is shared by every binding call of this fixture.
        std::map<juce::String, ZRTNodeHandler_Parameters::ZRTModIdentifierCache> cache;

        // Slot i of the effect node's handler gets the parameter with index i, so ZRTParameters
        // indices address both the vector and the slots here.
        for (int i = 0; i < ZRTParameters::NumParameters; ++i)
        {
            parameters.push_back (std::make_unique<ZRTParameter> (&graph.harness, i, ZRTParameters::getParameterInfo (i)));
            // The freshly created parameter is the vector's last element; the vector keeps
            // ownership while the handler holds the raw pointer.
            node().mParameterHandler->setParameterPointer (i, parameters.back().get(), cache);
        }

        // A dry mix: the effect node then passes its input through exactly.
        parameter (ZRTParameters::DryWet).setValue (0.0f);
    }

    // The destructor body runs before the members are destroyed, so the harness drops its pointers
    // to the session and host while both still exist.
    ~NodeFixture()
    {
        graph.harness.setSessionInfo (nullptr);
        graph.harness.setProcessor (nullptr);
    }

    // Valid only as long as the fixture's graph lives.
    ZRTPellixNode& node() { return *graph.effectNode; }
    // The index must lie in 0 to NumParameters - 1; operator[] does not check it.
    ZRTParameter& parameter (int index) { return *parameters[static_cast<size_t> (index)]; }

    // Declaration order is construction order: the session takes the graph's harness, so it must
    // follow the graph.
    GraphTestProcessor host { {} };
    DefaultGraph graph;
    ZRTSessionInfo session { &graph.harness };
    std::vector<std::unique_ptr<ZRTParameter>> parameters;
};

// One buffer is reused and cleared before each call, so the node always sees silence; callers use
// this to advance ramps and consume pending flags, not to check audio.
void processBlocks (ZRTPellixNode& node, int numBlocks, int blockSize)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    for (int i = 0; i < numBlocks; ++i)
    {
        buffer.clear();
        node.processBlock (buffer, midi);
    }
}
} // namespace

//==============================================================================
struct LinkStep
{
    // Which side of the node the change is on.
    ZRTInputOutput side;
    ZRTAddOrRemove operation;
    // Channel index on that side; -1 and indices past the node's two channels are expected to be
    // refused.
    int channel;
    ZRTNodeAndChannel peer;
    // The value connectionChanged must return for this step.
    bool applied;
};

struct LinkCase
{
    const char* name;
    std::vector<LinkStep> steps;
    // Expected peers of input channel 0 after all steps have run.
    std::vector<ZRTNodeAndChannel> input0;
    // Expected peers of output channel 1 after all steps have run.
    std::vector<ZRTNodeAndChannel> output1;
};

class NodeConnectionRecords : public ::testing::TestWithParam<LinkCase>
{
};

TEST_P (NodeConnectionRecords, FollowTheRequests)
{
    const auto& param = GetParam();
    PlainNode node (nullptr, 3);

    for (auto step : param.steps)
    {
        // The bit is set before every step, so the check that follows tells whether that
        // particular step cleared it.
        node.mParameterHandler->setModulationBit (1, true);
        EXPECT_EQ (node.connectionChanged (step.side, step.operation, step.channel, step.peer), step.applied) << param.name;
        // Every applied change clears the modulation bits; a refused one changes nothing.
        EXPECT_EQ (node.mParameterHandler->getModulationBit (1), ! step.applied) << param.name;
    }

    EXPECT_EQ (node.mInputChannels[0].peers, param.input0) << param.name;
    // The connected flag must agree with whether any peer is recorded.
    EXPECT_EQ (node.mInputChannels[0].connected, ! param.input0.empty()) << param.name;
    EXPECT_EQ (node.mOutputChannels[1].peers, param.output1) << param.name;
    EXPECT_EQ (node.mOutputChannels[1].connected, ! param.output1.empty()) << param.name;
}

// In "same peer twice, removed once" the two adds leave two entries and one removal takes only
// one, so {1, 0} is still recorded; removing an absent peer still returns true and changes no
// entry.
INSTANTIATE_TEST_SUITE_P (
    Cases, NodeConnectionRecords,
    ::testing::Values (
        LinkCase { "add one", { { ZRTInputSide, ZRTAddConnection, 0, { 1, 0 }, true } }, { { 1, 0 } }, {} },
        LinkCase { "same peer twice, removed once",
                   { { ZRTInputSide, ZRTAddConnection, 0, { 1, 0 }, true },
                     { ZRTInputSide, ZRTAddConnection, 0, { 1, 0 }, true },
                     { ZRTInputSide, ZRTRemoveConnection, 0, { 1, 0 }, true } },
                   { { 1, 0 } },
                   {} },
        LinkCase { "remove a peer that is not there",
                   { { ZRTInputSide, ZRTAddConnection, 0, { 1, 0 }, true }, { ZRTInputSide, ZRTRemoveConnection, 0, { 2, 0 }, true } },
                   { { 1, 0 } },
                   {} },
        LinkCase { "output side", { { ZRTOutputSide, ZRTAddConnection, 1, { 4, 1 }, true } }, {}, { { 4, 1 } } },
        LinkCase { "add then remove", { { ZRTOutputSide, ZRTAddConnection, 1, { 4, 1 }, true }, { ZRTOutputSide, ZRTRemoveConnection, 1, { 4, 1 }, true } }, {}, {} },
        LinkCase { "modulator 0 maps to channel -1", { { ZRTInputSide, ZRTAddConnection, -1, { 9, 0 }, false } }, {}, {} },
        LinkCase { "channel beyond the node", { { ZRTOutputSide, ZRTAddConnection, 2, { 4, 0 }, false }, { ZRTInputSide, ZRTRemoveConnection, 99, { 1, 0 }, false } }, {}, {} }),
    [] (const auto& info)
    { return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString(); });

TEST (ZRTProcessorNodeBase, DisplayNameFollowsTheNodeID)
{
    // IDs 1, 2, 4 and 5 have fixed names, 3 (the effect node's ID in the fixture) yields an empty
    // name, and any other ID yields "ERROR".
    const std::vector<std::pair<int, juce::String>> cases { { 1, "AudioInputNode" }, { 2, "MidiInputNode" }, { 3, "" },
                                                            { 4, "AudioOutputNode" }, { 5, "MidiOutputNode" }, { 0, "ERROR" },
                                                            { 6, "ERROR" }, { -1, "ERROR" } };

    for (auto& [id, name] : cases)
    {
        PlainNode node (nullptr, id);
        EXPECT_EQ (node.getCustomizableDisplayName(), name) << id;
    }
}

//==============================================================================
struct LockCase
{
    const char* name;
    // Whether the voice count property is locked in the session.
    bool locked;
    // Passed to copyValueTree as its ignore-locks flag.
    bool ignoreLocks;
    // Whether the session's lock child exists before the copy.
    bool lockChildExists;
    // Voice count expected afterwards: the node's 4 if the lock holds, the source's 2 otherwise.
    int expectedNodeValue;
};

class NodeStateCopy : public ::testing::TestWithParam<LockCase>
{
};

// A locked property keeps its value through a preset load (and the preset's tree then carries
// it), unless locks are ignored, as when the host session is restored.
TEST_P (NodeStateCopy, KeepsLockedPropertiesUnlessIgnored)
{
    const auto param = GetParam();
    NodeFixture fixture;
    auto& node = fixture.node();
    auto& session = fixture.session.getTree();
    const juce::Identifier voiceCount ("VoiceCountOption");
    // The session child the final check looks for.
    const juce::Identifier lockType ("LOCKED_PROPS_3");

    // The node holds 4 and the source below holds 2, so the result shows which side won.
    node.mNodeState.setProperty (voiceCount, 4, nullptr);

    // Called with false in the "unlocked" case, which leaves a lock child with the property
    // unlocked, as the last check expects.
    if (param.lockChildExists || param.locked)
        fixture.session.setPropertyLocked (3, voiceCount, param.locked);

    juce::ValueTree source ("ZRTPellixNode_Main");
    source.setProperty (voiceCount, 2, nullptr);
    source.setProperty ("FilterBypass", false, nullptr);
    // The copy must leave the node with exactly this one child.
    source.appendChild (juce::ValueTree ("SomeChild"), nullptr);

    node.copyValueTree (source, param.ignoreLocks);

    EXPECT_EQ (static_cast<int> (node.mNodeState[voiceCount]), param.expectedNodeValue) << param.name;
    // The source is modified too: a kept locked value is written back into it.
    EXPECT_EQ (static_cast<int> (source[voiceCount]), param.expectedNodeValue) << param.name;
    EXPECT_FALSE (static_cast<bool> (node.mNodeState["FilterBypass"])) << param.name;
    EXPECT_EQ (node.mNodeState.getNumChildren(), 1) << param.name;
    // The atomic live properties follow the tree after the copy.
    EXPECT_EQ (node.getLiveProperties().voiceCountOption.load(), param.expectedNodeValue) << param.name;
    EXPECT_FALSE (node.getLiveProperties().filterBypass.load()) << param.name;

    // Without ignoring locks the lock child exists afterwards (created empty when missing).
    EXPECT_EQ (session.getChildWithName (lockType).isValid(), ! param.ignoreLocks || param.lockChildExists || param.locked) << param.name;
}

// This name filter keeps letters only.
INSTANTIATE_TEST_SUITE_P (Cases, NodeStateCopy,
                          ::testing::Values (LockCase { "unlocked", false, false, true, 2 },
                                             LockCase { "locked", true, false, true, 4 },
                                             LockCase { "locked but ignored", true, true, true, 2 },
                                             LockCase { "no lock child yet", false, false, false, 2 },
                                             LockCase { "no lock child, locks ignored", false, true, false, 2 }),
                          [] (const auto& info)
                          { return juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ").toStdString(); });

TEST (ZRTProcessorNodeBase, CopyingAnInvalidTreeEmptiesTheStateAndCachesFallBackToDefaults)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    node.mNodeState.setProperty ("FilterBypass", false, nullptr);
    node.mNodeState.setProperty ("OutputLimiterMode", 2, nullptr);
    ASSERT_EQ (node.getLiveProperties().outputLimiterMode.load(), 2);

    // An invalid tree empties the node's state, and the live properties then report the same
    // defaults that the defaults test reads from a fresh node.
    node.copyValueTree (juce::ValueTree(), false);

    EXPECT_EQ (node.mNodeState.getNumProperties(), 0);
    EXPECT_TRUE (node.getLiveProperties().filterBypass.load());
    EXPECT_EQ (node.getLiveProperties().outputLimiterMode.load(), 0);
    EXPECT_EQ (node.getLiveProperties().voiceCountOption.load(), 1);
}

//==============================================================================
TEST (ZRTCircularBuffer, HoldsOneSecondAndDropsTheOldestWhenFull)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    // Preparing sizes each scope lane to one second at the given sample rate.
    fixture.graph.graph->prepareToPlay (44100.0, 512);

    ASSERT_EQ (node.mScopeLanes.size(), 2u);
    auto& lane = node.mScopeLanes[0];
    EXPECT_EQ (lane.getCapacity(), 44100);
    EXPECT_EQ (lane.getNumReadable(), 0);

    float value = -1.0f;
    EXPECT_FALSE (lane.pop (value));

    // Pushes 44101 values, 0 to 44100, one more than capacity, so value 0 is overwritten.
    for (int i = 0; i <= 44100; ++i)
        lane.push (static_cast<float> (i));

    EXPECT_EQ (lane.getNumReadable(), 44100);
    ASSERT_TRUE (lane.pop (value));
    EXPECT_EQ (value, 1.0f) << "value 0 was the oldest and was dropped";
    EXPECT_EQ (lane.getNumReadable(), 44099);

    // Preparing again empties the lane.
    fixture.graph.graph->prepareToPlay (48000.0, 512);
    EXPECT_EQ (lane.getCapacity(), 48000);
    EXPECT_EQ (lane.getNumReadable(), 0);
    EXPECT_FALSE (lane.pop (value));
}

struct FifoCase
{
    // Size passed to the constructor.
    int capacity;
    // Values 0, 1, 2, ... are pushed this many times.
    int pushes;
    // Pops attempted; the loop below stops at the first failed pop.
    int pops;
    std::vector<float> expectedPops;
    int expectedReadable;
};

class ZRTCircularBufferCases : public ::testing::TestWithParam<FifoCase>
{
};

TEST_P (ZRTCircularBufferCases, PopsInOrderKeepingTheNewest)
{
    const auto param = GetParam();
    ZRTCircularBuffer fifo (param.capacity);

    for (int i = 0; i < param.pushes; ++i)
        fifo.push (static_cast<float> (i));

    std::vector<float> popped;
    float value = 0.0f;

    // Popping stops early on an empty buffer, so popped can be shorter than pops.
    for (int i = 0; i < param.pops && fifo.pop (value); ++i)
        popped.push_back (value);

    EXPECT_EQ (popped, param.expectedPops);
    EXPECT_EQ (fifo.getNumReadable(), param.expectedReadable);
}

// With capacity 4, six pushes keep 2 to 5 and two pops leave 2 readable; capacity 1 keeps only the
// newest; capacity 0 still holds one value, so pushes 0 and 1 yield 1.
INSTANTIATE_TEST_SUITE_P (Cases, ZRTCircularBufferCases,
                          ::testing::Values (FifoCase { 4, 0, 2, {}, 0 },
                                             FifoCase { 4, 3, 5, { 0, 1, 2 }, 0 },
                                             FifoCase { 4, 6, 2, { 2, 3 }, 2 },
                                             FifoCase { 4, 9, 9, { 5, 6, 7, 8 }, 0 },
                                             FifoCase { 1, 3, 2, { 2 }, 0 },
                                             FifoCase { 0, 2, 2, { 1 }, 0 }));

// Preparing again, to a smaller, equal or larger capacity, after the writer has lapped the old
// one: the values written afterwards come out in order, the newest kept.
TEST (ZRTCircularBuffer, PreparingAgainAfterWritingKeepsOrderAtTheNewCapacity)
{
    struct Case
    {
        // Both capacities and push counts; the first pushes write -1, which must never come out.
        int firstCapacity, firstPushes, secondCapacity, secondPushes;
    };

    for (const auto& c : { Case { 4, 6, 3, 5 }, Case { 4, 7, 4, 2 }, Case { 3, 5, 8, 11 }, Case { 5, 5, 2, 2 }, Case { 2, 3, 7, 0 } })
    {
        ZRTCircularBuffer fifo (c.firstCapacity);

        for (int i = 0; i < c.firstPushes; ++i)
            fifo.push (-1.0f);

        fifo.prepare (c.secondCapacity);

        for (int i = 0; i < c.secondPushes; ++i)
            fifo.push (static_cast<float> (i));

        std::vector<float> expected, popped;
        // Expected are the last min(secondPushes, secondCapacity) values: for capacity 8 after 11
        // pushes, 3 through 10; with no second pushes nothing, so re-preparing drops every -1.
        for (int i = std::max (0, c.secondPushes - c.secondCapacity); i < c.secondPushes; ++i)
            expected.push_back (static_cast<float> (i));

        float value = 0.0f;
        while (fifo.pop (value))
            popped.push_back (value);

        EXPECT_EQ (popped, expected) << c.firstCapacity << "/" << c.firstPushes << " then " << c.secondCapacity << "/" << c.secondPushes;
    }
}

TEST (ZRTCircularBuffer, WithoutPreparationItIgnoresValues)
{
    // Default-constructed and never prepared, it drops pushed values.
    ZRTCircularBuffer fifo;
    fifo.push (1.0f);
    float value = 0.0f;
    EXPECT_FALSE (fifo.pop (value));
    EXPECT_EQ (fifo.getNumReadable(), 0);
}

//==============================================================================
TEST (ZRTPellixNode, AnUnpreparedNodeIsSilentAndGetsPreparedOnTheMessageThread)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    // The fixture never calls prepareToPlay, so the node starts unprepared.
    ASSERT_FALSE (node.isNodePrepared());

    auto buffer = makeNoise (2, 256, 3);
    juce::MidiBuffer midi;
    node.processBlock (buffer, midi);
    // An unprepared node outputs silence rather than its input.
    EXPECT_EQ (peakOf (buffer), 0.0f);
    EXPECT_FALSE (node.isNodePrepared()) << "preparation never happens inside the block";

    // Preparation happens once the message loop runs, not inside processBlock.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return node.isNodePrepared(); }));

    buffer = makeNoise (2, 256, 3);
    const auto input = buffer;
    node.processBlock (buffer, midi);
    // With the fixture's dry mix the prepared node returns its input, checked at one sample.
    EXPECT_NEAR (buffer.getSample (1, 200), input.getSample (1, 200), 1.0e-6f);
}

namespace
{
/** The input meter's answer as the meters have always computed it: four running maxima (x86
    MAXPS: the second operand unless the first is larger, so a NaN is forgotten at the next
    sample), combined pairwise, then the samples of the tail. With NaNs the answer depends on
    where they sit; it must not change. */
float meterPeakOf (const float* samples, int n)
{
    // Returns b whenever a > b is false, including when either is NaN: a NaN sample is stored in
    // its lane, and the next sample in that lane replaces it.
    const auto maxps = [] (float a, float b) { return a > b ? a : b; };
    float lanes[4] = { 0.0f, 0.0f, 0.0f, 0.0f };
    int i = 0;

    // Whole groups of four only; afterwards i is n rounded down to a multiple of four.
    for (; i + 4 <= n; i += 4)
        for (int lane = 0; lane < 4; ++lane)
            lanes[lane] = maxps (lanes[lane], std::abs (samples[i + lane]));

    // std::max(a, b) returns a unless a < b, so a NaN kept in the first argument survives and one
    // in the second is dropped; for the group {0.1, NaN, 0.2, 0.3} lane 1 holds NaN, max(0.1, NaN)
    // is 0.1 and the result is 0.3, whereas a NaN in lane 0 would be returned.
    auto peak = std::max (std::max (lanes[0], lanes[1]), std::max (lanes[2], lanes[3]));

    // The remaining one to three samples; here a NaN sample loses to the running peak.
    for (; i < n; ++i)
        peak = std::max (peak, std::abs (samples[i]));

    return peak;
}

} // namespace

// The input meters hold each channel's exact peak magnitude, wherever in the chunk it sits
// (in a whole group of four samples or in the tail) and whatever the chunk's length; with a NaN
// in the chunk they answer as they always have.
TEST (ZRTPellixNode, InputMetersHoldEachChannelsExactPeak)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    fixture.graph.graph->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;

    // Lengths below one group, exactly one group, groups plus a tail, and a full block.
    for (const int length : { 1, 3, 4, 6, 31, 37, 512 })
    {
        // Peak at the start, middle and last sample of the chunk.
        for (const int position : { 0, length / 2, length - 1 })
        {
            auto buffer = makeNoise (2, length, 5 + length, 0.25f);
            buffer.setSample (0, position, -0.75f);                 // left: a negative peak
            buffer.setSample (1, length - 1 - position, 0.625f);    // right: elsewhere
            // Expected peaks come from juce's getMagnitude over the whole channel, independent of
            // where the peak sits.
            const auto expectedLeft = buffer.getMagnitude (0, 0, length);
            const auto expectedRight = buffer.getMagnitude (1, 0, length);

            node.processBlock (buffer, midi);
            EXPECT_EQ (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_LEFT), expectedLeft) << length << " at " << position;
            EXPECT_EQ (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT), expectedRight) << length << " at " << position;

            // A NaN in the right channel, at the same place, before or after the peak.
            for (const int offset : { 0, 1, 5 })
            {
                auto withNaN = makeNoise (2, length, 9 + length, 0.25f);
                withNaN.setSample (0, position, -0.75f);
                // The modulo wraps the NaN into short chunks; with length 1 every offset puts it
                // at sample 0.
                withNaN.setSample (1, (position + offset) % length, std::numeric_limits<float>::quiet_NaN());
                const auto expectedNaNLeft = meterPeakOf (withNaN.getReadPointer (0), length);
                const auto expectedNaNRight = meterPeakOf (withNaN.getReadPointer (1), length);

                node.processBlock (withNaN, midi);
                // Bit patterns are compared because a NaN never compares equal to itself.
                EXPECT_EQ (bitsOf (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_LEFT)), bitsOf (expectedNaNLeft))
                    << length << " at " << position << ", NaN offset " << offset;
                EXPECT_EQ (bitsOf (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT)), bitsOf (expectedNaNRight))
                    << length << " at " << position << ", NaN offset " << offset;
            }
        }
    }
}

TEST (ZRTPellixNode, MetersAndScopeLanesFollowTheBlock)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    fixture.graph.graph->prepareToPlay (44100.0, 512);

    auto buffer = makeSine (2, 512, 441.0, 44100.0, 0.25f);
    // The right channel is doubled, giving peaks of 0.25 left and 0.5 right.
    buffer.applyGain (1, 0, 512, 2.0f);
    juce::MidiBuffer midi;
    node.processBlock (buffer, midi);

    EXPECT_NEAR (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_LEFT), 0.25f, 1.0e-3f);
    EXPECT_NEAR (node.getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT), 0.5f, 1.0e-3f);
    // With the dry mix the output peak equals the input peak.
    EXPECT_NEAR (node.getMeterValue (ZRTProcessorNodeBase::OUTPUT_AMP_RIGHT), 0.5f, 1.0e-3f);
    EXPECT_EQ (node.getMeterValue ("NO_SUCH_METER"), 0.0f);
    // Setting an unknown meter adds no entry; the map keeps its four meters.
    node.setMeterValue ("NO_SUCH_METER", 1.0f);
    EXPECT_EQ (node.mMeterValues.size(), 4u);

    // Each lane receives one value per block, whatever the block's length.
    EXPECT_EQ (node.mScopeLanes[0].getNumReadable(), 1);
    EXPECT_EQ (node.mScopeLanes[1].getNumReadable(), 1);

    // An empty chunk still pushes one value per lane.
    juce::AudioBuffer<float> empty (2, 0);
    node.processBlock (empty, midi);
    EXPECT_EQ (node.mScopeLanes[0].getNumReadable(), 2);
}

TEST (ZRTPellixNode, FlagsSetBetweenBlocksAreConsumedByTheNextOne)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    fixture.graph.graph->prepareToPlay (44100.0, 512);
    // The first processed block consumes this flag.
    EXPECT_TRUE (node.mPlaybackStarted.load()) << "a new node starts as if the transport had started";

    processBlocks (node, 1, 64);
    EXPECT_FALSE (node.mPlaybackStarted.load());

    // Three requests are queued between blocks: playback ended, reset, and resync.
    node.playbackChanged (ZRTPlaybackEnded);
    node.reset();
    node.mResyncRequested.store (true);
    EXPECT_TRUE (node.mPlaybackEnded.load());
    EXPECT_TRUE (node.mResetRequested.load());

    // The next block clears all three requests, but the resync stays pending through that block
    // and finishes in the one after.
    processBlocks (node, 1, 64);
    EXPECT_FALSE (node.mPlaybackEnded.load());
    EXPECT_FALSE (node.mResetRequested.load());
    EXPECT_FALSE (node.mResyncRequested.load());
    EXPECT_TRUE (node.mResyncPending);

    processBlocks (node, 1, 64);
    EXPECT_FALSE (node.mResyncPending);

    // An unknown playback state changes neither flag.
    node.playbackChanged (static_cast<ZRTPlaybackState> (7));
    EXPECT_FALSE (node.mPlaybackStarted.load());
    EXPECT_FALSE (node.mPlaybackEnded.load());
}

TEST (ZRTPellixNode, DefaultsAndGlobalSettings)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    const auto& state = node.mNodeState;

    EXPECT_EQ (state.getType().toString(), "ZRTPellixNode_Main");
    EXPECT_EQ (static_cast<int> (state["VoiceCountOption"]), 1);
    EXPECT_TRUE (static_cast<bool> (state["SmoothModeActive"]));
    EXPECT_TRUE (static_cast<bool> (state["FilterBypass"]));
    EXPECT_TRUE (static_cast<bool> (state["CrossoverModeActive"]));
    EXPECT_FALSE (static_cast<bool> (state["ModBypass"]));
    EXPECT_FALSE (static_cast<bool> (state["InputSendMode"]));
    EXPECT_EQ (static_cast<int> (state["OutputLimiterMode"]), 0);
    EXPECT_EQ (static_cast<int> (state["ModRateCurrentMapping"]), 0);
    EXPECT_EQ (node.mLaneValues.size(), 2u);
    EXPECT_EQ (node.mNodeID, 3);

    auto* globalInfo = fixture.graph.harness.getGlobalInfo();
    // The defaults passed to getSetting are the opposite of the expected values, so the checks
    // read stored settings rather than fallbacks.
    EXPECT_FALSE (static_cast<bool> (globalInfo->getSetting ("NODE_START_RESET", true)));
    EXPECT_TRUE (static_cast<bool> (globalInfo->getSetting ("NODE_STOP_RESET", false)));
}

//==============================================================================
TEST (ZRTNodeHandler_Parameters, BindingWritesTheMappingPropertyOnlyForMultiMappingParameters)
{
    PlainNode node (nullptr, 3);
    std::map<juce::String, ZRTNodeHandler_Parameters::ZRTModIdentifierCache> cache;
    // Parameters built without a harness; only their info and index matter here.
    ZRTParameter gain (nullptr, 0, ZRTParameters::getParameterInfo (ZRTParameters::InputGain));
    ZRTParameter rate (nullptr, 5, ZRTParameters::getParameterInfo (ZRTParameters::ModRate));

    node.mParameterHandler->setModulationBit (0, true);
    node.mParameterHandler->setParameterPointer (0, &gain, cache);
    // Binding a slot clears that slot's modulation bit.
    EXPECT_FALSE (node.mParameterHandler->getModulationBit (0));
    // Binding InputGain writes no property to the node state.
    EXPECT_EQ (node.mNodeState.getNumProperties(), 0);

    // ModRate has several mappings, so binding it writes ModRateCurrentMapping with 0.
    node.mParameterHandler->setParameterPointer (1, &rate, cache);
    EXPECT_EQ (static_cast<int> (node.mNodeState["ModRateCurrentMapping"]), 0);
    EXPECT_EQ (node.mParameterHandler->getParameter (1), &rate);

    // Out-of-range slots are ignored.
    node.mParameterHandler->setParameterPointer (3, &gain, cache);
    node.mParameterHandler->setParameterPointer (-1, &gain, cache);
    EXPECT_EQ (node.mParameterHandler->getParameter (3), nullptr);

    // The editor switching the rate to tempo divisions reaches the parameter.
    node.mNodeState.setProperty ("ModRateCurrentMapping", 1, nullptr);
    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
    // The string "0" is accepted as well as the integer.
    node.mNodeState.setProperty ("ModRateCurrentMapping", "0", nullptr);
    EXPECT_EQ (rate.getActiveMappingIndex(), 0);
}

TEST (ZRTNodeHandler_Parameters, ModulatedPathLimitsRecordsAndMaps)
{
    PlainNode node (nullptr, 3);
    std::map<juce::String, ZRTNodeHandler_Parameters::ZRTModIdentifierCache> cache;
    ZRTParameter gain (nullptr, 0, ZRTParameters::getParameterInfo (ZRTParameters::InputGain));
    node.mParameterHandler->setParameterPointer (0, &gain, cache);
    auto& handler = *node.mParameterHandler;

    gain.setValue (0.5f);
    gain.setSmoothingLength (0);
    // With no smoothing the normalised 0.5 maps straight to -24 and is recorded as 0.5; no
    // modulator means an offset of 0.
    EXPECT_FLOAT_EQ (handler._calcParamReturnMapped (0, &gain, true, 0), -24.0f);
    EXPECT_FLOAT_EQ (handler.getNormalisedValue (0), 0.5f);
    EXPECT_EQ (handler.getModulationOffset (0), 0.0f);

    // A ramp lands exactly on its target once the remaining steps are used up.
    gain.setSmoothingLength (100);
    gain.advanceSmoothing (0);
    gain.setValue (1.0f);
    // After 50 of 100 steps from 0.5 toward 1.0 the value lies strictly between the mapped ends,
    // and 0.75 is recorded.
    const auto halfway = handler._calcParamReturnMapped (0, &gain, true, 50);
    EXPECT_GT (halfway, -24.0f);
    EXPECT_LT (halfway, 12.0f);
    // 500 steps exceed the 100-step ramp, so the target 12 is reached exactly; with record false
    // the recorded value stays 0.75.
    EXPECT_FLOAT_EQ (handler._calcParamReturnMapped (0, &gain, false, 500), 12.0f);
    EXPECT_NEAR (handler.getNormalisedValue (0), 0.75f, 1.0e-4f) << "not recorded without `record`";
    // Once landed, further calls stay on the target.
    EXPECT_FLOAT_EQ (handler._calcParamReturnMapped (0, &gain, true, 0), 12.0f);
}

TEST (ZRTPellixNode, FirstChunkJumpsToTheParametersThenChangesRampOverAHostBlock)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    fixture.parameter (ZRTParameters::DryWet).setValue (0.9f);
    // The new value is in place before preparation, so the first chunk takes it without ramping.
    fixture.graph.graph->prepareToPlay (44100.0, 512); // host block 512 at 44.1 kHz: ramps of 512 samples

    processBlocks (node, 1, 128);
    // The first chunk jumps straight to the current values; 0.0 and 160 are the other two
    // parameters' mapped defaults.
    EXPECT_FLOAT_EQ (node.getParameterValue (ZRTPellixNode::DryWet), 0.9f);
    EXPECT_NEAR (node.getParameterValue (ZRTPellixNode::InputGain), 0.0f, 1.0e-3f);
    EXPECT_NEAR (node.getParameterValue (ZRTPellixNode::HPFreq), 160.0f, 0.5f);

    fixture.parameter (ZRTParameters::DryWet).setValue (0.1f);
    std::vector<float> seen;

    for (int i = 0; i < 5; ++i)
    {
        processBlocks (node, 1, 128);
        seen.push_back (node.getParameterValue (ZRTPellixNode::DryWet));
    }

    // One host block in node samples: the block over the rate in single precision, times the
    // node's rate in double precision, floored (511 here, not 512).
    const auto rampLength = std::floor (static_cast<double> (512.0f / 44100.0f) * 44100.0);
    ASSERT_EQ (rampLength, 511.0);

    // After k + 1 chunks of 128 the ramp has covered 128(k + 1)/511 of the 0.8 drop; after the
    // first chunk that is about 0.6996.
    for (size_t k = 0; k < 3; ++k)
        EXPECT_NEAR (seen[k], 0.9 - 0.8 * (128.0 * static_cast<double> (k + 1) / rampLength), 1.0e-5) << k;

    // Four chunks make 512 samples, past the 511-sample ramp, so the target is exact from the
    // fourth chunk on.
    EXPECT_FLOAT_EQ (seen[3], 0.1f);
    EXPECT_FLOAT_EQ (seen[4], 0.1f);
    EXPECT_FLOAT_EQ (node.mParameterHandler->getNormalisedValue (ZRTPellixNode::DryWet), 0.1f);
}

// Once every parameter has settled the node stops reading them; each kind of change made after
// that still reaches its values, and the values stay put while nothing changes.
TEST (ZRTPellixNode, ChangesAfterTheParametersSettledStillReachTheValues)
{
    struct Case
    {
        // Printed with failures.
        const char* label;
        // Node slot whose mapped value is checked; ZRTPellixNode slot and ZRTParameters index are
        // used with the same name.
        int slot;
        // The change applied once every ramp has settled.
        std::function<void (NodeFixture&)> change;
    };

    const Case cases[] = {
        { "host value", ZRTPellixNode::Width, [] (NodeFixture& f) { f.parameter (ZRTParameters::Width).setValue (0.2f); } },
        { "value set twice", ZRTPellixNode::TimeNorm, [] (NodeFixture& f)
          {
              f.parameter (ZRTParameters::TimeNorm).setValue (0.9f);
              f.parameter (ZRTParameters::TimeNorm).setValue (0.7f);
          } },
        { "mapping switch", ZRTPellixNode::ModRate, [] (NodeFixture& f)
          {
              f.parameter (ZRTParameters::ModRate).setConvertOnMappingSwitch (true);
              // The mapping switch may convert the value, so the expectation below is computed
              // after the change.
              f.parameter (ZRTParameters::ModRate).setCurrentMappingSkipModel (1);
          } },
        { "ramp reset mid-ramp", ZRTPellixNode::DryWet, [] (NodeFixture& f)
          {
              f.parameter (ZRTParameters::DryWet).setValue (0.6f);
              // A ramp reset requested while the new value is still ramping.
              f.parameter (ZRTParameters::DryWet).requestSmoothingReset();
          } },
    };

    for (const auto& c : cases)
    {
        NodeFixture fixture;
        auto& node = fixture.node();
        fixture.graph.graph->prepareToPlay (44100.0, 512);
        // 1024 samples exceed the 511-sample ramp, so every parameter has settled.
        processBlocks (node, 8, 128); // every ramp finished

        c.change (fixture);
        auto& parameter = fixture.parameter (c.slot);
        // The target is derived from the parameter's state after the change, through its own
        // mapping.
        const auto expected = parameter.convertNormalisedToMapped (parameter.getValue());

        processBlocks (node, 8, 128); // longer than any ramp
        EXPECT_FLOAT_EQ (node.getParameterValue (c.slot), expected) << c.label;
        // The handler's recorded normalised value must match the parameter's.
        EXPECT_FLOAT_EQ (node.mParameterHandler->getNormalisedValue (c.slot), parameter.getValue()) << c.label;

        // Two more quiet blocks must leave the value unchanged.
        processBlocks (node, 2, 128);
        EXPECT_FLOAT_EQ (node.getParameterValue (c.slot), expected) << c.label << ", settled again";
    }
}

// A mapping switch changes the parameter under the node's processing lock, and the host hears
// of it once the lock is released: a slow host then costs the real-time blocks on the audio
// thread nothing, where under the lock each would give up on it and be silent. The host here
// stays busy until the audio thread has run a number of blocks meanwhile, however late the
// machine schedules it. The parameter's own listeners still hear of the mapping before the value.
TEST (ZRTPellixNode, AMappingSwitchTellsTheHostAfterReleasingTheProcessingLock)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    auto& rate = fixture.parameter (ZRTParameters::ModRate);
    fixture.graph.graph->prepareToPlay (44100.0, 512);
    processBlocks (node, 8, 128);

    // Blocks the audio thread must complete while the host callback is busy.
    static constexpr int blocksWanted = 11;
    std::atomic<int> blocksWhileHostBusy { 0 }, silentBlocks { 0 };

    // Stands in for a host whose callback blocks until the audio thread has run blocksWanted
    // blocks during it, bounded at 30 seconds.
    struct SlowHost final : juce::AudioProcessorParameter::Listener
    {
        explicit SlowHost (const std::atomic<int>& blocksMeanwhile) : blocks (blocksMeanwhile) {}

        const std::atomic<int>& blocks;
        std::atomic<bool> busy { false };
        int calls = 0;

        void parameterValueChanged (int, float) override
        {
            ++calls;
            busy = true;
            // Blocked audio would never get there: the bound only ends a faulty run.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (30);
            while (blocks.load() < blocksWanted && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            busy = false;
        }

        void parameterGestureChanged (int, bool) override {}
    };

    // Records the order in which the parameter's own notifications arrive.
    struct OrderListener final : ZRTParameter::Listener
    {
        std::vector<std::string> heard;
        void parameterChanged (const juce::String&) override { heard.push_back ("value"); }
        void parameterMappingChanged (const juce::String&) override { heard.push_back ("mapping"); }
        void modulatorConnectionChanged (const juce::String&, int) override {}
        void lockStateChanged (const juce::String&) override {}
    };

    SlowHost host { blocksWhileHostBusy };
    OrderListener listener;
    rate.addListener (&host);
    rate.addListener (&listener);

    std::atomic<bool> stop { false };
    const auto input = makeSine (2, 128, 440.0, 44100.0, 0.5f);

    std::thread audio ([&]
                       {
                           juce::AudioBuffer<float> buffer (2, 128);
                           juce::MidiBuffer midi;

                           while (! stop)
                           {
                               // Read before the block, so a block counts only if the host was
                               // already busy when it started.
                               const bool hostBusy = host.busy;
                               buffer.makeCopyOf (input, true);
                               node.processBlock (buffer, midi);

                               if (hostBusy)
                                   ++blocksWhileHostBusy;
                               // A silent block means processing gave up on the block while the
                               // switch held the lock.
                               if (buffer.getMagnitude (0, 128) == 0.0f)
                                   ++silentBlocks;

                               // Spaces out the blocks so the writer thread gets time to run.
                               std::this_thread::sleep_for (std::chrono::microseconds (200));
                           }
                       });

    // The test relies on the host callback running within this call: stop is set straight
    // afterwards, so blocks counted as busy can only have run while it waited.
    node.mNodeState.setProperty ("ModRateCurrentMapping", 1, nullptr);
    stop = true;
    audio.join();
    rate.removeListener (&listener);
    rate.removeListener (&host);

    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
    // The host is told exactly once, after the mapping change.
    EXPECT_EQ (host.calls, 1);
    EXPECT_GE (blocksWhileHostBusy.load(), blocksWanted) << "blocks ran while the host was busy";
    EXPECT_EQ (silentBlocks.load(), 0) << "no block waited for the switch";
    EXPECT_EQ (listener.heard, (std::vector<std::string> { "mapping", "value" }));
}

TEST (ZRTPellixNode, StateUpdateAppliesTheStoredRateMapping)
{
    NodeFixture fixture;
    auto& node = fixture.node();
    auto& rate = fixture.parameter (ZRTParameters::ModRate);

    // A preset load writes the tree without the handler seeing a change to the same value...
    node.mNodeState.removeListener (node.mParameterHandler.get());
    node.mNodeState.setProperty ("ModRateCurrentMapping", 1, nullptr);
    node.mNodeState.addListener (node.mParameterHandler.get());
    // The parameter still has its old mapping.
    EXPECT_EQ (rate.getActiveMappingIndex(), 0);

    // ...and the node applies it afterwards.
    node.stateInformationUpdated (true);
    EXPECT_EQ (rate.getActiveMappingIndex(), 1);
}

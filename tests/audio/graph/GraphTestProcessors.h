#pragma once

#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "support/CoreServicesHarness.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>
#include "support/InertAudioProcessor.h"

namespace pellix::test
{
/** A small processor for graph tests: scales its input (and adds an offset), delays it by exactly its reported
    latency, passes MIDI through (when it takes MIDI), and counts what happens to it. Records
    chunk sizes and MIDI event times without allocating. */
class GraphTestProcessor : public pellix::test::InertAudioProcessor
{
public:
    struct Options
    {
        int inputs = 2;
        int outputs = 2;
        int latency = 0;
        float gain = 1.0f;
        bool midi = false;
        bool bypassParameter = false;
        float offset = 0.0f; // added to every sample of every channel it is given
    };

    explicit GraphTestProcessor (Options options);

    const juce::String getName() const override { return "GraphTestProcessor"; }
    void prepareToPlay (double, int) override;
    void releaseResources() override { ++releaseCount; }
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override { ++bypassedCount; }
    using juce::AudioProcessor::processBlock;
    bool acceptsMidi() const override { return mOptions.midi; }
    bool producesMidi() const override { return mOptions.midi; }
    juce::AudioProcessorParameter* getBypassParameter() const override { return mBypass; }

    /** Chunk sizes seen so far (at most 64 are kept). */
    std::vector<int> getChunkSizes() const;
    /** (chunk index, event time) of every MIDI event seen (at most 64 are kept). */
    std::vector<std::pair<int, int>> getMidiTimes() const;

    std::atomic<int> prepareCount { 0 };
    std::atomic<int> releaseCount { 0 };
    std::atomic<int> processCount { 0 };
    std::atomic<int> bypassedCount { 0 };

private:
    static BusesProperties makeBuses (const Options& options);

    Options mOptions;
    juce::AudioParameterBool* mBypass = nullptr;
    juce::AudioBuffer<float> mDelayLine;
    int mDelayPosition = 0;
    std::array<int, 64> mChunkSizes {};
    std::array<std::pair<int, int>, 64> mMidiTimes {};
    std::atomic<int> mNumChunks { 0 };
    std::atomic<int> mNumMidi { 0 };
};

/** The instance's default graph as the processor builds it: nodes 1 audio input, 2 MIDI input,
    3 the effect node, 4 audio output, 5 MIDI output, and the two stereo connections. Owns a
    core-services harness that serves the graph manager. */
struct DefaultGraph
{
    DefaultGraph();
    ~DefaultGraph();

    CoreServicesHarness harness;
    std::unique_ptr<ZRTAudioGraphManager> graph;
    ZRTPellixNode* effectNode = nullptr;
};

/** Adds the four input/output nodes around whatever the caller adds as nodes 2.. (by ID). */
std::unique_ptr<juce::AudioProcessor> makeIO (QuorvelAudio::AudioProcessorGraph::AudioGraphIOProcessor::IODeviceType type);

QuorvelAudio::AudioProcessorGraph::Connection connection (int sourceNode, int sourceChannel, int destinationNode, int destinationChannel);
} // namespace pellix::test

#pragma once

#include "audio/graph/ZRTNodeLock.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace QuorvelAudio
{
template <typename FloatType>
class GraphRenderSequence;

template <typename SequenceType>
class RenderSequenceBuilder;

/** The plug-in's internal processing graph: a set of nodes, each wrapping one processor, and the
    connections between their channels, compiled into a render sequence that runs once per block.

    Node IDs are chosen by the caller and found by position: the node with ID n must be the n-th
    node added.

    Threads and locks, always taken in this order:
    - the structure lock guards nodes, connections and node links, and is held by every build.
      Structural changes and builds run on the message thread, or on the host thread that prepares
      the graph or restores state; the audio thread never takes it.
    - the callback lock (`getCallbackLock`) is held, briefly, while a new render sequence is
      swapped in, the node list changes or the graph is prepared, reset or released; the render
      lock is taken inside it at every such place. A block takes only the render lock (a try, in
      realtime): the audio thread never touches the priority-inheriting mutex. Code that only
      reads the node list or settings takes the callback lock alone: that excludes every writer,
      and it never costs a running block its turn (a block that misses the render lock is silent).
    - each node's own lock is held around its processor's prepare, release and processing. The
      audio thread only tries it: a node that is being prepared or released elsewhere outputs
      silence for that block instead of making the audio thread wait. */
class AudioProcessorGraph : public juce::AudioProcessor,
                            public juce::AsyncUpdater
{
public:
    /** The caller-given node identifier: the 1-based position of the node in the node list. */
    struct NodeID
    {
        NodeID() = default;
        explicit constexpr NodeID (juce::uint32 v) noexcept : value (v) {}

        juce::uint32 value = 0;

        bool operator== (const NodeID& other) const noexcept { return value == other.value; }
        bool operator!= (const NodeID& other) const noexcept { return value != other.value; }
        bool operator< (const NodeID& other) const noexcept { return value < other.value; }
    };

    /** Channel index of a node's MIDI stream. */
    static constexpr int midiChannelIndex = 4096;

    /** One end of a connection. */
    struct NodeAndChannel
    {
        NodeID node;
        int channel = 0;

        bool isMIDI() const noexcept { return channel == midiChannelIndex; }
        bool operator== (const NodeAndChannel& other) const noexcept { return node == other.node && channel == other.channel; }
        bool operator!= (const NodeAndChannel& other) const noexcept { return ! operator== (other); }
    };

    /** A directed link from an output channel of one node to an input channel of another. */
    struct Connection
    {
        NodeAndChannel source;
        NodeAndChannel destination;

        bool operator== (const Connection& other) const noexcept { return source == other.source && destination == other.destination; }
        bool operator!= (const Connection& other) const noexcept { return ! operator== (other); }
        /** Orders by source node, destination node, source channel, destination channel. */
        bool operator< (const Connection& other) const noexcept;
    };

    class Node;

    /** One connection as seen from one node. */
    struct NodeLink
    {
        Node* otherNode = nullptr;
        int otherChannel = 0;
        int thisChannel = 0;

        bool operator== (const NodeLink& other) const noexcept
        {
            return otherNode == other.otherNode && otherChannel == other.otherChannel && thisChannel == other.thisChannel;
        }
    };

    /** A node of the graph: owns its processor and records its links. */
    class Node : public juce::ReferenceCountedObject
    {
    public:
        using Ptr = juce::ReferenceCountedObjectPtr<Node>;

        NodeID getID() const noexcept { return mId; }
        juce::AudioProcessor* getProcessor() const noexcept { return mProcessor.get(); }

        /** Whether the processor is prepared. Written only under the node's lock. */
        bool isPrepared() const noexcept { return mPrepared.load(); }

        /** Effective bypass: the processor's bypass parameter when it has one (any value other
            than 0, NaN included, bypasses), otherwise the node's own flag. Any thread. */
        bool isBypassed() const;

        /** The node's own bypass flag (used when the processor has no bypass parameter). */
        bool getBypassedFlag() const noexcept { return mBypassed.load(); }
        void setBypassedFlag (bool shouldBeBypassed) noexcept { mBypassed.store (shouldBeBypassed); }

        /** Links of this node; read them only under the graph's structure lock. */
        const juce::Array<NodeLink>& getInputs() const noexcept { return mInputs; }
        const juce::Array<NodeLink>& getOutputs() const noexcept { return mOutputs; }

        /** The node's recursive lock, held around its processor's prepare, release and processing. */
        ZRTNodeLock& getLock() const noexcept { return mLock; }

        /** Attaches an input/output processor to its graph and sets its channel counts. */
        void setParentGraph (AudioProcessorGraph* graph) const;

    private:
        friend class AudioProcessorGraph;
        template <typename>
        friend class RenderSequenceBuilder;

        Node (NodeID id, std::unique_ptr<juce::AudioProcessor> processor);

        void prepare (double sampleRate, int maximumBlockSize, AudioProcessorGraph* graph);
        void release();

        const NodeID mId;
        std::unique_ptr<juce::AudioProcessor> mProcessor;
        std::atomic<bool> mPrepared { false };
        std::atomic<bool> mBypassed { false };
        juce::Array<NodeLink> mInputs;
        juce::Array<NodeLink> mOutputs;
        mutable ZRTNodeLock mLock;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Node)
    };

    /** The processor of an audio or MIDI input or output node. */
    class AudioGraphIOProcessor final : public juce::AudioPluginInstance
    {
    public:
        enum IODeviceType
        {
            audioInputNode = 0,
            audioOutputNode = 1,
            midiInputNode = 2,
            midiOutputNode = 3
        };

        explicit AudioGraphIOProcessor (IODeviceType type);

        IODeviceType getType() const noexcept { return mKind; }
        AudioProcessorGraph* getParentGraph() const noexcept { return mGraph; }
        void setParentGraph (AudioProcessorGraph* graph);

        const juce::String getName() const override;
        void fillInPluginDescription (juce::PluginDescription&) const override;
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        /** Audio thread; only ever called by the graph's running render sequence. */
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
        using juce::AudioPluginInstance::processBlock;
        bool supportsDoublePrecisionProcessing() const override { return false; }
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return mKind == midiOutputNode; }
        bool producesMidi() const override { return mKind == midiInputNode; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 0; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

    private:
        const IODeviceType mKind;
        AudioProcessorGraph* mGraph = nullptr;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioGraphIOProcessor)
    };

    AudioProcessorGraph();
    ~AudioProcessorGraph() override;

    //==============================================================================
    // Structure (message thread, or the thread restoring state)

    /** Adds a processor as a node under the given ID. Returns null when the processor is null,
        the graph itself or already in the graph (then it is left to its owner), or when the ID
        is taken (then the processor is destroyed). */
    Node::Ptr addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID id);

    /** Removes every connection and every node, then requests a rebuild. */
    void clear();

    /** The connections sorted ascending, without duplicates. */
    std::vector<Connection> getConnections() const;

    /** The node at position id - 1, or null. Any thread. */
    Node* nodeForID (NodeID id) const;

    /** The number of nodes. Any thread. */
    int getNumNodes() const;

    /** Adds a connection when the graph's rules allow it; returns whether it was accepted. */
    bool insertConnection (const Connection& connection);

    /** Removes a connection when it exists; returns whether it was removed. */
    bool eraseConnection (const Connection& connection);

    /** The structure lock; hold it to make several structural changes atomic for builders. */
    juce::CriticalSection& getStructureLock() const noexcept { return mStructureLock; }

    //==============================================================================
    // Rebuilds

    /** Rebuilds now on the message thread, or asynchronously elsewhere, when the gate is open and
        the graph is prepared. */
    void requestRebuild();

    /** Builds when the rebuild gate is open. */
    void handleAsyncUpdate() override;

    /** Prepares unbypassed nodes, compiles and installs a new render sequence, releases bypassed
        nodes. Never call it on the audio thread: it allocates. */
    void buildRenderingSequence();

    /** Called after every build, on the thread that built. */
    virtual void renderingSequenceRebuilt() {}

    /** The rebuild gate: rebuilds run only while it is 0. */
    int getRebuildGate() const noexcept { return mRebuildGate.load(); }

    /** Whether a render sequence for the present settings is installed. Any thread. */
    bool isPrepared() const noexcept { return mPrepared.load(); }

    /** Whether the host's last preparation is still in force (not released since). */
    bool hasValidPreparedSettings() const;

    /** Set at the end of every build; the processor re-reports its latency and clears it. */
    bool isLatencyReportPending() const noexcept { return mLatencyReportPending.load(); }
    void clearLatencyReportPending() noexcept { mLatencyReportPending.store (false); }

    /** Set when a node reports a latency change; cleared by every build. */
    bool hasNodeLatencyChanged() const noexcept { return mNodeLatencyChanged.load(); }
    void setNodeLatencyChanged() noexcept { mNodeLatencyChanged.store (true); }
    void clearNodeLatencyChanged() noexcept { mNodeLatencyChanged.store (false); }

    /** One line per operation of the installed render sequence, for diagnostics and tests;
        empty when none is installed. Not for the audio thread. */
    juce::StringArray describeRenderSequence() const;

    /** Whether the installed sequence is the plain graph's, which runs as a direct chain. */
    bool isRenderSequenceSimpleChain() const;

    /** The sizes of the installed sequence's audio and MIDI buffer tables ({0, 0} without one). */
    std::pair<int, int> getRenderSequenceBufferCounts() const;

    /** Prepares one node at the graph's sample rate and block size (under the node's lock). */
    void prepareNodeAtGraphSettings (Node& node);

    /** Releases one node (under the node's lock). */
    static void releaseNodeResources (Node& node);

    //==============================================================================
    // juce::AudioProcessor
    const juce::String getName() const override { return "Audio Graph"; }
    /** Host thread, never the audio thread: may release nodes and builds on this thread. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread. Realtime: never waits for a build; an unprepared graph, or one whose
        sequence is being swapped, prepared, reset or released elsewhere, outputs silence.
        Non-realtime: builds on this thread first when unprepared, then processes. */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    bool supportsDoublePrecisionProcessing() const override { return false; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    void reset() override;
    void setNonRealtime (bool isProcessingNonRealtime) noexcept override;
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 0; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

protected:
    /** Moves the rebuild gate by delta and returns its new value. */
    int moveRebuildGate (int delta) noexcept { return mRebuildGate.fetch_add (delta) + delta; }

private:
    friend class AudioGraphIOProcessor;
    template <typename>
    friend class RenderSequenceBuilder;

    struct PreparedSettings
    {
        juce::AudioProcessor::ProcessingPrecision precision = juce::AudioProcessor::singlePrecision;
        double sampleRate = 0.0;
        int blockSize = 0;
        bool valid = false;

        bool matches (const PreparedSettings& other) const noexcept
        {
            return valid && other.valid && precision == other.precision
                   && sampleRate == other.sampleRate && blockSize == other.blockSize;
        }
    };

    /** The sequence that is running; only valid under the render lock. */
    GraphRenderSequence<float>* getRunningSequence() const noexcept { return mSequence.get(); }

    bool isConnectedUnlocked (const Connection& connection) const;
    void releaseAllNodes();

    /** The callback lock and then the render lock: what every thread but the audio thread holds
        where it changes what a running block uses. */
    struct ScopedRenderExclusion
    {
        explicit ScopedRenderExclusion (const AudioProcessorGraph& graph)
            : mCallback (graph.getCallbackLock()), mRender (graph.mRenderLock)
        {
        }

        const juce::ScopedLock mCallback;
        const ZRTNodeLock::ScopedLockType mRender;
    };

    mutable juce::CriticalSection mStructureLock;
    /** Held by a running block (tried, in realtime) and, inside the callback lock, by everyone
        who swaps, sizes or resets what the block uses. */
    mutable ZRTNodeLock mRenderLock;
    juce::Array<Connection> mConnections;
    juce::ReferenceCountedArray<Node> mNodes;
    std::unique_ptr<GraphRenderSequence<float>> mSequence;
    PreparedSettings mPreparedSettings;
    std::atomic<bool> mPrepared { false };
    std::atomic<int> mRebuildGate { 0 };
    std::atomic<bool> mNodeLatencyChanged { false };
    std::atomic<bool> mLatencyReportPending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioProcessorGraph)
};
} // namespace QuorvelAudio

/*
 * Implements the graph. addNode, insertConnection, eraseConnection and clear take the structure
 * lock, update the nodes, the links and the connection list, and request a rebuild. A build
 * prepares unbypassed nodes and compiles a new GraphRenderSequence. It swaps that sequence in
 * under the callback and render locks, releases bypassed nodes, and frees the old sequence outside
 * the locks. processBlock runs the installed sequence only while it holds the render lock and the
 * graph is prepared; otherwise it outputs silence. Each node is prepared and released under its
 * own lock.
 */
#include "audio/graph/AudioProcessorGraph.h"

#include "audio/graph/GraphRenderSequence.h"
#include "audio/graph/RenderSequenceBuilder.h"

#include <algorithm>
#include <cmath>

namespace QuorvelAudio
{
namespace
{
bool isCallerOnMessageThread()
{
    return juce::MessageManager::existsAndIsCurrentThread();
}
} // namespace

//==============================================================================
bool AudioProcessorGraph::Connection::operator< (const Connection& other) const noexcept
{
    // Example: {1,0}->{2,0} sorts before {1,1}->{3,0}, because destination node 2 < 3 is compared
    // before the source channel.
    if (source.node != other.source.node)
        return source.node < other.source.node;

    if (destination.node != other.destination.node)
        return destination.node < other.destination.node;

    if (source.channel != other.source.channel)
        return source.channel < other.source.channel;

    return destination.channel < other.destination.channel;
}

//==============================================================================
AudioProcessorGraph::Node::Node (NodeID id, std::unique_ptr<juce::AudioProcessor> processor)
    : mId (id), mProcessor (std::move (processor))
{
    jassert (mProcessor != nullptr);
}

bool AudioProcessorGraph::Node::isBypassed() const
{
    if (auto* bypassParameter = mProcessor->getBypassParameter())
    {
        const auto value = bypassParameter->getValue();
        // Only an exact 0 means active; NaN counts as bypassed.
        return std::isnan (value) || value != 0.0f;
    }

    return mBypassed.load();
}

void AudioProcessorGraph::Node::setParentGraph (AudioProcessorGraph* graph) const
{
    const ZRTNodeLock::ScopedLockType sl (mLock);

    if (auto* ioProcessor = dynamic_cast<AudioGraphIOProcessor*> (mProcessor.get()))
        ioProcessor->setParentGraph (graph);
}

void AudioProcessorGraph::Node::prepare (double sampleRate, int maximumBlockSize, AudioProcessorGraph* graph)
{
    const ZRTNodeLock::ScopedLockType sl (mLock);

    if (mPrepared.load())
        return;

    // The parent is attached first so an input/output processor has its channel counts before
    // prepareToPlay. Precision is forced to single because the graph processes float only. The
    // flag is set only after prepareToPlay returns.
    setParentGraph (graph);
    mProcessor->setProcessingPrecision (juce::AudioProcessor::singlePrecision);
    mProcessor->setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);
    mProcessor->prepareToPlay (sampleRate, maximumBlockSize);
    mPrepared.store (true);
}

void AudioProcessorGraph::Node::release()
{
    const ZRTNodeLock::ScopedLockType sl (mLock);

    // Releasing an unprepared node does nothing, so releaseAllNodes can call this for every node
    // whatever its state.
    if (! mPrepared.load())
        return;

    mPrepared.store (false);
    mProcessor->releaseResources();
}

//==============================================================================
AudioProcessorGraph::AudioProcessorGraph() = default;

AudioProcessorGraph::~AudioProcessorGraph()
{
    // clear() below may build again (requestRebuild runs synchronously on the message thread while
    // prepared), so the installed sequence is destroyed outside the locks first, and any sequence
    // built meanwhile is taken out last and destroyed at scope end.
    cancelPendingUpdate();

    std::unique_ptr<GraphRenderSequence<float>> oldSequence;

    {
        const ScopedRenderExclusion sl (*this);
        oldSequence = std::move (mSequence);
    }

    oldSequence.reset();
    clear();

    std::unique_ptr<GraphRenderSequence<float>> builtMeanwhile;

    {
        const ScopedRenderExclusion sl (*this);
        builtMeanwhile = std::move (mSequence);
    }
}

//==============================================================================
AudioProcessorGraph::Node::Ptr AudioProcessorGraph::addNode (std::unique_ptr<juce::AudioProcessor> processor, NodeID id)
{
    // The graph itself is released rather than deleted; a null or self processor adds nothing.
    if (processor == nullptr || processor.get() == this)
    {
        if (processor.get() == this)
            processor.release(); // never delete ourselves

        return nullptr;
    }

    const juce::ScopedLock structure (mStructureLock);

    for (auto* node : mNodes)
    {
        if (node->getProcessor() == processor.get())
        {
            processor.release(); // owned by that node already: deleting it here would be fatal
            return nullptr;
        }

        // A taken ID returns null, and the unique_ptr destroys the processor on return.
        if (node->getID() == id)
            return nullptr;
    }

    processor->setPlayHead (getPlayHead());
    Node::Ptr node (new Node (id, std::move (processor)));

    {
        // The node list changes under both locks because a running block and nodeForID read it.
        const ScopedRenderExclusion sl (*this);
        mNodes.add (node.get());
    }

    node->setParentGraph (this);
    requestRebuild();
    return node;
}

void AudioProcessorGraph::clear()
{
    const juce::ScopedLock structure (mStructureLock);

    if (mNodes.isEmpty())
        return;

    {
        const ScopedRenderExclusion sl (*this);
        mConnections.clear();

        // Each removal drops the array's reference, destroying a node whose Ptr no caller still
        // holds.
        while (! mNodes.isEmpty())
            mNodes.removeLast();

        mNodes.clear();
    }

    requestRebuild();
}

std::vector<AudioProcessorGraph::Connection> AudioProcessorGraph::getConnections() const
{
    const juce::ScopedLock structure (mStructureLock);
    // Sorted by Connection::operator< and deduplicated, so callers get a stable, unique list.
    std::vector<Connection> result (mConnections.begin(), mConnections.end());
    std::sort (result.begin(), result.end());
    result.erase (std::unique (result.begin(), result.end()), result.end());
    return result;
}

AudioProcessorGraph::Node* AudioProcessorGraph::nodeForID (NodeID id) const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
    // IDs are 1-based positions: ID 3 reads index 2. ID 0 wraps to the largest uint32, fails the
    // bounds check and yields null, as does any ID past the end.
    const auto index = id.value - 1u;

    if (index < static_cast<juce::uint32> (mNodes.size()))
        return mNodes.getUnchecked (static_cast<int> (index)).get();

    return nullptr;
}

int AudioProcessorGraph::getNumNodes() const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
    return mNodes.size();
}

bool AudioProcessorGraph::isConnectedUnlocked (const Connection& connection) const
{
    return mConnections.contains (connection);
}

bool AudioProcessorGraph::insertConnection (const Connection& c)
{
    const juce::ScopedLock structure (mStructureLock);

    auto* source = nodeForID (c.source.node);
    auto* dest = nodeForID (c.destination.node);

    if (source == nullptr || dest == nullptr)
        return false;

    // Checked in order: both nodes exist, both ends are MIDI or both audio, no self-link and no
    // negative channel. MIDI needs a producer and an acceptor; audio needs channels within the
    // source's outputs and the destination's inputs.
    if (c.source.isMIDI() != c.destination.isMIDI())
        return false;

    if (source == dest || c.source.channel < 0 || c.destination.channel < 0)
        return false;

    if (c.source.isMIDI())
    {
        if (! source->getProcessor()->producesMidi() || ! dest->getProcessor()->acceptsMidi())
            return false;
    }
    else
    {
        if (c.source.channel >= source->getProcessor()->getTotalNumOutputChannels()
            || c.destination.channel >= dest->getProcessor()->getTotalNumInputChannels())
            return false;
    }

    // Each connection is recorded three times: as an output link on the source, as a mirrored
    // input link on the destination, and in mConnections. An existing output link rejects the
    // duplicate.
    const NodeLink outputLink { dest, c.destination.channel, c.source.channel };

    if (source->mOutputs.contains (outputLink))
        return false;

    source->mOutputs.add (outputLink);
    dest->mInputs.add ({ source, c.source.channel, c.destination.channel });
    mConnections.add (c);
    requestRebuild();
    return true;
}

bool AudioProcessorGraph::eraseConnection (const Connection& c)
{
    const juce::ScopedLock structure (mStructureLock);

    auto* source = nodeForID (c.source.node);
    auto* dest = nodeForID (c.destination.node);

    if (source == nullptr || dest == nullptr)
        return false;

    const NodeLink outputLink { dest, c.destination.channel, c.source.channel };

    if (! source->mOutputs.contains (outputLink))
        return false;

    // All three records are removed together so they stay in step.
    source->mOutputs.removeAllInstancesOf (outputLink);
    dest->mInputs.removeAllInstancesOf ({ source, c.source.channel, c.destination.channel });
    mConnections.removeFirstMatchingValue (c);
    requestRebuild();
    return true;
}

//==============================================================================
void AudioProcessorGraph::requestRebuild()
{
    // Nothing is built while the gate is nonzero or the graph is unprepared; the first build comes
    // through handleAsyncUpdate from prepareToPlay or processBlock.
    if (mRebuildGate.load() != 0 || ! mPrepared.load())
        return;

    if (isCallerOnMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void AudioProcessorGraph::handleAsyncUpdate()
{
    // The gate is checked again because it may have closed after the request was posted. Unlike
    // requestRebuild, this does not require the graph to be prepared.
    if (mRebuildGate.load() == 0)
        buildRenderingSequence();
}

void AudioProcessorGraph::buildRenderingSequence()
{
    const juce::ScopedLock structure (mStructureLock);

    double rate = 0.0;
    int maximumBlockSize = 0;

    {
        // Read under the callback lock because prepareToPlay writes them under it.
        const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
        rate = getSampleRate();
        maximumBlockSize = getBlockSize();
    }

    // Without a play configuration there is no block size to build for.
    if (rate <= 0.0 || maximumBlockSize <= 0)
        return;

    // Nodes are prepared before the new sequence that may run them exists.
    for (auto* node : mNodes)
        if (! node->isPrepared() && ! node->isBypassed())
            node->prepare (rate, maximumBlockSize, this);

    auto newSequence = std::make_unique<GraphRenderSequence<float>>();

    {
        RenderSequenceBuilder<GraphRenderSequence<float>> builder (*this, *newSequence);
        setLatencySamples (builder.getTotalLatency());
    }

    newSequence->sizeBuffers (maximumBlockSize);

    {
        const ScopedRenderExclusion sl (*this);
        // After the swap, newSequence holds the old sequence. mPrepared is set inside the same
        // exclusion, so a block sees the new sequence and the flag together.
        std::swap (mSequence, newSequence);
        mPrepared.store (true);
    }

    // Bypassed nodes are released only once the old sequence, which may have run them, is no
    // longer installed.
    for (auto* node : mNodes)
        if (node->isPrepared() && node->isBypassed())
            node->release();

    mLatencyReportPending.store (true);
    renderingSequenceRebuilt();
    mNodeLatencyChanged.store (false);

    newSequence.reset(); // the old sequence, deleted outside the callback lock
}

bool AudioProcessorGraph::hasValidPreparedSettings() const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
    return mPreparedSettings.valid;
}

juce::StringArray AudioProcessorGraph::describeRenderSequence() const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
    return mSequence != nullptr ? mSequence->describe() : juce::StringArray();
}

bool AudioProcessorGraph::isRenderSequenceSimpleChain() const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
    return mSequence != nullptr && mSequence->isSimpleChain();
}

std::pair<int, int> AudioProcessorGraph::getRenderSequenceBufferCounts() const
{
    const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too

    if (mSequence == nullptr)
        return { 0, 0 };

    return { mSequence->audioBufferCount, mSequence->midiBufferCount };
}

void AudioProcessorGraph::prepareNodeAtGraphSettings (Node& node)
{
    double rate = 0.0;
    int maximumBlockSize = 0;

    {
        const juce::ScopedLock sl (getCallbackLock()); // reads only: writers hold it too
        rate = getSampleRate();
        maximumBlockSize = getBlockSize();
    }

    // Without a play configuration (rate or block size not positive), the node stays unprepared.
    if (rate > 0.0 && maximumBlockSize > 0)
        node.prepare (rate, maximumBlockSize, this);
}

void AudioProcessorGraph::releaseNodeResources (Node& node)
{
    node.release();
}

void AudioProcessorGraph::releaseAllNodes()
{
    const juce::ScopedLock structure (mStructureLock);

    for (auto* node : mNodes)
        node->release();
}

//==============================================================================
void AudioProcessorGraph::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    bool settingsChanged = false;
    std::unique_ptr<GraphRenderSequence<float>> oldSequence;

    {
        const ScopedRenderExclusion sl (*this);
        setRateAndBufferSizeDetails (sampleRate, maximumBlockSize);

        // Example: re-preparing at the same precision, rate and block size keeps every node
        // prepared; going from 512 to 256 samples invalidates the settings, clears mPrepared and
        // releases all nodes below.
        const PreparedSettings newSettings { getProcessingPrecision(), sampleRate, maximumBlockSize, true };

        if (! mPreparedSettings.matches (newSettings))
        {
            mPreparedSettings.valid = false;
            mPrepared.store (false);
            settingsChanged = true;
        }

        // The old sequence is always removed, even when the settings are unchanged, and
        // handleAsyncUpdate below builds one sized for the new block size.
        oldSequence = std::move (mSequence);
    }

    if (settingsChanged)
    {
        // Nothing runs the nodes now (no sequence), so they are released outside the callback lock.
        releaseAllNodes();

        const ScopedRenderExclusion sl (*this);
        // The new settings are recorded only after every node has been released.
        mPreparedSettings = { getProcessingPrecision(), sampleRate, maximumBlockSize, true };
    }

    oldSequence.reset();
    handleAsyncUpdate();
}

void AudioProcessorGraph::releaseResources()
{
    // A pending build is cancelled so it cannot prepare nodes again after they are released below.
    cancelPendingUpdate();

    {
        const ScopedRenderExclusion sl (*this);
        mPreparedSettings.valid = false;
        mPrepared.store (false);
    }

    releaseAllNodes();

    const ScopedRenderExclusion sl (*this);

    // The sequence stays installed with shrunken buffers; with mPrepared false, processBlock
    // outputs silence until the next prepare.
    if (mSequence != nullptr)
        mSequence->shrinkBuffers();
}

void AudioProcessorGraph::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    // An unprepared graph builds only where waiting is allowed: on the message thread or in
    // non-realtime mode. A realtime block never waits, and no block waits for a build that
    // cannot happen (gate closed): it outputs silence instead.
    if (! mPrepared.load() && (isCallerOnMessageThread() || isNonRealtime()))
        handleAsyncUpdate();

    // Only the render lock: everyone else who changes what a block reads holds it together with
    // the callback lock, so the priority-inheriting mutex stays off the audio path. Realtime, a
    // block never waits for it: while a build swaps sequences or the graph is being prepared,
    // reset or released elsewhere, that block is silent, as an unprepared graph's is.
    const auto renderLocked = isNonRealtime() ? (mRenderLock.enter(), true) : mRenderLock.tryEnter();

    // Without the lock, or with it but an unprepared graph, the block is silent and its MIDI is
    // cleared.
    if (renderLocked && mPrepared.load())
    {
        if (mSequence != nullptr)
            mSequence->perform (buffer, midi, getPlayHead());
    }
    else
    {
        if (! buffer.hasBeenCleared())
            buffer.clear();

        midi.clear();
    }

    // Exited only when entered, since a failed tryEnter holds nothing.
    if (renderLocked)
        mRenderLock.exit();
}

void AudioProcessorGraph::reset()
{
    // Under both locks, so no block runs a processor while it resets.
    const ScopedRenderExclusion sl (*this);

    for (auto* node : mNodes)
        node->getProcessor()->reset();
}

void AudioProcessorGraph::setNonRealtime (bool isProcessingNonRealtime) noexcept
{
    const ScopedRenderExclusion sl (*this);
    juce::AudioProcessor::setNonRealtime (isProcessingNonRealtime);

    // Each node's processor follows the graph's mode, switched inside the same exclusion.
    for (auto* node : mNodes)
        node->getProcessor()->setNonRealtime (isProcessingNonRealtime);
}
} // namespace QuorvelAudio

/*
 * Implements the graph node base: each block takes the node's processing lock through BlockLock,
 * checks suspension and preparation under it, and hands the work to the derived processChunk in
 * pieces no longer than the prepared block size. An unprepared or bypassed node cannot prepare or
 * release from the audio thread, so it sets a flag in Maintenance, whose async update asks the
 * graph manager on the message thread. A suspension takes the same lock as the blocks. Transport
 * and reset calls only set atomics that later blocks read. Tempo and position come from the play
 * head at most once per block and otherwise fall back to the previous block's.
 */
#include "audio/graph/ZRTProcessorNodeBase.h"

#if defined(__SSE2__)
 #include <immintrin.h>
#endif

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTNodeHandler_VoicedMods.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTSessionInfo.h"
#include "core/ZRTProcessorInterface.h"

#include <cmath>

namespace ZRTNodeBasePropertyIdentifiers
{
const juce::Identifier Bypassed { "Bypassed" };
const juce::Identifier SubPresetName { "SubPresetName" };
} // namespace ZRTNodeBasePropertyIdentifiers

const juce::String ZRTProcessorNodeBase::INPUT_AMP_LEFT { "INPUT_AMP_LEFT" };
const juce::String ZRTProcessorNodeBase::INPUT_AMP_RIGHT { "INPUT_AMP_RIGHT" };
const juce::String ZRTProcessorNodeBase::OUTPUT_AMP_LEFT { "OUTPUT_AMP_LEFT" };
const juce::String ZRTProcessorNodeBase::OUTPUT_AMP_RIGHT { "OUTPUT_AMP_RIGHT" };

//==============================================================================
/** Carries preparation and release requests from the audio thread to the message thread. */
class ZRTProcessorNodeBase::Maintenance final : public juce::AsyncUpdater
{
public:
    explicit Maintenance (ZRTProcessorNodeBase& node) : mNode (node) {}
    ~Maintenance() override { cancelPendingUpdate(); }

    // exchange sets the flag and returns its old value, so only the first request since the last
    // handled update triggers one; repeats from later blocks fold into it.
    void requestPreparation() noexcept
    {
        if (! mPrepareRequested.exchange (true))
            triggerAsyncUpdate();
    }

    void requestRelease() noexcept
    {
        if (! mReleaseRequested.exchange (true))
            triggerAsyncUpdate();
    }

    // Message thread. Both flags are cleared before the graph check, so requests made while no
    // graph is reachable are dropped; an unprepared node asks again on its next block.
    void handleAsyncUpdate() override
    {
        auto* processorInterface = mNode.getProcessorInterface();
        auto* graph = processorInterface != nullptr ? processorInterface->getAudioGraphManagerInterface() : nullptr;

        const auto prepare = mPrepareRequested.exchange (false);
        const auto release = mReleaseRequested.exchange (false);

        if (graph == nullptr)
            return;

        // Each request is rechecked against the present prepared and bypass state, so one outdated
        // by a later bypass change does nothing; e.g. a release asked while bypassed, then
        // unbypassed before this runs, is skipped.
        if (release && mNode.isNodePrepared() && mNode.mIsBypassed.load())
            graph->releaseNode (mNode.mNodeID);

        if (prepare && ! mNode.isNodePrepared() && ! mNode.mIsBypassed.load())
            graph->prepareNode (mNode.mNodeID);
    }

private:
    ZRTProcessorNodeBase& mNode;
    std::atomic<bool> mPrepareRequested { false };
    std::atomic<bool> mReleaseRequested { false };
};

//==============================================================================
ZRTProcessorNodeBase::ZRTProcessorNodeBase (ZRTProcessorInterface* processorInterface,
                                            const BusesProperties& buses,
                                            int nodeID,
                                            int nodeType,
                                            const juce::Identifier& nodeName,
                                            int numParameterSlots)
    : ZRTProcessorNodeDeepBase (buses),
      ZRTProcessorAccess (processorInterface),
      mNodeID (nodeID),
      mNodeType (nodeType),
      mNodeState (nodeName)
{
    // The channel records follow the bus layout at construction; connectionChanged refuses any
    // channel beyond them.
    mInputChannels.resize (static_cast<size_t> (juce::jmax (0, getTotalNumInputChannels())));
    mOutputChannels.resize (static_cast<size_t> (juce::jmax (0, getTotalNumOutputChannels())));
    // Made in the body, after every member including mNodeState is initialised, because the
    // handler starts listening to the node's state tree as it is built.
    mParameterHandler = std::make_unique<ZRTNodeHandler_Parameters> (*this, numParameterSlots);
    mVoicedMods = std::make_unique<ZRTNodeHandler_VoicedMods> (*this);
    mMaintenance = std::make_unique<Maintenance> (*this);
}

ZRTProcessorNodeBase::~ZRTProcessorNodeBase()
{
    // Goes first: its destructor cancels a pending update, so handleAsyncUpdate cannot run on a
    // node being torn down.
    mMaintenance.reset();
    // The handler stops listening to the state tree before the tree goes.
    mParameterHandler.reset();
    mVoicedMods.reset();
}

//==============================================================================
void ZRTProcessorNodeBase::prepareToPlay (double sampleRate, int maximumBlockSize)
{
    // processBlock cuts any longer buffer into chunks of this size.
    mPreparedBlockSize = maximumBlockSize;
    updateParameterRampLengths (sampleRate);

    for (auto& lane : mScopeLanes)
        lane.prepare (static_cast<int> (sampleRate));
}

void ZRTProcessorNodeBase::updateParameterRampLengths (double nodeSampleRate)
{
    // A parameter change ramps over one host block, counted in this node's samples.
    int rampLength = 0;

    if (auto* processorInterface = getProcessorInterface())
    {
        if (auto* hostProcessor = processorInterface->getProcessor())
        {
            const auto hostRate = static_cast<float> (hostProcessor->getSampleRate());
            const auto hostBlock = static_cast<float> (hostProcessor->getBlockSize());

            if (hostRate > 0.0f && hostBlock > 0.0f)
                rampLength = static_cast<int> (std::floor (static_cast<double> (hostBlock / hostRate) * nodeSampleRate));
        }
    }

    // Slots not yet bound hold null and are skipped.
    for (auto* parameter : mParameterHandler->mParameters)
        if (parameter != nullptr)
            parameter->setSmoothingLength (rampLength);
}

void ZRTProcessorNodeBase::releaseResources()
{
    // Only the flag is cleared; the next block then goes silent and asks to be prepared again,
    // unless passesThroughUnprepared says otherwise.
    mIsPrepared.store (false);
}

ZRTProcessorNodeBase::BlockLock::BlockLock (const ZRTProcessorNodeBase& node) noexcept
    : mNode (node), mLock (node.getProcessingLock())
{
    // An offline render may wait, so it takes the lock unconditionally with enter.
    if (node.isNonRealtime())
    {
        mLock.enter();
        mHeld = true;
        return;
    }

    // About 1,000 pauses: far longer than a suspension or a mapping switch holds the lock,
    // far shorter than a block.
    for (int attempt = 0; attempt < 1024 && ! mHeld; ++attempt)
    {
        mHeld = mLock.tryEnter();

#if defined(__SSE2__)
        // Without SSE2 the loop retries with no pause between attempts.
        if (! mHeld)
            _mm_pause();
#endif
    }
}

ZRTProcessorNodeBase::BlockLock::~BlockLock()
{
    // Exits only a lock this object took, since exit decrements the depth of the thread that holds
    // it.
    if (mHeld)
        mLock.exit();
}

bool ZRTProcessorNodeBase::BlockLock::letsBlockRun (juce::AudioBuffer<float>& buffer) const noexcept
{
    // The suspension flag is read only under the lock, which suspendProcessing also takes, so a
    // block sees a suspension either fully before it or not at all.
    if (mHeld && ! mNode.isSuspended())
        return true;

    buffer.clear();
    return false;
}

void ZRTProcessorNodeBase::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const BlockLock lock (*this);

    // A suspension waits for this lock, so a block that got it after the suspension is silent;
    // so is one that could not get it in time.
    if (! lock.letsBlockRun (buffer))
        return;

    // Checked after the lock is held, so preparation and release, which run under the node's lock,
    // are never seen half done.
    if (! mIsPrepared.load())
    {
        if (passesThroughUnprepared())
            return;

        // Preparing allocates, so it happens on the message thread; until then, silence.
        buffer.clear();
        requestPreparationOnMessageThread();
        return;
    }

    const auto total = buffer.getNumSamples();

    // The common case: the whole buffer is one chunk.
    if (total <= mPreparedBlockSize)
    {
        processChunk (buffer, midi);
        return;
    }

    // Longer than prepared (the graph never sends such blocks): what a node sized for one
    // prepared block holds would not take it, so the work is cut to that size.
    for (int start = 0; start < total; start += mPreparedBlockSize)
    {
        // The chunk refers to the caller's samples from offset start, so processChunk writes
        // straight back into buffer; e.g. a prepared size of 512 and 1200 samples give chunks of
        // 512, 512 and 176.
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), start,
                                        juce::jmin (mPreparedBlockSize, total - start));
        processChunk (chunk, midi);
    }
}

void ZRTProcessorNodeBase::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const BlockLock lock (*this);

    if (! lock.letsBlockRun (buffer))
        return;

    // The buffer is left untouched, passing the input through; repeated requests from later blocks
    // fold into one pending release.
    if (mIsPrepared.load())
        requestReleaseOnMessageThread();
}

void ZRTProcessorNodeBase::suspendProcessing (bool shouldBeSuspended)
{
    // enter waits for any running block to leave, so once this returns the new flag governs every
    // later block.
    const QuorvelAudio::ZRTNodeLock::ScopedLockType lock (mProcessingLock);
    juce::AudioProcessor::suspendProcessing (shouldBeSuspended);
}

void ZRTProcessorNodeBase::reset()
{
    // Only flags the request, so this may be called from any thread; the flush happens in the
    // audio thread's next block.
    mResetRequested.store (true);
}

void ZRTProcessorNodeBase::playbackChanged (ZRTPlaybackState state)
{
    // Start and end use separate flags, so both stay set if they arrive before the next block
    // reads them.
    if (state == ZRTPlaybackStarted)
        mPlaybackStarted.store (true);
    else if (state == ZRTPlaybackEnded)
        mPlaybackEnded.store (true);
}

juce::String ZRTProcessorNodeBase::getCustomizableDisplayName()
{
    switch (mNodeID)
    {
        case 1: return "AudioInputNode";
        case 2: return "MidiInputNode";
        case 3: return {};
        case 4: return "AudioOutputNode";
        case 5: return "MidiOutputNode";
        default: return "ERROR";
    }
}

//==============================================================================
bool ZRTProcessorNodeBase::connectionChanged (ZRTInputOutput side, ZRTAddOrRemove operation, int channel, ZRTNodeAndChannel& other)
{
    auto& channels = side == ZRTOutputSide ? mOutputChannels : mInputChannels;

    if (! juce::isPositiveAndBelow (channel, static_cast<int> (channels.size())))
        return false;

    auto& details = channels[static_cast<size_t> (channel)];

    // Removes only the first matching peer because every add is recorded; e.g. a peer added twice
    // and removed once leaves the channel connected.
    if (operation == ZRTRemoveConnection)
    {
        const auto found = std::find (details.peers.begin(), details.peers.end(), other);

        if (found != details.peers.end())
            details.peers.erase (found);
    }
    else
    {
        details.peers.push_back (other);
    }

    details.connected = ! details.peers.empty();
    // Every slot's modulation bit is cleared, not only the slots tied to this channel.
    mParameterHandler->clearModulationBits();
    return true;
}

void ZRTProcessorNodeBase::copyValueTree (juce::ValueTree source, bool ignoreLocks)
{
    if (! ignoreLocks)
    {
        auto* processorInterface = getProcessorInterface();

        if (auto* session = processorInterface != nullptr ? processorInterface->getSessionInfo() : nullptr)
        {
            // A property is carried over only if its lock flag is true and the present state has
            // it; writing the present value into source makes the copy below keep it.
            auto locks = session->getOrCreateLockedPropertiesOfNode (mNodeID);

            for (int i = 0; i < locks.getNumProperties(); ++i)
            {
                const auto name = locks.getPropertyName (i);

                if (static_cast<bool> (locks.getProperty (name)) && mNodeState.hasProperty (name) && source.isValid())
                    source.setProperty (name, mNodeState.getProperty (name), nullptr);
            }
        }
    }

    // The copy replaces the node's properties and children with those of source, now holding any
    // locked values.
    mNodeState.copyPropertiesAndChildrenFrom (source, nullptr);
}

//==============================================================================
void ZRTProcessorNodeBase::requestPreparationOnMessageThread() noexcept
{
    mMaintenance->requestPreparation();
}

void ZRTProcessorNodeBase::requestReleaseOnMessageThread() noexcept
{
    mMaintenance->requestRelease();
}

void ZRTProcessorNodeBase::setMeterValue (const juce::String& key, float value) noexcept
{
    // find rather than operator[], which would insert a missing key and allocate.
    const auto found = mMeterValues.find (key);

    if (found != mMeterValues.end())
        found->second.store (value, std::memory_order_relaxed);
}

float ZRTProcessorNodeBase::getMeterValue (const juce::String& key) const noexcept
{
    const auto found = mMeterValues.find (key);
    return found != mMeterValues.end() ? found->second.load (std::memory_order_relaxed) : 0.0f;
}

void ZRTProcessorNodeBase::advanceBlockCaches() noexcept
{
    // A block that never asked for its tempo leaves mBlockTempo empty, so the next block has no
    // previous value; e.g. 120 read in block 1, none from the host in blocks 2 and 3: block 2
    // returns 120, block 3 returns nothing.
    mPreviousTempo = mBlockTempo;
    mPreviousTimeInSamples = mBlockTimeInSamples;
    mBlockTempo.reset();
    mBlockTimeInSamples.reset();
    mBlockTempoLooked = false;
    mBlockTimeLooked = false;
}

std::optional<float> ZRTProcessorNodeBase::getBlockTempo()
{
    // The looked flag queries the play head at most once per block, even when it reports no tempo.
    if (! mBlockTempo.has_value() && ! mBlockTempoLooked)
    {
        mBlockTempoLooked = true;

        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                if (const auto bpm = position->getBpm())
                    mBlockTempo = static_cast<float> (*bpm);
    }

    return mBlockTempo.has_value() ? mBlockTempo : mPreviousTempo;
}

std::optional<juce::int64> ZRTProcessorNodeBase::getBlockTimeInSamples()
{
    if (! mBlockTimeInSamples.has_value() && ! mBlockTimeLooked)
    {
        mBlockTimeLooked = true;

        if (auto* hostPlayHead = getPlayHead())
            if (const auto position = hostPlayHead->getPosition())
                mBlockTimeInSamples = position->getTimeInSamples().orFallback (0);
    }

    return mBlockTimeInSamples.has_value() ? mBlockTimeInSamples : mPreviousTimeInSamples;
}

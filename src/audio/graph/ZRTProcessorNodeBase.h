#pragma once

#include "audio/graph/ZRTCircularBuffer.h"
#include "audio/graph/ZRTNodeLock.h"
#include "audio/graph/ZRTNodeTypes.h"
#include "audio/graph/ZRTProcessorNodeDeepBase.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class ZRTNodeHandler_Parameters;
class ZRTNodeHandler_VoicedMods;

/** Identifiers of the node state properties every node has. */
namespace ZRTNodeBasePropertyIdentifiers
{
extern const juce::Identifier Bypassed;      // "Bypassed"
extern const juce::Identifier SubPresetName; // "SubPresetName"
} // namespace ZRTNodeBasePropertyIdentifiers

/** The base of every processing node of the internal graph: its ID and state tree, per-channel
    connection records, the parameter handler, meters and display FIFOs for the editor, and the
    transport and reset flags that other threads set and the node consumes at the start of its
    next block.

    Threads
    - The flags are atomics set from the message thread (bypass) or the audio thread (transport,
      reset, resync) and consumed by the node's next block.
    - Preparation and release run under the graph node's lock and never on the audio thread: an
      unprepared node asks for preparation with `requestPreparationOnMessageThread` and outputs
      silence meanwhile.
    - `mMeterValues` keys exist from construction; the audio thread stores, the editor loads.
    - `mScopeLanes` are single-writer (audio thread), single-reader (editor) FIFOs.
    - The processing lock is held by the audio thread around each of the node's blocks and by
      every other thread whose change a block must see whole or not at all: a suspension, a
      mapping switch. A block checks the suspension under it, so once `suspendProcessing (true)`
      returns no block of the node runs until it is resumed. */
class ZRTProcessorNodeBase : public ZRTProcessorNodeDeepBase,
                             public ZRTProcessorAccess
{
public:
    static const juce::String INPUT_AMP_LEFT;
    static const juce::String INPUT_AMP_RIGHT;
    static const juce::String OUTPUT_AMP_LEFT;
    static const juce::String OUTPUT_AMP_RIGHT;

    /** Builds the state tree (type = `nodeName`), the channel records and the handlers. */
    ZRTProcessorNodeBase (ZRTProcessorInterface* processorInterface,
                          const BusesProperties& buses,
                          int nodeID,
                          int nodeType,
                          const juce::Identifier& nodeName,
                          int numParameterSlots);
    ~ZRTProcessorNodeBase() override;

    //==============================================================================
    // juce::AudioProcessor
    /** Sets the parameters' ramp lengths to one host block and resets the scope FIFOs. Never on
        the audio thread; allocates. Derived nodes call it first and mark themselves prepared. */
    void prepareToPlay (double sampleRate, int maximumBlockSize) override;
    void releaseResources() override;
    /** Audio thread: passes the buffer through (silence while suspended); a prepared node asks
        to be released on the message thread. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using ZRTProcessorNodeDeepBase::processBlockBypassed;
    /** Audio thread; never allocates or sleeps. Holds the processing lock as a BlockLock for
        the block (the graph leaves the check to the nodes): silent while suspended or when the
        lock could not be had. An unprepared node is silent and asks to be prepared on the
        message thread, but for one on its way to being bypassed, which passes the block
        through. A prepared node processes the block in chunks of at most the prepared block
        size (processChunk). */
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) final;
    using ZRTProcessorNodeDeepBase::processBlock;
    /** Any thread: the next block flushes and resynchronises. */
    void reset() override;

    //==============================================================================
    // Hooks
    virtual void prepareStateInformation() = 0;
    virtual void stateInformationAboutToChange() {}
    virtual void stateInformationUpdated (bool isFullPreset) = 0;
    /** Audio thread (the processor's block); sets the flag the next block consumes. */
    virtual void playbackChanged (ZRTPlaybackState state);
    virtual void playbackStartSync() = 0;
    virtual void playbackEnded() = 0;
    virtual void flushAndResync (bool timelineJustSkipped) = 0;
    virtual void initMappedParameters() = 0;
    virtual void processMappedParameters (const juce::AudioBuffer<float>& buffer) = 0;
    virtual void initVoicedParameters (int voice) = 0;
    virtual void processVoicedParameters (int voice) = 0;
    virtual void initUserDefinedProperties() = 0;
    /** The node's display name by ID: 1 "AudioInputNode", 2 "MidiInputNode", 3 "",
        4 "AudioOutputNode", 5 "MidiOutputNode", any other "ERROR". */
    virtual juce::String getCustomizableDisplayName();
    virtual void assertUserPropertiesNotUsingDefault() = 0;

    //==============================================================================
    /** Records a link added to or removed from one of this node's channels and clears the
        parameter handler's modulation bits. A channel outside the node's channels is refused
        and changes nothing; returns whether the change was applied. Message thread. */
    bool connectionChanged (ZRTInputOutput side, ZRTAddOrRemove operation, int channel, ZRTNodeAndChannel& other);

    /** Replaces the node state with `source`, except that properties locked in the session tree
        keep their values (and are written into `source`) unless `ignoreLocks`. Message thread;
        the caller suspends the node's processing meanwhile. */
    void copyValueTree (juce::ValueTree source, bool ignoreLocks);

    //==============================================================================
    /** Suspends or resumes the node's blocks. Waits for a block in progress to end, so that
        after suspending, the caller may change what blocks read until it resumes. Hides (does
        not override) juce::AudioProcessor::suspendProcessing, which it calls under the
        processing lock: suspend a node through a node pointer. Never on the audio thread. */
    void suspendProcessing (bool shouldBeSuspended);

    /** The lock a block holds while it runs (see the class comment). The audio thread finds it
        free but for a few instructions of a rare suspension or mapping switch: taking it costs
        one compare-exchange, where the framework's callback lock costs a priority-inheriting
        mutex. Any thread; never allocates. */
    QuorvelAudio::ZRTNodeLock& getProcessingLock() const noexcept { return mProcessingLock; }

    /** The processing lock as a block holds it. A real-time block never sleeps on it: it spins
        a bounded while (tens of microseconds) for a holder that keeps it a few instructions,
        and gives up if the holder was preempted meanwhile (that block is then silent). An
        offline render waits. Audio thread; never allocates. */
    class BlockLock
    {
    public:
        explicit BlockLock (const ZRTProcessorNodeBase& node) noexcept;
        ~BlockLock();

        /** Whether the block may run: the lock is held and the node is not suspended (checked
            under the lock, which a suspension takes too). If not, the buffer is made silent. */
        bool letsBlockRun (juce::AudioBuffer<float>& buffer) const noexcept;

    private:
        const ZRTProcessorNodeBase& mNode;
        QuorvelAudio::ZRTNodeLock& mLock;
        bool mHeld = false;

        JUCE_DECLARE_NON_COPYABLE (BlockLock)
    };

    bool isNodePrepared() const noexcept { return mIsPrepared.load(); }
    int getPreparedBlockSize() const noexcept { return mPreparedBlockSize; }

    /** Sets every bound parameter's ramp to one host block counted in samples at
        `nodeSampleRate`; each ramp then jumps to its parameter's value. Any thread but audio. */
    void updateParameterRampLengths (double nodeSampleRate);

    /** Audio thread safe: asks the graph to prepare (or release) this node on the message
        thread. Never allocates in the steady state and never waits. */
    void requestPreparationOnMessageThread() noexcept;
    void requestReleaseOnMessageThread() noexcept;

    /** Meter values by key; keys other than those inserted at construction are ignored (store)
        or read as 0 (load). Any thread; lock-free. */
    void setMeterValue (const juce::String& key, float value) noexcept;
    float getMeterValue (const juce::String& key) const noexcept;

    /** Audio thread, at the start of each block: the present block's tempo and position become
        the previous block's, and the present ones are looked up again on first use. */
    void advanceBlockCaches() noexcept;
    /** The block's tempo: from the play head on first use, else the previous block's. */
    std::optional<float> getBlockTempo();
    /** The block's song position in samples: from the play head on first use (0 when the host
        reports a position without a time), else the previous block's. */
    std::optional<juce::int64> getBlockTimeInSamples();

    //==============================================================================
    std::vector<ZRTChannelDetails> mInputChannels;
    std::vector<ZRTChannelDetails> mOutputChannels;
    std::unique_ptr<ZRTNodeHandler_Parameters> mParameterHandler;
    std::unique_ptr<ZRTNodeHandler_VoicedMods> mVoicedMods;
    std::map<juce::String, std::atomic<float>> mMeterValues;
    std::vector<ZRTCircularBuffer> mScopeLanes;
    std::vector<float> mLaneValues;
    std::atomic<bool> mIsPrepared { false };
    const int mNodeID;
    const int mNodeType;
    juce::ValueTree mNodeState;
    std::atomic<bool> mPlaybackStarted { true };
    std::atomic<bool> mPlaybackEnded { false };
    std::atomic<bool> mResetRequested { false };
    std::atomic<bool> mIsBypassed { false };
    std::atomic<bool> mUnbypassed { false };
    std::atomic<bool> mResyncRequested { false };
    bool mResyncPending = false; // audio thread
    std::optional<float> mPreviousTempo, mBlockTempo;                           // audio thread
    std::optional<juce::int64> mPreviousTimeInSamples, mBlockTimeInSamples;    // audio thread

protected:
    /** A block or a part of one, at most the prepared block size, of a prepared node under the
        processing lock. Audio thread; never allocates or sleeps. */
    virtual void processChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept = 0;

    /** Whether an unprepared node passes a block through instead of making it silent and
        asking to be prepared: a node released before the graph flags its bypass. */
    virtual bool passesThroughUnprepared() const noexcept { return false; }

private:
    class Maintenance;
    std::unique_ptr<Maintenance> mMaintenance;
    mutable QuorvelAudio::ZRTNodeLock mProcessingLock;
    int mPreparedBlockSize = 0;
    bool mBlockTempoLooked = false;
    bool mBlockTimeLooked = false;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorNodeBase)
};

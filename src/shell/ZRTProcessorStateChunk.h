#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

class ZRTPresetActions;
class ZRTProcessorInterface;
class ZRTSessionInfo;

/** The block the host saves with its session: the framework's binary XML form (magic
    0x21324356 "VC2!", little-endian length L = size - 9, L bytes of single-line UTF-8 XML, a
    zero byte) of a root "Pellix" with "Meta" (UUID, PRODUCT_ID, VERSION), "App_State" (the
    preset sections), "SessionInfo" (the session tree with its locks and the record of loaded sub-preset files) and
    "session_preset_meta" (the current preset's path, name, pack and uid).

    Restoring checks everything before it changes anything: a block that is too short, has the
    wrong magic or length, holds no XML, belongs to another product, has no "App_State" or
    needs a newer version is refused with a log line (and, for a newer version, a notice to the
    user), and the instance keeps its state. */
class ZRTProcessorStateChunk
{
public:
    static constexpr juce::uint32 MAGIC = 0x21324356;
    static const juce::String SessionPresetMetaTag; // "session_preset_meta"

    /** The state as XML, read from the live trees. Message thread (or a thread holding its
        lock): saves on other threads go through ZRTPublishedState. Allocates. */
    static std::unique_ptr<juce::XmlElement> createStateXml (ZRTProcessorInterface& processor);

    /** Replaces `destData` with the whole block. Same threads as createStateXml. */
    static void write (ZRTProcessorInterface& processor, juce::MemoryBlock& destData);

    struct Decoded
    {
        std::unique_ptr<juce::XmlElement> xml;
        /** Why the block was refused (for the log); empty when `xml` is set. */
        juce::String refusal;
    };

    /** Unwraps and parses a block without trusting any of it. Any thread; allocates. */
    static Decoded decode (const void* data, int sizeInBytes);

    /** Decodes, checks and applies a block (see the class comment). Returns whether it was
        applied. Message thread; allocates, waits up to 200 ms for the processor's fade. */
    static bool restore (ZRTProcessorInterface& processor, const void* data, int sizeInBytes);

    /** Checks and applies a decoded state, as one state change for saves on other threads
        (ZRTScopedStateChange). Message thread. */
    static bool apply (ZRTProcessorInterface& processor, const juce::XmlElement& root);

private:
    /** The session, the preset sections and the record of loaded sub-presets of a checked state. */
    static void _applyChecked (ZRTProcessorInterface& processor, const juce::XmlElement& root, const juce::ValueTree& tree,
                               ZRTPresetActions& actions, ZRTSessionInfo& session);
};

/** Carries a state restore that the host asks for on another thread over to the message
    thread, where value trees, the graph and the nodes are changed. The block is copied and its
    restore queued; the calling thread then waits (at most `MAX_WAIT_MS`) until the message
    thread has applied it, so that a host reading parameters right after a restore reads the
    restored ones. A real-time thread (one the host's audio runs on) never waits. Until the
    block has been applied, it is what the instance reports as its state, so a host that saves
    right after restoring loses nothing, even when the wait ran out.

    Shared with the queued call, which does nothing once `cancel` has run. */
class ZRTDeferredStateRestore : public std::enable_shared_from_this<ZRTDeferredStateRestore>
{
public:
    /** Far longer than a restore takes (its fade-out waits at most 200 ms); reached only when
        the message thread is held up, which must not hold the host's thread up for ever. */
    static constexpr int MAX_WAIT_MS = 2000;

    explicit ZRTDeferredStateRestore (ZRTProcessorInterface& processor) noexcept : mProcessor (&processor) {}

    /** Keeps a copy of the block (replacing one that waits) and queues its restore on the
        message thread; then, when `waitUntilApplied`, waits for it (see the class comment).
        Any thread but the message thread; allocates. */
    void post (const void* data, int sizeInBytes, bool waitUntilApplied);

    /** Drops a block that waits: a restore applied directly supersedes it. Any thread. */
    void discardPending();

    /** Copies the block that waits (or is being applied) into `destData`; false when there is
        none. Any thread. */
    bool copyPending (juce::MemoryBlock& destData) const;

    /** After this returns no queued restore touches the processor; waits for one that runs.
        Called by the processor's destructor. */
    void cancel();

    /** Whether the calling thread runs with a real-time scheduling policy. */
    static bool isRealtimeThread() noexcept;

private:
    void _applyPending();

    ZRTProcessorInterface* mProcessor;
    mutable std::mutex mPendingLock;
    std::condition_variable mApplied;
    std::optional<juce::MemoryBlock> mPending;
    juce::uint64 mGeneration = 0;
    /** The newest generation that was applied, dropped or superseded. */
    juce::uint64 mSettledGeneration = 0;
    juce::CriticalSection mApplyLock;
    bool mCancelled = false;
};

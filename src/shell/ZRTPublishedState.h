#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class ZRTProcessorInterface;

/** What a save on a thread other than the message thread reports.

    The session tree, the node trees, the processing settings and the preset record belong to
    the message thread, which changes them at any time; a host may save on a thread of its own
    meanwhile (autosave, undo snapshots). So the message thread publishes the finished state,
    and such a save copies it under a short lock and never reads a live tree:

    - Between callbacks of the message thread the state is whole. After any change of a watched
      tree, the message thread publishes the whole state again on its next pass (coalesced).
    - A change made of several steps (a restore, a preset or sub-preset load) is bracketed with
      beginChange / endChange: the opening keeps the whole block of the state before it, which
      every save reports until the closing publishes the state after it. No save waits for the
      change, nor for its fade.
    - Outside such a change, a save reports the published trees with the parameter values read
      at that moment: the host moves parameters at any time, and a save must keep its latest
      automation, however long the message thread takes to publish a change of the trees (a
      session field, a lock or a node property that is not yet in the published trees leaves
      the parameters as they are). Inside a change, the parameters belong to the kept block, so
      that they always match the session, node properties and preset record they were saved
      with.
    - The one change that gives a parameter another meaning is a node's switch of a
      parameter's mapping: the node converts the parameter right after it, and the converted
      value belongs to the new mapping only. From such a switch until the next publication,
      saves report the published state with its own parameter values. The listener here is
      registered after the nodes' own, so the framework tells it first. A save that read the
      parameters live checks afterwards that no such switch (and no change made of several
      steps) began meanwhile (a count, as a sequence lock does) and otherwise reports the
      published state as it is.

    Saves on the message thread itself (or on a thread holding its lock) outside a change build
    the state directly, as before. */
class ZRTPublishedState : private juce::AsyncUpdater,
                          private juce::ValueTree::Listener
{
public:
    /** Watches the processor's session, settings and node trees and publishes the state once.
        The thread that builds the processor, before anything else can reach it; allocates. */
    explicit ZRTPublishedState (ZRTProcessorInterface& processor);
    /** Stops watching. The processor's trees must still exist; the message thread must not be
        running a callback of this object (the processor holds it still when destroyed on
        another thread). */
    ~ZRTPublishedState() override;

    /** Replaces `destData` with the state block (see the class comment). Any thread but the
        audio thread; locks briefly, allocates, never waits for the message thread. */
    void save (juce::MemoryBlock& destData);

    /** See ZRTProcessorInterface::beginStateChange. Message thread (or a thread holding its
        lock); the outermost opening builds the whole block (allocates). */
    void beginChange();
    /** Closes a change; the outermost closing publishes the state after it (allocates). */
    void endChange();

    /** Publishes the current state now. Message thread (or a thread holding its lock);
        allocates. */
    void publish();

private:
    static bool mayReadLiveState();

    /** The trees changed since the last publication (the thread that changes them);
        `givesParametersAnotherMeaning` when the change is a switch of a parameter's mapping. */
    void _treeChanged (bool givesParametersAnotherMeaning);
    /** Counts a change that may give the parameters another meaning, before it is made. */
    void _countChange() noexcept;
    bool _isMappingSwitch (const juce::ValueTree& tree, const juce::Identifier& property) const;

    void handleAsyncUpdate() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override
    {
        _treeChanged (_isMappingSwitch (tree, property));
    }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { _treeChanged (false); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { _treeChanged (false); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { _treeChanged (false); }
    // A tree that now shares another's data may carry other mappings.
    void valueTreeRedirected (juce::ValueTree&) override { _treeChanged (true); }

    /** A node property that selects one of its parameter's mappings. */
    struct MappingProperty
    {
        const juce::ValueTree* node;
        juce::Identifier property;
    };

    ZRTProcessorInterface& mProcessor;
    /** The live trees listened to (members of their owners, which outlive this object). */
    std::vector<juce::ValueTree*> mWatched;
    std::vector<MappingProperty> mMappingProperties;
    /** Nesting depth of the running change; written by the message thread (or the lock holder). */
    std::atomic<int> mChangeDepth { 0 };
    /** Set by a switch of a parameter's mapping, cleared (under the lock) by the publication. */
    std::atomic<bool> mParametersHeld { false };
    /** Counts the switches of a mapping (and the openings of changes made of several steps),
        each counted before the change, so that a save finds out whether the parameters it read
        live may belong to a change its published trees do not hold yet. */
    std::atomic<std::uint64_t> mChanges { 0 };

    std::mutex mLock;
    /** The whole state as last published (its parameter values are replaced at each save). */
    std::shared_ptr<const juce::XmlElement> mPublished;
    /** While a change runs: the whole block of the state before it. */
    std::shared_ptr<const juce::MemoryBlock> mBeforeChange;

    JUCE_DECLARE_NON_COPYABLE (ZRTPublishedState)
};

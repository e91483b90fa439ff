/*
 * Builds a render sequence from an AudioProcessorGraph in one pass, inside the constructor. Nodes
 * are first ordered so that each comes after all of its ancestors. Then, for each node in that
 * order, the builder picks audio and MIDI work slots, emits clear, copy, delay and add operations
 * and then the node's process operation, and frees any slot that no later node reads. Slots are
 * tracked in two AssignedBuffer arrays, each slot recording which node output it currently holds,
 * and a per-node delay map lets inputs arriving over shorter paths be delayed to match. At the end
 * the slot counts go to the sequence and a plain five-node chain is flagged.
 */
#pragma once

#include "audio/graph/AudioProcessorGraph.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace QuorvelAudio
{
/** Compiles the graph's nodes and connections into a render sequence: orders the nodes so that
    every node comes after the nodes feeding it, assigns work buffers (reusing them as soon as no
    later node needs their content, processing in place where it can), mixes where connections
    meet and delays the shorter paths where paths of different latency meet.

    One builder per build, on the building thread, with the graph's structure lock held. */
template <typename SequenceType>
class RenderSequenceBuilder
{
public:
    using Node = AudioProcessorGraph::Node;
    using NodeID = AudioProcessorGraph::NodeID;
    using NodeAndChannel = AudioProcessorGraph::NodeAndChannel;

    // The order of the body matters. orderedNodes must exist before the loop, because
    // isBufferNeededLater looks ahead through it to decide what may be overwritten or freed.
    RenderSequenceBuilder (AudioProcessorGraph& g, SequenceType& s) : graph (g), sequence (s)
    {
        createOrderedNodeList();

        // Slot 0 of each array is reserved for the silent read-only buffer. getFreeBuffer starts
        // its search at 1, so this slot is never handed out, and an input given index 0 reads
        // silence.
        audioBuffers.add (AssignedBuffer::createReadOnlyEmpty());
        midiBuffers.add (AssignedBuffer::createReadOnlyEmpty());

        for (int i = 0; i < orderedNodes.size(); ++i)
        {
            // numOps counts every operation emitted for this node, its process operation included.
            // For example, a node with no MIDI source whose processor accepts MIDI gets a clear
            // and a process, so 2. markSimpleChainIfPlain depends on these counts.
            const auto opsBefore = sequence.getNumOperations();
            createRenderingOpsForNode (*orderedNodes.getUnchecked (i), i);
            steps.getReference (i).numOps = sequence.getNumOperations() - opsBefore;
            // The search starts at step i itself, so a slot whose last reader is node i stays held
            // until the check after node i+1. A node output that nothing reads is freed right
            // away.
            markAnyUnusedBuffersAsFree (audioBuffers, i);
            markAnyUnusedBuffersAsFree (midiBuffers, i);
        }

        // Slots are reused once freed, so these counts are the most slots in use at once, slot 0
        // included, not the number of operations.
        sequence.audioBufferCount = audioBuffers.size();
        sequence.midiBufferCount = midiBuffers.size();
        markSimpleChainIfPlain();
    }

    // This is the largest delay of any node that has no output channels; it is 0 until the
    // constructor has run.
    int getTotalLatency() const noexcept { return totalLatency; }

    /** Adds to `parents` every node that feeds `child`, directly or through others. */
    static void getAllParentsOfNode (const Node* child,
                                     std::unordered_set<Node*>& parents,
                                     const std::unordered_map<Node*, std::unordered_set<Node*>>& otherParents)
    {
        // The set's insert result guards against visiting a parent twice, which also ends the
        // recursion on connection cycles. A parent whose ancestor set is already cached is merged
        // in whole. For example, with A feeding B feeding C and nothing cached, C inserts B,
        // recurses into B and inserts A.
        for (auto& link : child->mInputs)
        {
            auto* parentNode = link.otherNode;

            if (parentNode == child)
                continue;

            if (parents.insert (parentNode).second)
            {
                const auto found = otherParents.find (parentNode);

                if (found != otherParents.end())
                    parents.insert (found->second.begin(), found->second.end());
                else
                    getAllParentsOfNode (parentNode, parents, otherParents);
            }
        }
    }

private:
    //==============================================================================
    struct AssignedBuffer
    {
        // Holds the node output whose samples or events this slot currently contains, or one of
        // the three marker IDs below.
        NodeAndChannel channel;

        static constexpr juce::uint32 zeroNodeID = 0x7FFFFFFD;      // in use, belongs to no node output
        static constexpr juce::uint32 readOnlyEmptyID = 0x7FFFFFFE; // the silent buffer
        static constexpr juce::uint32 freeNodeID = 0x7FFFFFFF;

        static AssignedBuffer createReadOnlyEmpty() noexcept { return { { NodeID (readOnlyEmptyID), 0 } }; }
        static AssignedBuffer createFree() noexcept { return { { NodeID (freeNodeID), 0 } }; }

        bool isReadOnlyEmpty() const noexcept { return channel.node.value == readOnlyEmptyID; }
        bool isFree() const noexcept { return channel.node.value == freeNodeID; }
        // The markers are ordered zero marker, then silent, then free, so this is true for node
        // IDs up to the zero marker and false for free slots and the silent slot. As a result,
        // markAnyUnusedBuffersAsFree never frees slot 0.
        bool isAssigned() const noexcept { return channel.node.value <= zeroNodeID; }
        void setFree() noexcept { channel = { NodeID (freeNodeID), 0 }; }
        // Used for mix slots. The slot stops looking free to getFreeBuffer, yet no real output
        // matches it in getBufferContaining.
        void setAssignedToNonExistentNode() noexcept { channel = { NodeID (zeroNodeID), 0 }; }
    };

    //==============================================================================
    /** What the builder gave one node, in the order of the sequence. */
    struct Step
    {
        Node* node = nullptr;
        // The work slot for each channel, inputs first and then any extra outputs, exactly as
        // passed to addProcessOp.
        juce::Array<int> audioChannels;
        int midiBuffer = 0;
        bool midiCleared = false; // the node's MIDI buffer was cleared for it before it runs
        int numOps = 0;           // this node's operations, its processing included
    };

    /** Marks the sequence as the plain graph's when the steps made for it are exactly that: the
        audio input node, the MIDI input node, one stereo processor that takes and makes no
        MIDI, the audio output node and the MIDI output node, each with its processing step
        alone (the MIDI nodes after a clearing of their buffer), the MIDI input before the
        processor and the MIDI output after it, the processor working in place on the two work
        channels that the audio input writes and the audio output reads, one MIDI buffer for all.
        Anything else the builder emitted leaves the sequence to run step by step. */
    void markSimpleChainIfPlain()
    {
        using IO = AudioProcessorGraph::AudioGraphIOProcessor;

        // Five steps together with five distinct roles found below means each role is held by
        // exactly one step, since each step has a single type.
        if (steps.size() != 5)
            return;

        // Any processor that is not an IO node yields -1, so find (-1) locates the one ordinary
        // processor.
        const auto typeOf = [] (const Step& step)
        {
            const auto* io = dynamic_cast<const IO*> (step.node->getProcessor());
            return io != nullptr ? static_cast<int> (io->getType()) : -1;
        };

        const auto find = [&] (int type) -> int
        {
            for (int i = 0; i < steps.size(); ++i)
                if (typeOf (steps.getReference (i)) == type)
                    return i;

            return -1;
        };

        const auto audioIn = find (IO::audioInputNode), midiIn = find (IO::midiInputNode), processor = find (-1);
        const auto audioOut = find (IO::audioOutputNode), midiOut = find (IO::midiOutputNode);

        if (audioIn < 0 || midiIn < 0 || processor < 0 || audioOut < 0 || midiOut < 0)
            return;

        const auto& p = steps.getReference (processor);
        const auto& channels = p.audioChannels;
        auto* processorNode = p.node->getProcessor();

        // The chain needs one MIDI buffer shared by all five nodes.
        for (const auto& step : steps)
            if (step.midiBuffer != p.midiBuffer)
                return;

        // The MIDI nodes have no audio: they get the silent channel, if any.
        const auto silentOnly = [] (const juce::Array<int>& list) { return list.isEmpty() || list == juce::Array<int> { 0 }; };

        // A numOps of 1 means the step has nothing but its process operation: no copy, delay or
        // clear. Requiring channels above 0 rules out the silent slot, and equal channel lists for
        // the audio in, the processor and the audio out mean the processor works in place.
        const bool plain = audioIn < processor && midiIn < processor && processor < audioOut && processor < midiOut
                           && ! processorNode->acceptsMidi() && ! processorNode->producesMidi()
                           && p.numOps == 1 && steps.getReference (audioIn).numOps == 1 && steps.getReference (audioOut).numOps == 1
                           && steps.getReference (midiIn).midiCleared && steps.getReference (midiIn).numOps == 2
                           && steps.getReference (midiOut).midiCleared && steps.getReference (midiOut).numOps == 2
                           && channels.size() == 2 && channels[0] > 0 && channels[1] > 0 && channels[0] != channels[1]
                           && steps.getReference (audioIn).audioChannels == channels
                           && steps.getReference (audioOut).audioChannels == channels
                           && silentOnly (steps.getReference (midiIn).audioChannels)
                           && silentOnly (steps.getReference (midiOut).audioChannels);

        if (plain)
            sequence.markAsSimpleChain ({ steps.getReference (audioIn).node, steps.getReference (midiIn).node, p.node,
                                          steps.getReference (audioOut).node, steps.getReference (midiOut).node, p.midiBuffer });
    }

    //==============================================================================
    void createOrderedNodeList()
    {
        // Maps each node placed so far to the full set of its ancestors, filled as the node is
        // placed.
        std::unordered_map<Node*, std::unordered_set<Node*>> nodeParents;

        for (auto* node : graph.mNodes)
        {
            // Each new node goes in front of the first placed node that lists it as an ancestor,
            // or at the end if none does. For example, with mNodes order C, A and A feeding C, C
            // is placed first, then A is put before C.
            int insertionIndex = 0;

            for (; insertionIndex < orderedNodes.size(); ++insertionIndex)
            {
                const auto found = nodeParents.find (orderedNodes.getUnchecked (insertionIndex));

                if (found != nodeParents.end() && found->second.count (node) != 0)
                    break;
            }

            orderedNodes.insert (insertionIndex, node);
            getAllParentsOfNode (node, nodeParents[node], nodeParents);
        }
    }

    //==============================================================================
    int getFreeBuffer (juce::Array<AssignedBuffer>& buffers)
    {
        // The search skips slot 0. When nothing is free, a new free slot is appended. The returned
        // slot still reads as free and stops being offered only once its channel is set.
        for (int i = 1; i < buffers.size(); ++i)
            if (buffers.getReference (i).isFree())
                return i;

        buffers.add (AssignedBuffer::createFree());
        return buffers.size() - 1;
    }

    // Exact match on node and channel. It returns -1 when no slot holds that output, for instance
    // when it is not yet rendered or has already been freed.
    static int getBufferContaining (const juce::Array<AssignedBuffer>& buffers, NodeAndChannel output) noexcept
    {
        int i = 0;

        for (auto& b : buffers)
        {
            if (b.channel == output)
                return i;

            ++i;
        }

        return -1;
    }

    int getNodeDelay (NodeID id) const
    {
        const auto found = delays.find (id.value);
        // A node that has not been processed yet, as inside a cycle, counts as delay 0.
        return found != delays.end() ? found->second : 0;
    }

    int getInputLatencyForNode (const Node& node) const
    {
        int maxLatency = 0;

        // Takes the largest delay over all input links, audio and MIDI. With sources at delays 0
        // and 128 the result is 128, and the 0 path later gets a 128-sample delay.
        for (auto& link : node.mInputs)
            maxLatency = std::max (maxLatency, getNodeDelay (link.otherNode->getID()));

        return maxLatency;
    }

    // Whether any node from the given step on still reads this output. The ignored input channel
    // applies only to the first step, the node being set up, so that node's own read of the
    // channel in question does not count, though its other channels and every later node do.
    bool isBufferNeededLater (int stepIndexToSearchFrom, int inputChannelOfIndexToIgnore, NodeAndChannel output) const
    {
        while (stepIndexToSearchFrom < orderedNodes.size())
        {
            auto* node = orderedNodes.getUnchecked (stepIndexToSearchFrom);

            if (output.isMIDI())
            {
                // For MIDI, the question is asked of the graph's connection list. Ignoring
                // midiChannelIndex skips the current node's MIDI input, which is the one being set
                // up.
                if (inputChannelOfIndexToIgnore != AudioProcessorGraph::midiChannelIndex && ! node->mInputs.isEmpty()
                    && graph.isConnectedUnlocked ({ output, { node->getID(), AudioProcessorGraph::midiChannelIndex } }))
                    return true;
            }
            else
            {
                for (auto& link : node->mInputs)
                    if (link.thisChannel != inputChannelOfIndexToIgnore && link.otherNode->getID() == output.node
                        && link.otherChannel == output.channel)
                        return true;
            }

            inputChannelOfIndexToIgnore = -1;
            ++stepIndexToSearchFrom;
        }

        return false;
    }

    void markAnyUnusedBuffersAsFree (juce::Array<AssignedBuffer>& buffers, int stepIndex)
    {
        // Run after each node; any assigned slot with no reader from this step on becomes free for
        // reuse.
        for (auto& b : buffers)
            if (b.isAssigned() && ! isBufferNeededLater (stepIndex, -1, b.channel))
                b.setFree();
    }

    juce::Array<NodeAndChannel> getSourcesOfChannel (const Node& node, int channel) const
    {
        juce::Array<NodeAndChannel> sources;

        // One entry per input link into that channel, in mInputs order. More than one entry means
        // the channel is a mix.
        for (auto& link : node.mInputs)
            if (link.thisChannel == channel)
                sources.add ({ link.otherNode->getID(), link.otherChannel });

        return sources;
    }

    //==============================================================================
    /** Picks the work channel for one input channel of a node. `shouldAssign` tells whether a
        newly made shared copy must be assigned to the node's channel. */
    int findBufferForInputAudioChannel (Node& node, int inputChan, int ourRenderingIndex, int maxLatency, bool& isNewSharedCopy)
    {
        auto& processor = *node.getProcessor();
        const auto numOuts = processor.getTotalNumOutputChannels();
        const auto sources = getSourcesOfChannel (node, inputChan);

        // An unconnected channel that is input only can read the silent slot. One that is also an
        // output gets a fresh cleared slot for the node to write. For example, with 2 ins and 1
        // out, channel 1 gets 0 and channel 0 gets a cleared slot.
        if (sources.isEmpty())
        {
            if (inputChan >= numOuts)
                return 0;

            const auto index = getFreeBuffer (audioBuffers);
            sequence.addClearChannelOp (index);
            return index;
        }

        if (sources.size() == 1)
        {
            const auto src = sources.getFirst();
            auto bufIndex = getBufferContaining (audioBuffers, src);

            if (bufIndex < 0)
            {
                // Only inside a connection cycle: the source has not been rendered yet.
                if (inputChan >= numOuts)
                    return 0;

                const auto index = getFreeBuffer (audioBuffers);
                sequence.addClearChannelOp (index);
                return index;
            }

            // The source is still read elsewhere, so it is not handed over. A channel that is also
            // an output gets its own copy. Input-only channels of this node reading the same
            // source share a single copy through sharedCopies, and isNewSharedCopy makes the
            // caller tag that copy so getFreeBuffer stops offering it.
            if (isBufferNeededLater (ourRenderingIndex, inputChan, src))
            {
                if (inputChan < numOuts)
                {
                    const auto newFreeBuffer = getFreeBuffer (audioBuffers);
                    sequence.addCopyChannelOp (bufIndex, newFreeBuffer);
                    bufIndex = newFreeBuffer;
                }
                else
                {
                    for (auto& copy : sharedCopies)
                        if (copy.first == src)
                            return copy.second;

                    const auto newFreeBuffer = getFreeBuffer (audioBuffers);
                    sequence.addCopyChannelOp (bufIndex, newFreeBuffer);
                    sharedCopies.push_back ({ src, newFreeBuffer });
                    bufIndex = newFreeBuffer;
                    isNewSharedCopy = true;
                }
            }

            const auto nodeDelay = getNodeDelay (src.node);

            // The delay aligns this input to the latest input. For example, with maxLatency 256
            // and a source delay of 64, a 192-sample delay is applied to this slot.
            if (nodeDelay < maxLatency)
                sequence.addDelayChannelOp (bufIndex, maxLatency - nodeDelay);

            return bufIndex;
        }

        // Several sources meet: reuse one that nobody needs later, or mix into a fresh buffer.
        int reusableInputIndex = -1;
        int bufIndex = -1;

        // The first pass looks for a source slot that nobody reads later. The mix is then summed
        // into it in place, after it has been delayed to the common latency.
        for (int i = 0; i < sources.size(); ++i)
        {
            const auto src = sources.getReference (i);
            const auto sourceBufIndex = getBufferContaining (audioBuffers, src);

            if (sourceBufIndex >= 0 && ! isBufferNeededLater (ourRenderingIndex, inputChan, src))
            {
                reusableInputIndex = i;
                bufIndex = sourceBufIndex;

                const auto nodeDelay = getNodeDelay (src.node);

                if (nodeDelay < maxLatency)
                    sequence.addDelayChannelOp (bufIndex, maxLatency - nodeDelay);

                break;
            }
        }

        // If no source can be reused, a fresh slot held under the zero marker is seeded from the
        // first source, or cleared if that source is not rendered yet. The first source then
        // counts as the one already included.
        if (reusableInputIndex < 0)
        {
            bufIndex = getFreeBuffer (audioBuffers);
            audioBuffers.getReference (bufIndex).setAssignedToNonExistentNode();

            const auto firstSource = sources.getFirst();
            const auto srcIndex = getBufferContaining (audioBuffers, firstSource);

            if (srcIndex < 0)
                sequence.addClearChannelOp (bufIndex);
            else
                sequence.addCopyChannelOp (srcIndex, bufIndex);

            reusableInputIndex = 0;
            const auto nodeDelay = getNodeDelay (firstSource.node);

            if (nodeDelay < maxLatency)
                sequence.addDelayChannelOp (bufIndex, maxLatency - nodeDelay);
        }

        // The remaining sources are added in; unrendered ones are skipped. A source that needs a
        // delay is delayed in its own slot if nobody reads it later, otherwise it is copied to a
        // fresh slot and delayed there, so the other readers see the undelayed data.
        for (int i = 0; i < sources.size(); ++i)
        {
            if (i == reusableInputIndex)
                continue;

            const auto src = sources.getReference (i);
            auto srcIndex = getBufferContaining (audioBuffers, src);

            if (srcIndex < 0)
                continue;

            const auto nodeDelay = getNodeDelay (src.node);

            if (nodeDelay < maxLatency)
            {
                if (! isBufferNeededLater (ourRenderingIndex, inputChan, src))
                {
                    sequence.addDelayChannelOp (srcIndex, maxLatency - nodeDelay);
                }
                else
                {
                    const auto bufferToDelay = getFreeBuffer (audioBuffers);
                    sequence.addCopyChannelOp (srcIndex, bufferToDelay);
                    sequence.addDelayChannelOp (bufferToDelay, maxLatency - nodeDelay);
                    srcIndex = bufferToDelay;
                }
            }

            sequence.addAddChannelOp (srcIndex, bufIndex);
        }

        return bufIndex;
    }

    int findBufferForInputMidiChannel (Node& node, int ourRenderingIndex, int maxLatency)
    {
        auto& processor = *node.getProcessor();
        const auto sources = getSourcesOfChannel (node, AudioProcessorGraph::midiChannelIndex);

        // There is no silent MIDI slot in use here: an unconnected MIDI input always gets a slot,
        // cleared only when the processor accepts or produces MIDI. midiClearedForNode carries
        // that fact into the node's Step.
        if (sources.isEmpty())
        {
            const auto midiBufferToUse = getFreeBuffer (midiBuffers);

            if (processor.acceptsMidi() || processor.producesMidi())
            {
                sequence.addClearMidiBufferOp (midiBufferToUse);
                midiClearedForNode = true;
            }

            return midiBufferToUse;
        }

        if (sources.size() == 1)
        {
            const auto src = sources.getFirst();
            auto midiBufferToUse = getBufferContaining (midiBuffers, src);

            // A rendered source still read later is copied, so this node may change the events. A
            // source not rendered yet gets a fresh slot with no clear emitted.
            if (midiBufferToUse >= 0)
            {
                if (isBufferNeededLater (ourRenderingIndex, AudioProcessorGraph::midiChannelIndex, src))
                {
                    const auto newFreeBuffer = getFreeBuffer (midiBuffers);
                    sequence.addCopyMidiBufferOp (midiBufferToUse, newFreeBuffer);
                    midiBufferToUse = newFreeBuffer;
                }
            }
            else
            {
                midiBufferToUse = getFreeBuffer (midiBuffers);
            }

            const auto nodeDelay = getNodeDelay (src.node);

            if (nodeDelay < maxLatency)
                sequence.addDelayMidiBufferOp (midiBufferToUse, maxLatency - nodeDelay);

            return midiBufferToUse;
        }

        int midiBufferToUse = -1;
        int reusableInputIndex = -1;

        for (int i = 0; i < sources.size(); ++i)
        {
            const auto src = sources.getReference (i);
            const auto sourceBufIndex = getBufferContaining (midiBuffers, src);

            if (sourceBufIndex >= 0 && ! isBufferNeededLater (ourRenderingIndex, AudioProcessorGraph::midiChannelIndex, src))
            {
                reusableInputIndex = i;
                midiBufferToUse = sourceBufIndex;

                const auto nodeDelay = getNodeDelay (src.node);

                if (nodeDelay < maxLatency)
                    sequence.addDelayMidiBufferOp (midiBufferToUse, maxLatency - nodeDelay);

                break;
            }
        }

        if (reusableInputIndex < 0)
        {
            midiBufferToUse = getFreeBuffer (midiBuffers);
            midiBuffers.getReference (midiBufferToUse).setAssignedToNonExistentNode();

            const auto firstSource = sources.getFirst();
            const auto srcIndex = getBufferContaining (midiBuffers, firstSource);

            if (srcIndex >= 0)
            {
                sequence.addCopyMidiBufferOp (srcIndex, midiBufferToUse);
            }
            else
            {
                sequence.addClearMidiBufferOp (midiBufferToUse);
                midiClearedForNode = true;
            }

            reusableInputIndex = 0;
            const auto nodeDelay = getNodeDelay (firstSource.node);

            if (nodeDelay < maxLatency)
                sequence.addDelayMidiBufferOp (midiBufferToUse, maxLatency - nodeDelay);
        }

        // Unlike the audio mix, a MIDI source needing a delay is always copied to a fresh slot
        // before delaying, whether or not others read it later.
        for (int i = 0; i < sources.size(); ++i)
        {
            if (i == reusableInputIndex)
                continue;

            const auto src = sources.getReference (i);
            auto srcIndex = getBufferContaining (midiBuffers, src);

            if (srcIndex < 0)
                continue;

            const auto nodeDelay = getNodeDelay (src.node);

            if (nodeDelay < maxLatency)
            {
                const auto bufferToDelay = getFreeBuffer (midiBuffers);
                sequence.addCopyMidiBufferOp (srcIndex, bufferToDelay);
                sequence.addDelayMidiBufferOp (bufferToDelay, maxLatency - nodeDelay);
                srcIndex = bufferToDelay;
            }

            sequence.addAddMidiBufferOp (srcIndex, midiBufferToUse);
        }

        return midiBufferToUse;
    }

    void createRenderingOpsForNode (Node& node, int ourRenderingIndex)
    {
        auto& processor = *node.getProcessor();
        const auto numIns = processor.getTotalNumInputChannels();
        const auto numOuts = processor.getTotalNumOutputChannels();
        const auto totalChans = std::max (numIns, numOuts);

        juce::Array<int> audioChannelsToUse;
        const auto maxLatency = getInputLatencyForNode (node);
        // sharedCopies and midiClearedForNode describe one node only, so they are reset before its
        // channels are looked at.
        sharedCopies.clear();
        midiClearedForNode = false;

        for (int inputChan = 0; inputChan < numIns; ++inputChan)
        {
            bool isNewSharedCopy = false;
            const auto index = findBufferForInputAudioChannel (node, inputChan, ourRenderingIndex, maxLatency, isNewSharedCopy);
            audioChannelsToUse.add (index);

            // Input channels that are also outputs take over their slot as this node's output, so
            // the node processes in place, with the silent slot 0 left untouched. For example,
            // with 2 ins and 2 outs, both input slots become the node's outputs 0 and 1.
            if ((inputChan < numOuts && index != 0) || isNewSharedCopy)
                audioBuffers.getReference (index).channel = { node.getID(), inputChan };
        }

        // Output channels beyond the inputs each get a fresh slot tagged as that output.
        for (int outputChan = numIns; outputChan < numOuts; ++outputChan)
        {
            const auto index = getFreeBuffer (audioBuffers);
            audioChannelsToUse.add (index);
            audioBuffers.getReference (index).channel = { node.getID(), outputChan };
        }

        const auto midiBufferToUse = findBufferForInputMidiChannel (node, ourRenderingIndex, maxLatency);

        // Only a node that produces MIDI takes over the MIDI slot as its output; otherwise the
        // slot keeps its previous tag.
        if (processor.producesMidi())
            midiBuffers.getReference (midiBufferToUse).channel = { node.getID(), AudioProcessorGraph::midiChannelIndex };

        // The delay at this node's output is the input alignment plus its own latency. For
        // example, inputs aligned to 128 with a processor latency of 64 give 192.
        const auto nodeDelay = maxLatency + processor.getLatencySamples();
        delays[node.getID().value] = nodeDelay;

        if (numOuts == 0)
            totalLatency = std::max (totalLatency, nodeDelay);

        sequence.addProcessOp (node, audioChannelsToUse, totalChans, midiBufferToUse);
        // numOps is filled by the constructor once all of this node's operations are counted.
        steps.add ({ &node, audioChannelsToUse, midiBufferToUse, midiClearedForNode, 0 });
    }

    //==============================================================================
    AudioProcessorGraph& graph;
    SequenceType& sequence;
    juce::Array<Node*> orderedNodes;
    juce::Array<AssignedBuffer> audioBuffers, midiBuffers;
    // Keyed by NodeID value. It holds the output delay of each node processed so far.
    std::unordered_map<juce::uint32, int> delays;
    int totalLatency = 0;
    std::vector<std::pair<NodeAndChannel, int>> sharedCopies; // per node: source -> its shared copy
    juce::Array<Step> steps;                                   // one per node, in sequence order
    bool midiClearedForNode = false;                           // per node, while its steps are made

    JUCE_DECLARE_NON_COPYABLE (RenderSequenceBuilder)
};
} // namespace QuorvelAudio

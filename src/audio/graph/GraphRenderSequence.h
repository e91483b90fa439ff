#pragma once

#include "audio/graph/AudioProcessorGraph.h"
#include "audio/graph/ZRTProcessorNodeBase.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>
#include <vector>

namespace QuorvelAudio
{
/** The graph's compiled form: a flat list of operations over numbered audio work channels and
    MIDI work buffers. Built and sized off the audio thread; `perform` runs on the audio thread
    under the graph's callback lock and allocates nothing in the steady state. */
template <typename FloatType>
class GraphRenderSequence
{
public:
    /** What every operation sees of the block in progress. */
    struct Context
    {
        FloatType* const* audioBuffers = nullptr;
        juce::MidiBuffer* midiBuffers = nullptr;
        juce::AudioPlayHead* audioPlayHead = nullptr;
        int numSamples = 0;
    };

    /** One operation of the sequence. */
    struct RenderingOp
    {
        RenderingOp() = default;
        virtual ~RenderingOp() = default;
        virtual void perform (const Context&) = 0;
        /** A short text naming the operation and its buffers, for diagnostics and tests. */
        virtual juce::String describe() const = 0;

        JUCE_DECLARE_NON_COPYABLE (RenderingOp)
    };

    GraphRenderSequence() = default;

    //==============================================================================
    // Building (off the audio thread)
    void addClearChannelOp (int index)
    {
        addLambda ([index] (const Context& c) { juce::FloatVectorOperations::clear (c.audioBuffers[index], c.numSamples); },
                   "clear " + juce::String (index));
    }

    void addCopyChannelOp (int sourceIndex, int destIndex)
    {
        addLambda ([sourceIndex, destIndex] (const Context& c)
                   { juce::FloatVectorOperations::copy (c.audioBuffers[destIndex], c.audioBuffers[sourceIndex], c.numSamples); },
                   "copy " + juce::String (sourceIndex) + "->" + juce::String (destIndex));
    }

    void addAddChannelOp (int sourceIndex, int destIndex)
    {
        addLambda ([sourceIndex, destIndex] (const Context& c)
                   { juce::FloatVectorOperations::add (c.audioBuffers[destIndex], c.audioBuffers[sourceIndex], c.numSamples); },
                   "add " + juce::String (sourceIndex) + "->" + juce::String (destIndex));
    }

    void addClearMidiBufferOp (int index)
    {
        addLambda ([index] (const Context& c) { c.midiBuffers[index].clear(); }, "clearMidi " + juce::String (index));
    }

    void addCopyMidiBufferOp (int sourceIndex, int destIndex)
    {
        addLambda ([sourceIndex, destIndex] (const Context& c)
                   {
                       auto& dest = c.midiBuffers[destIndex];
                       dest.clear();
                       dest.addEvents (c.midiBuffers[sourceIndex], 0, -1, 0);
                   },
                   "copyMidi " + juce::String (sourceIndex) + "->" + juce::String (destIndex));
    }

    void addAddMidiBufferOp (int sourceIndex, int destIndex)
    {
        addLambda ([sourceIndex, destIndex] (const Context& c)
                   { c.midiBuffers[destIndex].addEvents (c.midiBuffers[sourceIndex], 0, c.numSamples, 0); },
                   "addMidi " + juce::String (sourceIndex) + "->" + juce::String (destIndex));
    }

    void addDelayChannelOp (int channel, int delaySize) { ops.add (new DelayChannelOp (channel, delaySize)); }
    void addDelayMidiBufferOp (int channel, int delaySize) { ops.add (new DelayMidiOp (channel, delaySize)); }

    /** Appends the processing of one node over the given work channels (padded with the silent
        channel 0 up to `totalChannels`, at least one) and MIDI buffer. */
    void addProcessOp (AudioProcessorGraph::Node& node, const juce::Array<int>& channels, int totalChannels, int midiBufferIndex)
    {
        ops.add (new ProcessOp (node, channels, totalChannels, midiBufferIndex));
    }

    /** Sizes every buffer for blocks of up to `blockSize` samples. Allocates. */
    void sizeBuffers (int blockSize)
    {
        const int numChannels = audioBufferCount + 1;
        renderingBuffer.setSize (numChannels, blockSize);
        renderingBuffer.clear();
        outputCollector.setSize (numChannels, blockSize);
        outputCollector.clear();
        blockInput = nullptr;
        blockMidiInput = nullptr;
        midiOutputCollector.clear();
        midiBuffers.clearQuick();
        midiBuffers.resize (midiBufferCount);
        constexpr size_t reservedMidiBytes = 512;
        chunkMidi.ensureSize (reservedMidiBytes);
        midiOutputCollector.ensureSize (reservedMidiBytes);

        for (auto& m : midiBuffers)
            m.ensureSize (reservedMidiBytes);
    }

    /** Frees most memory when the graph releases its resources. */
    void shrinkBuffers()
    {
        renderingBuffer.setSize (1, 1);
        outputCollector.setSize (1, 1);
        blockInput = nullptr;
        blockMidiInput = nullptr;
        midiOutputCollector.clear();
        midiBuffers.clear();
    }

    /** The largest block this sequence processes without splitting it. */
    int getMaximumBlockSize() const noexcept { return renderingBuffer.getNumSamples(); }

    /** How many operations the sequence holds. */
    int getNumOperations() const noexcept { return ops.size(); }

    /** The nodes of the plain graph's sequence, as its builder found them. */
    struct SimpleChainNodes
    {
        const AudioProcessorGraph::Node* audioIn = nullptr;
        const AudioProcessorGraph::Node* midiIn = nullptr;
        const AudioProcessorGraph::Node* processor = nullptr;
        const AudioProcessorGraph::Node* audioOut = nullptr;
        const AudioProcessorGraph::Node* midiOut = nullptr;
        int midiBuffer = 0;
    };

    /** Told by the builder, once the operations are complete, that they are exactly the plain
        graph's: the audio input writes the block into two work channels, the one processor
        works on them in place, the audio output reads them, the MIDI input (after clearing the
        one MIDI buffer that all five share) fills it before the processor runs and the MIDI
        output (after clearing it again) reads it after; no other operation. Such a sequence
        may run as a direct chain (see performDirect). Off the audio thread. */
    void markAsSimpleChain (const SimpleChainNodes& nodes)
    {
        const auto find = [this] (const AudioProcessorGraph::Node* node) -> ProcessOp*
        {
            for (auto* op : ops)
                if (auto* process = dynamic_cast<ProcessOp*> (op); process != nullptr && process->node.get() == node)
                    return process;

            return nullptr;
        };

        DirectChain chain { find (nodes.audioIn), find (nodes.midiIn), find (nodes.processor),
                            find (nodes.audioOut), find (nodes.midiOut), nodes.midiBuffer };

        if (chain.audioIn != nullptr && chain.midiIn != nullptr && chain.processor != nullptr
            && chain.audioOut != nullptr && chain.midiOut != nullptr)
            direct = chain;
        else
            jassertfalse; // the builder named a node that has no processing step
    }

    /** Whether the builder marked this sequence as the plain graph's. */
    bool isSimpleChain() const noexcept { return direct.has_value(); }

    /** One line per operation. */
    juce::StringArray describe() const
    {
        juce::StringArray lines;

        for (auto* op : ops)
            lines.add (op->describe());

        return lines;
    }

    //==============================================================================
    /** Runs one block. Blocks longer than the prepared size run in chunks, keeping MIDI event
        times. Audio thread, under the graph's callback lock. */
    void perform (juce::AudioBuffer<FloatType>& buffer, juce::MidiBuffer& midiMessages, juce::AudioPlayHead* audioPlayHead)
    {
        const auto numSamples = buffer.getNumSamples();
        const auto maxSamples = renderingBuffer.getNumSamples();

        if (maxSamples <= 0)
        {
            // Not sized for any block: nothing sensible can run.
            buffer.clear();
            midiMessages.clear();
            return;
        }

        if (numSamples > maxSamples)
        {
            performInChunks (buffer, midiMessages, audioPlayHead, maxSamples);
            return;
        }

        if (direct.has_value() && numSamples > 0 && numSamples <= outputCollector.getNumSamples() && buffer.getNumChannels() == 2
            && ! buffer.hasBeenCleared() && direct->ioNodesRunPlainly())
        {
            performDirect (buffer, midiMessages, audioPlayHead);
            return;
        }

        blockInput = &buffer;

        if (outputCollector.getNumSamples() < numSamples || outputCollector.getNumChannels() < buffer.getNumChannels())
            outputCollector.setSize (juce::jmax (1, buffer.getNumChannels()), numSamples);

        outputCollector.clear (0, numSamples);

        blockMidiInput = &midiMessages;
        midiOutputCollector.clear();
        renderingBuffer.setNotClear();

        const Context context { renderingBuffer.getArrayOfWritePointers(), midiBuffers.begin(), audioPlayHead, numSamples };

        for (auto* op : ops)
            op->perform (context);

        for (int i = 0; i < buffer.getNumChannels(); ++i)
        {
            if (outputCollector.hasBeenCleared() || i >= outputCollector.getNumChannels())
            {
                if (! buffer.hasBeenCleared())
                    juce::FloatVectorOperations::clear (buffer.getWritePointer (i), numSamples);
            }
            else
            {
                buffer.copyFrom (i, 0, outputCollector, i, 0, numSamples);
            }
        }

        midiMessages.clear();
        midiMessages.addEvents (midiOutputCollector, 0, numSamples, 0);
        blockInput = nullptr;
        blockMidiInput = nullptr;
    }

    int audioBufferCount = 0;
    int midiBufferCount = 0;

    /** What the graph's input and output nodes read and write while a block runs. */
    juce::AudioBuffer<FloatType> outputCollector;
    juce::AudioBuffer<FloatType>* blockInput = nullptr;
    juce::MidiBuffer* blockMidiInput = nullptr;
    juce::MidiBuffer midiOutputCollector;

private:
    //==============================================================================
    template <typename Fn>
    struct LambdaOp final : public RenderingOp
    {
        LambdaOp (Fn&& f, juce::String text) : function (std::move (f)), description (std::move (text)) {}
        void perform (const Context& c) override { function (c); }
        juce::String describe() const override { return description; }

        Fn function;
        juce::String description;
    };

    template <typename Fn>
    void addLambda (Fn&& fn, juce::String description)
    {
        ops.add (new LambdaOp<Fn> (std::forward<Fn> (fn), std::move (description)));
    }

    //==============================================================================
    struct DelayChannelOp final : public RenderingOp
    {
        DelayChannelOp (int chan, int delaySize)
            : channel (chan), bufferSize (delaySize + 1), writeIndex (delaySize), delay (delaySize)
        {
            buffer.calloc ((size_t) bufferSize);
        }

        void perform (const Context& c) override
        {
            auto* data = c.audioBuffers[channel];

            for (int i = 0; i < c.numSamples; ++i)
            {
                buffer[writeIndex] = data[i];
                data[i] = buffer[readIndex];

                if (++readIndex >= bufferSize)
                    readIndex = 0;

                if (++writeIndex >= bufferSize)
                    writeIndex = 0;
            }
        }

        juce::String describe() const override { return "delay " + juce::String (channel) + " by " + juce::String (delay); }

        juce::HeapBlock<FloatType> buffer;
        const int channel, bufferSize;
        int readIndex = 0, writeIndex;
        const int delay;
    };

    //==============================================================================
    struct DelayMidiOp final : public RenderingOp
    {
        DelayMidiOp (int chan, int delaySize) : channel (chan), delay (delaySize)
        {
            constexpr size_t reservedBytes = 776;
            pendingBuffer.ensureSize (reservedBytes);
            spareBuffer.ensureSize (reservedBytes);
        }

        void perform (const Context& c) override
        {
            auto& block = c.midiBuffers[channel];
            const auto numSamples = c.numSamples;

            pendingBuffer.addEvents (block, 0, numSamples, delay);
            block.clear();
            block.addEvents (pendingBuffer, 0, numSamples, 0);
            spareBuffer.clear();
            spareBuffer.addEvents (pendingBuffer, numSamples, -1, -numSamples);
            std::swap (pendingBuffer, spareBuffer);
        }

        juce::String describe() const override { return "delayMidi " + juce::String (channel) + " by " + juce::String (delay); }

        juce::MidiBuffer pendingBuffer, spareBuffer;
        const int channel, delay;
    };

    //==============================================================================
    struct ProcessOp final : public RenderingOp
    {
        ProcessOp (AudioProcessorGraph::Node& n, const juce::Array<int>& channels, int totalChannels, int midiBuffer)
            : node (&n),
              processor (*n.getProcessor()),
              audioChannelsToUse (channels),
              numChannels (juce::jmax (1, totalChannels)),
              midiBufferToUse (midiBuffer)
        {
            while (audioChannelsToUse.size() < numChannels)
                audioChannelsToUse.add (0);

            channelPointers.resize ((size_t) numChannels, nullptr);

            // The graph's input and output processors have nothing to prepare or release: their
            // node is only ever prepared while no sequence runs it (before the first build, or
            // after the graph's preparation took the running sequence away), so trying its lock
            // would cost a locked instruction per block for nothing. Their MIDI kinds never
            // write audio, so the silent channel they are given stays silent.
            const auto* io = dynamic_cast<const AudioProcessorGraph::AudioGraphIOProcessor*> (&processor);
            const auto isMidiIO = io != nullptr
                                  && (io->getType() == AudioProcessorGraph::AudioGraphIOProcessor::midiInputNode
                                      || io->getType() == AudioProcessorGraph::AudioGraphIOProcessor::midiOutputNode);
            needsNodeLock = io == nullptr;
            // The graph's nodes check their suspension under their own processing lock, which
            // their suspension takes too; a look from here would be a read without it.
            checksSuspensionItself = dynamic_cast<const ZRTProcessorNodeBase*> (&processor) != nullptr;

            for (auto index : audioChannelsToUse)
                usesSilentChannel = usesSilentChannel || (index == 0 && ! isMidiIO);
        }

        void perform (const Context& c) override
        {
            syncPlayHead (c.audioPlayHead);

            for (size_t i = 0; i < channelPointers.size(); ++i)
                channelPointers[i] = c.audioBuffers[audioChannelsToUse.getUnchecked ((int) i)];

            run (channelPointers.data(), c.numSamples, c.midiBuffers[midiBufferToUse]);

            // The silent channel must stay silent for everyone who reads it later.
            if (usesSilentChannel)
                juce::FloatVectorOperations::clear (c.audioBuffers[0], c.numSamples);
        }

        void syncPlayHead (juce::AudioPlayHead* playHead)
        {
            // The play head is an atomic whose store is a locked exchange; it rarely changes.
            if (processor.getPlayHead() != playHead)
                processor.setPlayHead (playHead);
        }

        /** Processes `channels` (numChannels of them) unless the node is suspended or busy
            elsewhere, which leaves them cleared. */
        void run (FloatType* const* channels, int numSamples, juce::MidiBuffer& midi)
        {
            // A referring buffer is re-pointed each block: resizing one would allocate.
            view.setDataToReferTo (channels, numChannels, numSamples);

            if (! checksSuspensionItself && processor.isSuspended())
            {
                view.clear();
            }
            else if (! needsNodeLock)
            {
                processNode (midi);
            }
            else
            {
                // Never wait for a node that another thread is preparing or releasing.
                const ZRTNodeLock::ScopedTryLockType nodeLock (node->getLock());

                if (! nodeLock.isLocked())
                    view.clear();
                else
                    processNode (midi);
            }
        }

        /** For the graph's input and output processors: runs plainly, neither suspended nor
            bypassed. They have no bypass parameter (the class is final and keeps the framework's
            none), so the node's own flag is their whole bypass state: no virtual call to ask. */
        bool ioRunsPlainly() const
        {
            jassert (processor.getBypassParameter() == nullptr);
            return ! processor.isSuspended() && ! node->getBypassedFlag();
        }

        void processNode (juce::MidiBuffer& midi)
        {
            if (node->isBypassed())
                processor.processBlockBypassed (view, midi);
            else
                processor.processBlock (view, midi);
        }

        juce::String describe() const override
        {
            juce::StringArray channels;

            for (auto index : audioChannelsToUse)
                channels.add (juce::String (index));

            return "process " + juce::String (node->getID().value) + " [" + channels.joinIntoString (",") + "] midi "
                   + juce::String (midiBufferToUse);
        }

        const AudioProcessorGraph::Node::Ptr node;
        juce::AudioProcessor& processor;
        juce::Array<int> audioChannelsToUse;
        std::vector<FloatType*> channelPointers;
        juce::AudioBuffer<FloatType> view;
        const int numChannels;
        const int midiBufferToUse;
        bool usesSilentChannel = false;
        bool needsNodeLock = true;
        bool checksSuspensionItself = false;
    };

    //==============================================================================
    /** The sequence of the plain graph: audio input, one stereo processor, audio output, with the
        MIDI input and output nodes beside them and one MIDI buffer for all. */
    struct DirectChain
    {
        ProcessOp* audioIn = nullptr;
        ProcessOp* midiIn = nullptr;
        ProcessOp* processor = nullptr;
        ProcessOp* audioOut = nullptr;
        ProcessOp* midiOut = nullptr;
        int midiBuffer = 0;

        bool ioNodesRunPlainly() const
        {
            return audioIn->ioRunsPlainly() && midiIn->ioRunsPlainly() && audioOut->ioRunsPlainly() && midiOut->ioRunsPlainly();
        }
    };

    /** The plain graph's block, with the result of every operation but without moving the audio
        through the work channels: the processor works on the block itself.

        What the operations would do, step by step: the input node copies the block into two work
        channels, the processor works on them, the output node adds them into the output
        collector and the collector is copied back into the block. A block as long as the
        collector has it flagged clear by its clearing, so the first channel is copied and the
        second added to zeros. A shorter block only zeroes the collector's first samples and
        leaves its flag as it was: flagged clear (as prepared, or after a silent block) the
        first channel is still copied, otherwise both are added to zeros, and either way the
        collector is no longer flagged clear. Adding to zero is not always a copy (-0 becomes +0,
        and denormals flush where the flush mode says so), so the channels get that same
        addition here. A processor that left its channels cleared (suspended, busy elsewhere, or
        by its own choice) leaves the block silent, and a block as long as the collector leaves
        it flagged clear. The MIDI nodes leave the processor the block's events and the host
        none. Audio thread. */
    void performDirect (juce::AudioBuffer<FloatType>& buffer, juce::MidiBuffer& midiMessages, juce::AudioPlayHead* audioPlayHead)
    {
        const auto numSamples = buffer.getNumSamples();
        auto& chain = *direct;

        for (auto* op : { chain.audioIn, chain.midiIn, chain.processor, chain.audioOut, chain.midiOut })
            op->syncPlayHead (audioPlayHead);

        auto& midi = midiBuffers.getReference (chain.midiBuffer);
        midi.clear();
        midi.addEvents (midiMessages, 0, numSamples, 0);

        chain.processor->run (buffer.getArrayOfWritePointers(), numSamples, midi);

        const auto wholeCollector = numSamples == outputCollector.getNumSamples();
        const auto firstChannelCopied = wholeCollector || outputCollector.hasBeenCleared();

        if (chain.processor->view.hasBeenCleared())
        {
            if (wholeCollector)
                outputCollector.clear();
            else
                outputCollector.setNotClear(); // the output node added the silent channels

            for (int channel = 0; channel < 2; ++channel)
                juce::FloatVectorOperations::clear (buffer.getWritePointer (channel), numSamples);
        }
        else
        {
            outputCollector.setNotClear(); // as the output node leaves it

            // One loop over one or both channels: a loop per channel costs a small block more
            // than the additions themselves.
            auto* first = buffer.getWritePointer (0);
            auto* second = buffer.getWritePointer (1);

            if (firstChannelCopied)
            {
                for (int i = 0; i < numSamples; ++i)
                    second[i] = FloatType (0) + second[i];
            }
            else
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    first[i] = FloatType (0) + first[i];
                    second[i] = FloatType (0) + second[i];
                }
            }
        }

        midi.clear();
        midiOutputCollector.clear();
        midiMessages.clear();
    }

    std::optional<DirectChain> direct;

    //==============================================================================
    void performInChunks (juce::AudioBuffer<FloatType>& buffer, juce::MidiBuffer& midiMessages,
                          juce::AudioPlayHead* audioPlayHead, int maxSamples)
    {
        const auto numSamples = buffer.getNumSamples();

        for (int chunkStart = 0; chunkStart < numSamples; chunkStart += maxSamples)
        {
            const auto chunkSize = juce::jmin (maxSamples, numSamples - chunkStart);

            // Fewer than 32 channels are referred to without allocating.
            juce::AudioBuffer<FloatType> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(), chunkStart, chunkSize);

            chunkMidi.clear();
            chunkMidi.addEvents (midiMessages, chunkStart, chunkSize, -chunkStart);

            perform (chunk, chunkMidi, audioPlayHead);

            midiMessages.clear (chunkStart, chunkSize);
            midiMessages.addEvents (chunkMidi, 0, chunkSize, chunkStart);
        }
    }

    juce::AudioBuffer<FloatType> renderingBuffer;
    juce::Array<juce::MidiBuffer> midiBuffers;
    juce::MidiBuffer chunkMidi;
    juce::OwnedArray<RenderingOp> ops;

    JUCE_DECLARE_NON_COPYABLE (GraphRenderSequence)
};
} // namespace QuorvelAudio

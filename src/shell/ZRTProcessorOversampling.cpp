/*
 * Wraps three prepared half-band oversamplers (0, 1 and 2 stages) and keeps the MIDI of each chunk
 * aligned with the audio passing through them. processSamplesUp and prepareGraphMidi feed the
 * graph, and processSamplesDown and collectGraphMidi bring its output back to the host rate.
 * takeCollectedMidi then hands the gathered MIDI to the host. Events that the up or down latency
 * pushes past a chunk's end wait in the held buffers for the next chunk. For that reason
 * selectStages empties those buffers when it resets the chosen filters. prepare must run before
 * processing.
 */
#include "shell/ZRTProcessorOversampling.h"

#include <cmath>

ZRTProcessorOversampling::ZRTProcessorOversampling (ZRTProcessorInterface* processorInterface,
                                                    int numInputChannels, int numOutputChannels)
    : ZRTProcessorAccess (processorInterface),
      mNumInputChannels (numInputChannels),
      mNumOutputChannels (numOutputChannels)
{
}

ZRTProcessorOversampling::~ZRTProcessorOversampling() = default;

std::unique_ptr<ZRTHalfBandOversampler> ZRTProcessorOversampling::_makeOversampler (int numChannels, int stages)
{
    // Integer latency on: the fractional part of the filters' delay is made up by a small
    // fractional delay, so that the host's latency compensation and the bypass path line up.
    return std::make_unique<ZRTHalfBandOversampler> (numChannels, stages, true);
}

void ZRTProcessorOversampling::_computeMidiLatencies (const ZRTHalfBandOversampler& oversampler, int& upsamplingLatency,
                                                      int& downsamplingLatency)
{
    double up = 0.0;
    double down = 0.0;
    double factor = 1.0;

    // With 0 stages the loop is skipped and both latencies stay 0.
    for (int stage = 0; stage < oversampler.getNumStages(); ++stage)
    {
        factor *= 2.0;
        const auto orders = oversampler.getStageFilterOrders (stage);
        // Each stage's filter delay is half its order, divided by the running factor to count it
        // in host samples. For up orders 32 then 16, that is 32/2/2 = 8 plus 16/2/4 = 2, giving
        // 10.
        up += 0.5 * orders.mUp / factor;
        down += 0.5 * orders.mDown / factor;
    }

    upsamplingLatency = static_cast<int> (std::round (up));
    downsamplingLatency = static_cast<int> (std::round (down));
}

void ZRTProcessorOversampling::prepare (double hostSampleRate, int hostBlockSize, int stages)
{
    mHostSampleRate = hostSampleRate;
    mHostBlockSize = juce::jmax (1, hostBlockSize);
    // Every configuration gets as many channels as the wider of input and output.
    const int channels = juce::jmax (mNumInputChannels, mNumOutputChannels);

    for (int configuration = 0; configuration < NUM_CONFIGURATIONS; ++configuration)
    {
        auto& entry = mConfigurations[static_cast<size_t> (configuration)];
        // The configuration index is its stage count, so entry 2 holds the 4x oversampler.
        entry.mOversampler = _makeOversampler (channels, configuration);
        entry.mOversampler->initProcessing (mHostBlockSize);
        _computeMidiLatencies (*entry.mOversampler, entry.mUpsamplingLatency, entry.mDownsamplingLatency);
    }

    // MIDI storage is reserved here, so adding events on the audio thread normally finds room
    // already there.
    mOversampledMidi.ensureSize (MIDI_BYTES_RESERVED);
    mHeldInputMidi.ensureSize (HELD_MIDI_BYTES_RESERVED);
    mHeldOutputMidi.ensureSize (HELD_MIDI_BYTES_RESERVED);
    mCollectedOutputMidi.ensureSize (MIDI_BYTES_RESERVED);

    // Set before selectStages, which only records the count until the object is prepared.
    mPrepared = true;
    selectStages (stages);
}

void ZRTProcessorOversampling::selectStages (int stages) noexcept
{
    // Out-of-range counts are clamped, e.g. 5 selects 2 and -1 selects 0.
    mStages = juce::jlimit (0, NUM_CONFIGURATIONS - 1, stages);

    if (! mPrepared)
        return;

    auto& entry = mConfigurations[static_cast<size_t> (mStages)];
    entry.mOversampler->reset();
    mUpsamplingLatency = entry.mUpsamplingLatency;
    mDownsamplingLatency = entry.mDownsamplingLatency;
    // Forgets the last up-sampled channels and drops pending MIDI, whose times were computed with
    // the previous factor and latencies.
    mUpsampledChannels = { nullptr, nullptr };
    mUpsampledLength = 0;

    mOversampledMidi.clear();
    mHeldInputMidi.clear();
    mHeldOutputMidi.clear();
    mCollectedOutputMidi.clear();
}

double ZRTProcessorOversampling::getLatencyInSamples() const noexcept
{
    return getLatencyInSamplesForStages (mStages);
}

double ZRTProcessorOversampling::getLatencyInSamplesForStages (int stages) const noexcept
{
    const auto& entry = mConfigurations[static_cast<size_t> (juce::jlimit (0, NUM_CONFIGURATIONS - 1, stages))];
    // Before prepare there is no oversampler, so every configuration reports 0.
    return entry.mOversampler != nullptr ? static_cast<double> (entry.mOversampler->getLatencyInSamples()) : 0.0;
}

juce::dsp::AudioBlock<float> ZRTProcessorOversampling::processSamplesUp (float* const* channels, int numSamples) noexcept
{
    if (mStages == 0)
    {
        // Without oversampling the framework's stage only copies into its own buffer and back
        // out again: the graph works on the caller's channels instead. They are copied one
        // pointer at a time: the caller has just stored them so, and a load of both at once
        // would wait for those stores to reach the cache.
        mUpsampledChannels[0] = channels[0];
        mUpsampledChannels[1] = channels[1];
        mUpsampledLength = juce::jmax (0, numSamples);
        return juce::dsp::AudioBlock<float> (mUpsampledChannels.data(), 2, static_cast<size_t> (mUpsampledLength));
    }

    auto& oversampler = *mConfigurations[static_cast<size_t> (mStages)].mOversampler;
    const juce::dsp::AudioBlock<const float> input (channels, 2, static_cast<size_t> (numSamples));
    auto upsampled = oversampler.processSamplesUp (input);

    mUpsampledChannels[0] = upsampled.getChannelPointer (0);
    mUpsampledChannels[1] = upsampled.getChannelPointer (1);
    // With 2 stages and 256 input samples this is 1024.
    mUpsampledLength = static_cast<int> (upsampled.getNumSamples());
    return juce::dsp::AudioBlock<float> (mUpsampledChannels.data(), 2, static_cast<size_t> (mUpsampledLength));
}

void ZRTProcessorOversampling::processSamplesDown (float* const* outputChannels, int numChannels, int numSamples) noexcept
{
    if (mStages == 0)
    {
        for (int channel = 0; channel < juce::jlimit (1, 2, numChannels); ++channel)
        {
            const auto* source = mUpsampledChannels[static_cast<size_t> (channel)];

            // When the graph ran in place on the output channels, the source equals the
            // destination and nothing is copied. Otherwise at most the length up-sampled last is
            // copied.
            if (source != nullptr && source != outputChannels[channel])
                juce::FloatVectorOperations::copy (outputChannels[channel], source, juce::jmin (numSamples, mUpsampledLength));
        }

        return;
    }

    auto& oversampler = *mConfigurations[static_cast<size_t> (mStages)].mOversampler;
    juce::dsp::AudioBlock<float> output (outputChannels, static_cast<size_t> (juce::jlimit (1, 2, numChannels)),
                                         static_cast<size_t> (numSamples));
    // The oversampler down-samples from its own buffer, the one the last processSamplesUp
    // returned, into the given channels.
    oversampler.processSamplesDown (output);
}

juce::MidiBuffer& ZRTProcessorOversampling::prepareGraphMidi (const juce::MidiBuffer& hostMidi, int startSample,
                                                              int numSamples, int graphLength) noexcept
{
    // Most blocks carry no MIDI at all: then the graph's buffer, left empty by the block before,
    // is already what this one needs.
    if (hostMidi.isEmpty() && mHeldInputMidi.isEmpty() && mOversampledMidi.isEmpty())
        return mOversampledMidi;

    const int factor = getFactor();
    mOversampledMidi.clear();

    // Events held by the previous chunk come first, at positions already relative to this graph
    // block.
    for (const auto metadata : mHeldInputMidi)
        if (metadata.samplePosition >= 0)
            mOversampledMidi.addEvent (metadata.data, metadata.numBytes, metadata.samplePosition);

    mHeldInputMidi.clear();

    for (const auto metadata : hostMidi)
    {
        const int time = metadata.samplePosition - startSample;

        if (time < 0 || time >= numSamples)
            continue;

        // Without oversampling, times are kept unshifted; an event past the graph length is
        // dropped, not held.
        if (factor == 1)
        {
            if (time < graphLength)
                mOversampledMidi.addEvent (metadata.data, metadata.numBytes, time);
            continue;
        }

        // With factor 4 and an up latency of 10, an event at time 100 lands at (100 + 10) * 4 =
        // 440. With a graph length of 512, one at 120 would land at 520, so it is held at 8 for
        // the next chunk.
        const int oversampledTime = (time + mUpsamplingLatency) * factor;

        if (oversampledTime < graphLength)
            mOversampledMidi.addEvent (metadata.data, metadata.numBytes, oversampledTime);
        else
            mHeldInputMidi.addEvent (metadata.data, metadata.numBytes, oversampledTime - graphLength);
    }

    return mOversampledMidi;
}

void ZRTProcessorOversampling::collectGraphMidi (int startSample, int numSamples) noexcept
{
    const int factor = getFactor();

    for (const auto metadata : mHeldOutputMidi)
        if (metadata.samplePosition >= 0)
            mCollectedOutputMidi.addEvent (metadata.data, metadata.numBytes, startSample + metadata.samplePosition);

    mHeldOutputMidi.clear();

    // mOversampledMidi now holds whatever the graph left in the buffer that prepareGraphMidi
    // returned.
    for (const auto metadata : mOversampledMidi)
    {
        if (factor == 1)
        {
            if (metadata.samplePosition >= 0 && metadata.samplePosition < numSamples)
                mCollectedOutputMidi.addEvent (metadata.data, metadata.numBytes, startSample + metadata.samplePosition);
            continue;
        }

        // With factor 4 and a down latency of 3, graph position 440 maps to 110 + 3 = 113. In a
        // 128-sample chunk, position 508 maps to 130 and is held at 2.
        const int time = metadata.samplePosition / factor + mDownsamplingLatency;

        if (time < numSamples)
            mCollectedOutputMidi.addEvent (metadata.data, metadata.numBytes, startSample + time);
        else
            mHeldOutputMidi.addEvent (metadata.data, metadata.numBytes, time - numSamples);
    }
}

void ZRTProcessorOversampling::takeCollectedMidi (juce::MidiBuffer& hostMidi) noexcept
{
    hostMidi.swapWith (mCollectedOutputMidi);
    // The swap leaves the host's previous events in the collection buffer; clearing them keeps
    // that buffer's storage for the next collection.
    mCollectedOutputMidi.clear();
}

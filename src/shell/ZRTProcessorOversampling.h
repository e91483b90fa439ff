#pragma once

#include "shell/ZRTHalfBandOversampler.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <memory>

/** The processor's oversampling: up-sampling of the two work channels before the graph,
    down-sampling after it, and the conversion of MIDI times between the host rate and the
    oversampled rate.

    All three configurations (0, 1 and 2 stages of 2x half-band FIR) are built and prepared
    together, so that switching between them never allocates; the switch itself is made where
    the graph is prepared again (never on a real-time audio thread). The oversamplers compensate
    their fractional delay, so the latency is a whole number of host samples and the dry path
    of a host bypass can match it exactly. They are ZRTHalfBandOversampler: the framework's
    filters and samples at a fraction of the framework's cost. */
class ZRTProcessorOversampling : public ZRTProcessorAccess
{
public:
    static constexpr int NUM_CONFIGURATIONS = 3;
    static constexpr int MIDI_BYTES_RESERVED = 512;
    static constexpr int HELD_MIDI_BYTES_RESERVED = 128;

    ZRTProcessorOversampling (ZRTProcessorInterface* processorInterface, int numInputChannels, int numOutputChannels);
    ~ZRTProcessorOversampling();

    /** Builds and prepares every configuration for blocks of up to `hostBlockSize` samples and
        selects `stages` (clamped to 0..2). Allocates; not on a real-time audio thread. */
    void prepare (double hostSampleRate, int hostBlockSize, int stages);

    /** Selects an already prepared configuration (clamped to 0..2), resets its filters and
        empties the MIDI buffers. Never allocates. Call with the callback lock held. */
    void selectStages (int stages) noexcept;

    bool isPrepared() const noexcept { return mPrepared; }
    int getStages() const noexcept { return mStages; }
    int getFactor() const noexcept { return 1 << mStages; }
    double getOversampledSampleRate() const noexcept { return mHostSampleRate * getFactor(); }
    int getOversampledBlockSize() const noexcept { return mHostBlockSize * getFactor(); }
    int getHostBlockSize() const noexcept { return mHostBlockSize; }

    /** Latency of the selected configuration in host samples (a whole number). */
    double getLatencyInSamples() const noexcept;
    /** Latency of any configuration (0..2 stages) once prepared. */
    double getLatencyInSamplesForStages (int stages) const noexcept;
    int getUpsamplingLatency() const noexcept { return mUpsamplingLatency; }
    int getDownsamplingLatency() const noexcept { return mDownsamplingLatency; }

    /** Audio thread. Up-samples `numSamples` (at most the prepared block size) of the two
        channels and returns the two oversampled channels (factor x numSamples samples), which
        the graph processes in place. Without oversampling these are `channels` themselves. */
    juce::dsp::AudioBlock<float> processSamplesUp (float* const* channels, int numSamples) noexcept;

    /** Audio thread. Down-samples the channels returned by the last processSamplesUp into
        `numChannels` (1 or 2) output channels of `numSamples` samples. */
    void processSamplesDown (float* const* outputChannels, int numChannels, int numSamples) noexcept;

    /** Audio thread. Fills the graph's MIDI for one chunk: held events first, then the host's
        events that fall into [startSample, startSample + numSamples), moved to the oversampled
        time; events beyond the graph block are held for the next chunk. */
    juce::MidiBuffer& prepareGraphMidi (const juce::MidiBuffer& hostMidi, int startSample, int numSamples,
                                        int graphLength) noexcept;

    /** Audio thread. Moves the graph's MIDI of one chunk back to host time into the output
        collection; events beyond the chunk are held for the next. */
    void collectGraphMidi (int startSample, int numSamples) noexcept;

    /** Audio thread. Replaces the host's MIDI with the collected graph output (no allocation:
        the buffers are swapped) and starts a new collection. */
    void takeCollectedMidi (juce::MidiBuffer& hostMidi) noexcept;

private:
    struct Configuration
    {
        std::unique_ptr<ZRTHalfBandOversampler> mOversampler;
        int mUpsamplingLatency = 0;
        int mDownsamplingLatency = 0;
    };

    static std::unique_ptr<ZRTHalfBandOversampler> _makeOversampler (int numChannels, int stages);
    /** The MIDI time offsets of a configuration: per stage, half its up (or down) filter order
        at that stage's rate, summed in host samples and rounded. */
    static void _computeMidiLatencies (const ZRTHalfBandOversampler& oversampler, int& upsamplingLatency,
                                       int& downsamplingLatency);

    int mNumInputChannels;
    int mNumOutputChannels;
    std::array<Configuration, NUM_CONFIGURATIONS> mConfigurations;
    std::array<float*, 2> mUpsampledChannels { nullptr, nullptr };
    int mUpsampledLength = 0;
    int mStages = 0;
    double mHostSampleRate = 44100.0;
    int mHostBlockSize = 0;
    bool mPrepared = false;
    int mUpsamplingLatency = 0;
    int mDownsamplingLatency = 0;

    juce::MidiBuffer mOversampledMidi;
    juce::MidiBuffer mHeldInputMidi;
    juce::MidiBuffer mHeldOutputMidi;
    juce::MidiBuffer mCollectedOutputMidi;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorOversampling)
};

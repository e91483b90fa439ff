#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/** The dry path of a host bypass: a two-channel ring buffer that delays the input by the
    processor's reported latency, so that switching bypass keeps the timing of the processed
    path.

    The ring's room is reserved at preparation; a later change of the delay (a latency report
    on the audio thread) only moves the read distance within that room and never allocates. */
class ZRTProcessorBypassDelay
{
public:
    /** Extra room reserved beyond the latency known at preparation, in samples, so that a later
        latency report up to this much larger is followed without allocating. */
    static constexpr int DEFAULT_HEADROOM = 8192;

    /** Reserves room for delays up to `maximumDelay` and sets `delay`; zeroes the ring.
        Allocates; not on a real-time audio thread. */
    void prepare (int delay, int maximumDelay);

    /** Sets the delay (clamped to 0..the reserved maximum), zeroes the ring and restarts it.
        Audio thread; never allocates. */
    void setDelay (int delay) noexcept;

    int getDelay() const noexcept { return mDelay; }
    int getMaximumDelay() const noexcept { return juce::jmax (0, mRing.getNumSamples() - 1); }

    /** Zeroes the ring; the next block starts from silence. Audio thread. */
    void clear() noexcept;

    /** Audio thread. Delays `numInputChannels` (1 or 2) channels of `buffer` in place; with one
        input channel and two output channels, channel 1 becomes a copy of channel 0. Other
        channel counts are left untouched. */
    void process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels) noexcept;

private:
    juce::AudioBuffer<float> mRing;
    int mDelay = 0;
    int mLength = 1;
    int mWritePosition = 0;
};

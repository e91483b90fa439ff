/*
 * Delays up to two channels by a set number of samples through a ring buffer, keeping its write
 * position across blocks, and copies a mono input onto the second channel; prepare sizes the ring
 * before setDelay and process are used.
 */
#include "shell/ZRTProcessorBypassDelay.h"

void ZRTProcessorBypassDelay::prepare (int delay, int maximumDelay)
{
    // A delay of d needs d + 1 slots, e.g. 64 needs 65.
    const int room = juce::jmax (0, delay, maximumDelay) + 1;

    // The ring only grows, so a smaller preparation keeps the larger ring.
    if (mRing.getNumChannels() != 2 || mRing.getNumSamples() < room)
        mRing.setSize (2, room);

    setDelay (delay);
}

void ZRTProcessorBypassDelay::setDelay (int delay) noexcept
{
    mDelay = juce::jlimit (0, getMaximumDelay(), delay);
    // With length delay + 1, reading delay steps back wraps once: delay 3, write at 1, read at 2.
    mLength = mDelay + 1;
    // Dropping old samples stops a changed delay from replaying stale audio.
    clear();
}

void ZRTProcessorBypassDelay::clear() noexcept
{
    mRing.clear();
    mWritePosition = 0;
}

void ZRTProcessorBypassDelay::process (juce::AudioBuffer<float>& buffer, int numInputChannels, int numOutputChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();

    if (numInputChannels != 1 && numInputChannels != 2)
        return;

    const int channels = juce::jmin (numInputChannels, buffer.getNumChannels());

    if (numSamples > 0 && mDelay > 0 && channels > 0)
    {
        int position = mWritePosition;

        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            auto* ring = mRing.getWritePointer (channel);
            // Every channel starts at the same position, so they stay aligned.
            position = mWritePosition;

            for (int i = 0; i < numSamples; ++i)
            {
                ring[position] = samples[i];
                int readPosition = position - mDelay;
                if (readPosition < 0)
                    readPosition += mLength;
                samples[i] = ring[readPosition];

                if (++position >= mLength)
                    position = 0;
            }
        }

        mWritePosition = position;
    }

    // A mono input is duplicated onto the right channel.
    if (numInputChannels == 1 && numOutputChannels == 2 && numSamples > 0 && buffer.getNumChannels() > 1)
        buffer.copyFrom (1, 0, buffer, 0, 0, numSamples);
}

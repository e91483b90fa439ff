/*
 * Builds test buffers (a sine, a single impulse, seeded noise) and measures them (RMS, peak,
 * finiteness, peak position, raw bits). Sine and impulse buffers hold the same samples in every
 * channel. Noise channels instead take successive draws from one generator, so channel 1 continues
 * where channel 0 stopped.
 */
#include "support/SignalHelpers.h"

#include <bit>

#include <cmath>
#include <random>

namespace pellix::test
{
juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double sampleRate, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, amplitude * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * i / sampleRate));
    return buffer;
}

juce::AudioBuffer<float> makeImpulse (int channels, int samples, int position, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    // The constructor leaves samples undefined, so clearing is what makes every sample but the
    // impulse zero; a position outside the buffer leaves it silent.
    buffer.clear();
    for (int ch = 0; ch < channels; ++ch)
        if (position >= 0 && position < samples)
            buffer.setSample (ch, position, amplitude);
    return buffer;
}

juce::AudioBuffer<float> makeNoise (int channels, int samples, std::uint32_t seed, float amplitude)
{
    // The same seed yields the same buffer on every run with the same standard library.
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-amplitude, amplitude);
    juce::AudioBuffer<float> buffer (channels, samples);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (ch, i, distribution (generator));
    return buffer;
}

float rmsOf (const juce::AudioBuffer<float>& buffer, int channel)
{
    return buffer.getRMSLevel (channel, 0, buffer.getNumSamples());
}

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    // The largest absolute sample across all channels.
    return buffer.getMagnitude (0, buffer.getNumSamples());
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    // Stops at the first NaN or infinity; an empty buffer counts as finite.
    for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (ch, i)))
                return false;
    return true;
}

int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel)
{
    int best = 0;
    for (int i = 1; i < buffer.getNumSamples(); ++i)
        if (std::abs (buffer.getSample (channel, i)) > std::abs (buffer.getSample (channel, best)))
            best = i;
    return best;
}

std::uint32_t bitsOf (float value)
{
    // -0.0f and +0.0f differ here in the sign bit although they compare equal as floats.
    return std::bit_cast<std::uint32_t> (value);
}
} // namespace pellix::test

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <random>

/** Uniform noise in -amplitude .. amplitude, the same for a seed on every run. */
inline juce::AudioBuffer<float> benchNoise (int channels, int samples, unsigned seed, float amplitude)
{
    juce::AudioBuffer<float> buffer (channels, samples);
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-amplitude, amplitude);

    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < samples; ++i)
            buffer.setSample (c, i, dist (rng));

    return buffer;
}

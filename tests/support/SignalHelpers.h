#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>

namespace pellix::test
{
/** Test signals and level measures shared by every audio test. */
juce::AudioBuffer<float> makeSine (int channels, int samples, double frequency, double sampleRate, float amplitude = 0.5f);
juce::AudioBuffer<float> makeImpulse (int channels, int samples, int position = 0, float amplitude = 1.0f);
juce::AudioBuffer<float> makeNoise (int channels, int samples, std::uint32_t seed, float amplitude = 1.0f);
float rmsOf (const juce::AudioBuffer<float>& buffer, int channel);
float peakOf (const juce::AudioBuffer<float>& buffer);
bool allFinite (const juce::AudioBuffer<float>& buffer);
/** Index of the sample with the largest magnitude in a channel. */
int indexOfPeak (const juce::AudioBuffer<float>& buffer, int channel);
/** A float's bit pattern, for comparisons that must tell -0 from +0 and NaN payloads apart. */
std::uint32_t bitsOf (float value);
} // namespace pellix::test

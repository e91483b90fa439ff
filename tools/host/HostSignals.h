#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace pellix::host
{
/** Generated input signals of the command-line host: "sine[:Hz]", "noise[:seed]", "impulse",
    "sweep" (20 Hz to 20 kHz, logarithmic) and "silence". Each plays at -6 dBFS peak. */
struct SignalSpec
{
    juce::String kind = "sine";
    double parameter = 440.0;
};

/** Parses "kind[:number]"; false for an unknown kind or a bad number. */
bool parseSignalSpec (const juce::String& text, SignalSpec& result);

juce::AudioBuffer<float> makeSignal (const SignalSpec& spec, int numChannels, int numSamples, double sampleRate);

/** Peak and RMS of one channel, in linear gain. */
struct ChannelLevels
{
    float peak = 0.0f;
    float rms = 0.0f;
};

std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& audio);

/** "L peak -6.02 dBFS, rms -9.03 dBFS; R ..." (channels named L, R, then by number). */
juce::String describeLevels (const juce::AudioBuffer<float>& audio);

/** True when every sample of every channel is finite. */
bool isAllFinite (const juce::AudioBuffer<float>& audio);
} // namespace pellix::host

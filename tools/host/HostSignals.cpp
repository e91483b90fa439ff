/*
 * Parses signal specifications of the form kind[:number], generates a buffer holding that signal,
 * and measures a buffer's levels. parseSignalSpec fills the SignalSpec that makeSignal reads: kind
 * picks the waveform, and parameter is the frequency for sine and the seed for noise, defaulting
 * to 440 and 1. measureLevels gives each channel's linear peak and RMS, which describeLevels turns
 * into decibel text, and isAllFinite scans every sample for NaN or infinity.
 */
#include "host/HostSignals.h"

#include <cmath>
#include <random>

namespace pellix::host
{
namespace
{
// Linear gain 0.5, which is 20 * log10 (0.5), about -6.02 dB.
constexpr float kLevel = 0.5f; // -6 dBFS
}

bool parseSignalSpec (const juce::String& text, SignalSpec& result)
{
    // Text before the first colon, or the whole text without one, so "sine" gives kind "sine" with
    // an empty argument and " Sine : 880" gives "sine" and "880".
    const auto kind = text.upToFirstOccurrenceOf (":", false, false).trim().toLowerCase();
    const auto argument = text.fromFirstOccurrenceOf (":", false, false).trim();

    if (! juce::StringArray { "sine", "noise", "impulse", "sweep", "silence" }.contains (kind))
        return false;

    SignalSpec spec;
    spec.kind = kind;
    // 440 Hz for sine and 1 for the other kinds; sweep, impulse and silence never read it.
    spec.parameter = kind == "sine" ? 440.0 : 1.0;

    if (argument.isNotEmpty())
    {
        // Only digits and dots pass, so signs, exponents and spaces are rejected, and a value that
        // reads as zero, such as "0.0", fails too.
        if (! argument.containsOnly ("0123456789.") || argument.getDoubleValue() <= 0.0)
            return false;

        spec.parameter = argument.getDoubleValue();
    }

    // Written only on success, so a failed parse leaves the caller's spec untouched.
    result = spec;
    return true;
}

juce::AudioBuffer<float> makeSignal (const SignalSpec& spec, int numChannels, int numSamples, double sampleRate)
{
    // At least one channel and no negative length; the cleared buffer is what "silence" returns.
    juce::AudioBuffer<float> audio (juce::jmax (1, numChannels), juce::jmax (0, numSamples));
    audio.clear();

    if (spec.kind == "sine")
    {
        // Phase advance in radians per sample: 440 Hz at 48000 Hz gives about 0.0576, and every
        // channel gets the same value.
        const auto step = juce::MathConstants<double>::twoPi * spec.parameter / sampleRate;
        for (int i = 0; i < audio.getNumSamples(); ++i)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.setSample (c, i, kLevel * (float) std::sin (step * i));
    }
    else if (spec.kind == "noise")
    {
        // The parameter is truncated to a 32-bit seed, so a given seed always gives the same
        // noise; channels take successive draws from one generator and so differ.
        std::mt19937 generator ((std::uint32_t) spec.parameter);
        std::uniform_real_distribution<float> distribution (-kLevel, kLevel);
        for (int c = 0; c < audio.getNumChannels(); ++c)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (c, i, distribution (generator));
    }
    else if (spec.kind == "impulse")
    {
        // Each channel gets 1.0 on its first sample, not kLevel; a buffer with no samples stays
        // empty.
        if (audio.getNumSamples() > 0)
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.setSample (c, 0, 1.0f);
    }
    else if (spec.kind == "sweep")
    {
        const auto duration = audio.getNumSamples() / sampleRate;
        const auto ratio = std::log (20000.0 / 20.0);
        for (int i = 0; i < audio.getNumSamples(); ++i)
        {
            const auto t = i / sampleRate;
            // Integral of an exponential frequency 20 * exp (t / duration * ratio), with ratio =
            // ln 1000 (about 6.91), so the sweep starts at 20 Hz and reaches 20000 Hz at the end
            // of the buffer.
            const auto phase = juce::MathConstants<double>::twoPi * 20.0 * duration / ratio * (std::exp (t / duration * ratio) - 1.0);
            for (int c = 0; c < audio.getNumChannels(); ++c)
                audio.setSample (c, i, kLevel * (float) std::sin (phase));
        }
    }

    return audio;
}

std::vector<ChannelLevels> measureLevels (const juce::AudioBuffer<float>& audio)
{
    std::vector<ChannelLevels> levels;

    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        ChannelLevels channel;
        // With no samples every channel keeps 0 for both peak and RMS.
        if (audio.getNumSamples() > 0)
        {
            channel.peak = audio.getMagnitude (c, 0, audio.getNumSamples());
            channel.rms = audio.getRMSLevel (c, 0, audio.getNumSamples());
        }
        levels.push_back (channel);
    }

    return levels;
}

juce::String describeLevels (const juce::AudioBuffer<float>& audio)
{
    const auto levels = measureLevels (audio);
    juce::StringArray parts;

    for (size_t c = 0; c < levels.size(); ++c)
    {
        // Index 0 is "L", 1 is "R", and later channels are numbered from one, so index 2 prints
        // "3".
        const auto name = c == 0 ? juce::String ("L") : c == 1 ? juce::String ("R") : juce::String ((int) c + 1);
        // Gains are floored at -150 dB, so silence prints "-150.00" and 0.5 prints "-6.02".
        auto toDb = [] (float gain) { return juce::String (juce::Decibels::gainToDecibels (gain, -150.0f), 2); };
        parts.add (name + " peak " + toDb (levels[c].peak) + " dBFS, rms " + toDb (levels[c].rms) + " dBFS");
    }

    return parts.joinIntoString ("; ");
}

// Returns false at the first NaN or infinity found; an empty buffer counts as finite.
bool isAllFinite (const juce::AudioBuffer<float>& audio)
{
    for (int c = 0; c < audio.getNumChannels(); ++c)
    {
        const auto* data = audio.getReadPointer (c);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            if (! std::isfinite (data[i]))
                return false;
    }

    return true;
}
} // namespace pellix::host

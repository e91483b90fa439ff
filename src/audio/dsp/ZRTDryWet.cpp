#include "audio/dsp/ZRTDryWet.h"

#include <algorithm>

void ZRTDryWet::prepareToPlay (float sampleRate, float blockSize)
{
    ZRTDSPBase<1>::prepareToPlay (sampleRate, blockSize);

    const auto samples = blockSize > 0.0f ? (int) std::min (blockSize, 1.0e8f) : 0;

    if (mDryBuffer.getNumChannels() != 2 || mDryBuffer.getNumSamples() != samples)
        mDryBuffer.setSize (2, samples);

    if (! mDryBuffer.hasBeenCleared())
        mDryBuffer.clear();
}

void ZRTDryWet::copyDry (const juce::AudioBuffer<float>& source, int numSamples) noexcept
{
    const auto n = std::min (numSamples, mDryBuffer.getNumSamples());

    if (n <= 0 || source.getNumChannels() <= 0)
        return;

    for (int channel = 0; channel < 2; ++channel)
        mDryBuffer.copyFrom (channel, 0, source, std::min (channel, source.getNumChannels() - 1), 0, n);
}

void ZRTDryWet::setTargetWet (float wet) noexcept
{
    if (mSmoothingEnabled)
        mSmoothers[0].setTargetValue (wet);
    else
        mSmoothers[0].setCurrentAndTargetValue (wet);
}

void ZRTDryWet::gainsFor (int law, float m, float& dryGain, float& wetGain) noexcept
{
    if (m <= 0.0f)      { dryGain = 1.0f; wetGain = 0.0f; return; }
    if (m >= 1.0f)      { dryGain = 0.0f; wetGain = 1.0f; return; }

    if (law == linear)  { dryGain = 1.0f - m; wetGain = m; return; }
    if (law == quadratic) { dryGain = 1.0f - m * m; wetGain = (2.0f - m) * m; return; }

    dryGain = 0.0f;
    wetGain = 1.0f;
}

void ZRTDryWet::processBlock (juce::AudioBuffer<float>& wet) noexcept
{
    const auto channels = wet.getNumChannels();

    if (channels <= 0)
        return;

    processBlock (wet.getWritePointer (0), channels > 1 ? wet.getWritePointer (1) : nullptr, wet.getNumSamples());
}

void ZRTDryWet::processBlock (float* left, float* right, int numSamples) noexcept
{
    const auto n = std::min (numSamples, mDryBuffer.getNumSamples());
    const float* dry[2] = { mDryBuffer.getReadPointer (0), mDryBuffer.getReadPointer (1) };
    float* out[2] = { left, right };
    auto& smoother = mSmoothers[0];

    if (! smoother.isSmoothing())
    {
        // A steady mix: the same gains for every sample, so the per-sample work can run as
        // plain loops (same arithmetic, same results).
        const auto m = smoother.getNextValue();
        mMix = m;

        if ((mMixLaw != linear && mMixLaw != quadratic) || m >= 1.0f || n <= 0)
            return;

        float dryGain, wetGain;
        gainsFor (mMixLaw, m, dryGain, wetGain);

        for (int channel = 0; channel < 2; ++channel)
        {
            auto* o = out[channel];
            const auto* d = dry[channel];

            if (o == nullptr)
                continue;

            if (m <= 0.0f)
                std::copy (d, d + n, o);
            else
                for (int i = 0; i < n; ++i)
                    o[i] = d[i] * dryGain + o[i] * wetGain;
        }

        return;
    }

    for (int i = 0; i < n; ++i)
    {
        const auto m = smoother.getNextValue();
        mMix = m;

        if (mMixLaw != linear && mMixLaw != quadratic)
            continue;

        for (int channel = 0; channel < 2; ++channel)
        {
            if (out[channel] == nullptr)
                continue;

            auto& sample = out[channel][i];

            // The ends are exact copies, not products that could round.
            if (m <= 0.0f)
                sample = dry[channel][i];
            else if (m < 1.0f)
            {
                float dryGain, wetGain;
                gainsFor (mMixLaw, m, dryGain, wetGain);
                sample = dry[channel][i] * dryGain + sample * wetGain;
            }
        }
    }

    // Frames without a dry copy still advance the ramp so that it keeps pace with the audio.
    for (int i = n; i < numSamples; ++i)
        mMix = smoother.getNextValue();
}

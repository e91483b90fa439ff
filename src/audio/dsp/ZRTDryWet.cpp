#include "audio/dsp/ZRTDryWet.h"

#include "audio/dsp/ZRTBranchFree.h"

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

template <int Law>
void ZRTDryWet::mixAlong (float* out, const float* dry, const float* mix, int count) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        // gainsFor's gains between the ends; the ends are exact copies, not products that could
        // round (at m >= 1, and for a NaN, the wet sample stays).
        const auto m = mix[i];
        const auto dryGain = Law == linear ? 1.0f - m : 1.0f - m * m;
        const auto wetGain = Law == linear ? m : (2.0f - m) * m;
        const auto mixed = dry[i] * dryGain + out[i] * wetGain;
        out[i] = ZRTBranchFree::pick (m <= 0.0f, dry[i], ZRTBranchFree::pick (m < 1.0f, mixed, out[i]));
    }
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

    // A ramping mix in runs: the ramp's values first (the smoother stepped as a local copy, so
    // its value stays in a register), then each channel mixed along them side by side.
    auto ramp = smoother;
    const auto law = mMixLaw;
    constexpr int runLength = 64;
    float mix[runLength];

    for (int start = 0; start < n; start += runLength)
    {
        const auto count = std::min (runLength, n - start);

        for (int i = 0; i < count; ++i)
            mix[i] = ramp.getNextValue();

        mMix = mix[count - 1];

        for (int channel = 0; channel < 2; ++channel)
        {
            if (out[channel] == nullptr)
                continue;

            if (law == linear)
                mixAlong<linear> (out[channel] + start, dry[channel] + start, mix, count);
            else if (law == quadratic)
                mixAlong<quadratic> (out[channel] + start, dry[channel] + start, mix, count);
        }
    }

    // Frames without a dry copy still advance the ramp so that it keeps pace with the audio.
    for (int i = n; i < numSamples; ++i)
        mMix = ramp.getNextValue();

    smoother = ramp;
}

#pragma once

#include "audio/dsp/ZRTDSPBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** Mixes a stored dry copy with the wet signal in the owner's work buffer, per sample along the
    smoothed wet amount m. Law 0 is linear; law 1 (the default) is dry (1 - m^2) + wet (2 - m) m,
    which gives both 0.75 at m = 0.5. */
class ZRTDryWet : public ZRTDSPBase<1>
{
public:
    enum MixLaw : int { linear = 0, quadratic = 1 };

    ZRTDryWet() = default;

    /** Message thread or a preparing audio thread; allocates when the block size changes. */
    void prepareToPlay (float sampleRate, float blockSize) override;

    /** Audio thread: copies the dry signal (channels 0 and 1) of the coming block. */
    void copyDry (const juce::AudioBuffer<float>& source, int numSamples) noexcept;

    /** Audio thread, once per block: the wet amount 0..1 becomes the smoother's target. */
    void setTargetWet (float wet) noexcept;

    /** Audio thread: mixes the dry copy into the wet buffer in place. Frames beyond the prepared
        block size (which have no dry copy) are left wet. */
    void processBlock (juce::AudioBuffer<float>& wet) noexcept;
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The law's dry and wet gains for a wet amount (outside 0..1 the nearer end). */
    static void gainsFor (int law, float m, float& dryGain, float& wetGain) noexcept;

    juce::AudioBuffer<float>& getDryBuffer() noexcept { return mDryBuffer; }
    void setMixLaw (int law) noexcept { mMixLaw = law; }
    int getMixLaw() const noexcept { return mMixLaw; }
    float getMix() const noexcept { return mMix; }

private:
    /** One channel of a ramping mix: sample i mixed with the dry copy at mix[i]. */
    template <int Law>
    static void mixAlong (float* out, const float* dry, const float* mix, int count) noexcept;

    juce::AudioBuffer<float> mDryBuffer;
    int mMixLaw = quadratic;
    float mMix = 1.0f;
};

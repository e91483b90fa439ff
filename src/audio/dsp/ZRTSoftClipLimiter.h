#pragma once

#include "audio/dsp/ZRTDSPBase.h"
#include "audio/dsp/ZRTDynamicsLegacy.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The output limiter: +0.5 dB, a slow-attack per-channel gain computer, a rational soft clipper
    and -0.5 dB, so the output never exceeds 0.9440609. Mode 1 is the harder character (0 dB
    threshold, 0.1 s attack), mode 2 the softer one (12 dB threshold, ratio 4, 0.2 s attack and a
    cubic drive before the clipper); any other mode leaves the signal untouched.
    Audio thread; never blocks or allocates. */
class ZRTSoftClipLimiter : public ZRTDSPBase<0>
{
public:
    ZRTSoftClipLimiter() = default;

    void prepareToPlay (float sampleRate, float blockSize) override;

    void setMode (int mode) noexcept { mMode = mode; }
    int getMode() const noexcept { return mMode; }

    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;
    /** left and right are two different channels (the block is worked on in passes). */
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The rational clipper: x (27 + x^2) / (27 + 9 x^2) within +-3, +-1 beyond. */
    static float softClip (float x) noexcept;
    /** Mode 2's drive before the clipper: x (1 + x^2 (0.31755 + 0.2033 x^2)). */
    static float cubicDrive (float x) noexcept;

    static constexpr float preGain = 1.0592537f;
    static constexpr float postGain = 0.9440609f;

    ZRTDynamicsLegacy& getDynamics() noexcept { return mDynamics; }

private:
    /** Follower times and curve of the present mode, set every block. */
    void configureForMode() noexcept;

    int mMode = 2;
    ZRTDynamicsLegacy mDynamics;
};

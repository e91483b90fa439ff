#pragma once

#include "audio/dsp/ZRTDSPBase.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** A stereo gain in decibels with a per-sample ramp: 10^(dB/20) down to the fade start
    (-48 dB) and from there a linear fade to silence at the floor (-60 dB). */
class ZRTGain : public ZRTDSPBase<1>
{
public:
    ZRTGain() = default;

    /** Audio thread, once per block: the new gain in dB becomes the smoother's target (or its
        value at once with smoothing disabled). Never blocks. */
    void setTargetDecibels (float decibels) noexcept;

    /** Audio thread: applies the gain to channels 0 and 1 (fewer when the buffer has fewer). */
    void processBlock (juce::AudioBuffer<float>& buffer) noexcept;
    void processBlock (float* left, float* right, int numSamples) noexcept;

    /** The gain law: linear gain for a level in dB, faded to 0 between fadeStart and floor. */
    static float decibelsToGain (float decibels, float floorDecibels, float fadeStartDecibels) noexcept;

    void setFloorDecibels (float decibels) noexcept { mFloorDecibels = decibels; }
    void setFadeStartDecibels (float decibels) noexcept { mFadeStartDecibels = decibels; }
    float getFloorDecibels() const noexcept { return mFloorDecibels; }
    float getFadeStartDecibels() const noexcept { return mFadeStartDecibels; }

    float getGain() const noexcept { return mGain; }
    bool isRamping() const noexcept { return mIsRamping; }

private:
    float mLastDecibels = 0.0f;
    float mGain = 1.0f;
    float mFloorDecibels = -60.0f;
    float mFadeStartDecibels = -48.0f;
    bool mIsRamping = false;
};

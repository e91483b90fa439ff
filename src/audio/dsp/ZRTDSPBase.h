#pragma once

#include "audio/dsp/ZRTSmoothedValue.h"

#include <array>
#include <cmath>
#include <cstddef>

/** The base of the reusable DSP blocks: sample rate, block size and N parameter ramps.
    Blocks are owned by value and prepared in their owner's prepareToPlay. */
template <std::size_t N>
class ZRTDSPBase
{
public:
    ZRTDSPBase() = default;
    virtual ~ZRTDSPBase() = default;

    /** Ramp length of every smoother in seconds: the single-precision value of 256/44100,
        widened, so that 44.1 kHz gives 255 samples. */
    static constexpr double smoothingSeconds = 0.00580498855561018;

    /** Stores the rates and, for each smoother, sets both ramps' length and value 1.0 without a
        ramp. A zero, negative or non-finite sample rate gives ramps of length 0.
        Called where the owner prepares (not concurrently with processing); never allocates. */
    virtual void prepareToPlay (float sampleRate, float blockSize)
    {
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
        mNyquist = 0.5f * sampleRate;

        if constexpr (N > 0)
        {
            const auto steps = rampLengthFor (sampleRate);

            for (auto& smoother : mSmoothers)
            {
                smoother.reset (steps);
                smoother.setBothCurrentAndTargetValue (1.0f);
            }
        }

        mIsPrepared = true;
    }

    /** floor(sampleRate x smoothingSeconds), or 0 for a sample rate that is not positive. */
    static int rampLengthFor (float sampleRate) noexcept
    {
        if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
            return 0;

        return (int) std::floor ((double) sampleRate * smoothingSeconds);
    }

    bool isPrepared() const noexcept { return mIsPrepared; }
    float getSampleRate() const noexcept { return mSampleRate; }
    float getBlockSize() const noexcept { return mBlockSize; }
    float getNyquist() const noexcept { return mNyquist; }

    ZRTSmoothedValue& getSmoother (std::size_t index) noexcept { return mSmoothers[index]; }
    const ZRTSmoothedValue& getSmoother (std::size_t index) const noexcept { return mSmoothers[index]; }

    bool isSmoothingEnabled() const noexcept { return mSmoothingEnabled; }
    void setSmoothingEnabled (bool shouldSmooth) noexcept { mSmoothingEnabled = shouldSmooth; }

protected:
    std::array<ZRTSmoothedValue, N> mSmoothers {};
    bool mIsPrepared = false;
    float mBlockSize = 0.0f;
    float mSampleRate = 44100.0f;
    float mNyquist = 22050.0f;
    bool mSmoothingEnabled = true;
};

#pragma once

#include "audio/dsp/ZRTDSPBase.h"
#include "audio/dsp/ZRTFilterMode.h"
#include "audio/dsp/ZRTIIRCoefficients.h"
#include "audio/dsp/ZRTIIRFilter.h"

#include <algorithm>
#include <array>
#include <cmath>

/** The stereo filter block: one section per channel with smoothed frequency (geometric ramp),
    Q, gain and stereo spread. Coefficients are recomputed every sample while a parameter ramps
    and not at all once the ramps end.

    setParameters and processBlock run on the audio thread and never block or allocate; the
    editor may copy a coefficient set from any thread (a momentarily mixed set only affects
    drawing). */
template <ZRTStages Stages = ZRTStages::One, typename Filter = ZRTIIRFilter>
class ZRTMultiFilter : public ZRTDSPBase<4>
{
public:
    static_assert (Stages == ZRTStages::One, "only single-section filters are built");

    enum SmootherIndex : std::size_t { frequencySmoother = 0, qSmoother = 1, gainSmoother = 2, spreadSmoother = 3 };

    static constexpr float butterworthQ = 0.70710677f;

    ZRTMultiFilter()
    {
        mSmoothers[frequencySmoother].setMultiplicative (true);

        for (int channel = 0; channel < 2; ++channel)
            mFilters[(size_t) channel].setCoefficients (&mCoefficients[(size_t) channel]);
    }

    ZRTMultiFilter (const ZRTMultiFilter&) = delete;
    ZRTMultiFilter& operator= (const ZRTMultiFilter&) = delete;

    void prepareToPlay (float sampleRate, float blockSize) override
    {
        mSampleRate = sampleRate;
        mBlockSize = blockSize;
        mNyquist = 0.5f * sampleRate;

        const auto steps = rampLengthFor (sampleRate);
        for (auto& smoother : mSmoothers)
            smoother.reset (steps);

        mIsPrepared = true;
        reset();

        mMaxFrequency = 0.995f * mNyquist;
        mMode = ZRTFilterMode::Lowpass;
        setAll (22000.0f, butterworthQ, 1.0f, 0.0f);
        mDirty = true;
    }

    /** Zeroes both channels' state and lets each take its set's order. */
    void reset() noexcept
    {
        for (auto& filter : mFilters)
            filter.reset();
    }

    /** New settings for the coming samples; immediate lands them without ramps. */
    void setParameters (ZRTFilterMode mode, float frequency, float q, float gain, float spread, bool immediate) noexcept
    {
        // A NaN frequency falls to the lower limit instead of poisoning the coefficients.
        const auto f = std::isnan (frequency) ? 1.0f : std::clamp (frequency, 1.0f, std::max (mNyquist, 1.0f));
        const float values[4] = { f, q, gain, spread };

        if (immediate || ! mSmoothingEnabled)
        {
            for (std::size_t i = 0; i < 4; ++i)
                if (mSmoothers[i].getTargetValue() != values[i])
                    mDirty = true;

            setAll (f, q, gain, spread);
        }
        else
        {
            for (std::size_t i = 0; i < 4; ++i)
                mSmoothers[i].setTargetValue (values[i]);
        }

        if (mode != mMode)
        {
            mMode = mode;
            mDirty = true;
        }

        if (anySmoothing())
            mDirty = true;
    }

    /** One coefficient step: advance the smoothers, compute both channels' sets, restart a
        channel from silence when its section order changed. */
    void filterUpdateTick (bool = false) noexcept
    {
        const auto F = mSmoothers[frequencySmoother].getNextValue();
        const auto Q = mSmoothers[qSmoother].getNextValue();
        const auto G = mSmoothers[gainSmoother].getNextValue();
        const auto d = mSmoothers[spreadSmoother].getNextValue();

        auto left = F, right = F;

        if (d > 0.0f)       { left = F * (1.0f - d * 0.5f); right = F * (1.0f + 2.0f * d); }
        else if (d < 0.0f)  { left = F * (1.0f - 2.0f * d); right = F * (1.0f + d * 0.5f); }

        left = limitFrequency (left);
        right = limitFrequency (right);

        mCoefficients[0].setCoefficients (mMode, mSampleRate, left, Q, G);

        if (right == left)
            mCoefficients[1] = mCoefficients[0];
        else
            mCoefficients[1].setCoefficients (mMode, mSampleRate, right, Q, G);

        for (int channel = 0; channel < 2; ++channel)
            mFilters[(size_t) channel].followOrder();

        mDirty = anySmoothing();
    }

    /** One stereo frame in place (the per-sample step of processBlock). */
    void processFrame (float& left, float& right) noexcept
    {
        if (mDirty || mActiveStages != 1)
        {
            mActiveStages = 1;
            filterUpdateTick (true);
        }

        left = mFilters[0].processSample (left);
        right = mFilters[1].processSample (right);
    }

    /** Filters both channels in place; a null channel is skipped. */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        for (int i = 0; i < numSamples; ++i)
        {
            if (mDirty || mActiveStages != 1)
            {
                mActiveStages = 1;
                filterUpdateTick (true);
            }

            if (left != nullptr)  left[i] = mFilters[0].processSample (left[i]);
            if (right != nullptr) right[i] = mFilters[1].processSample (right[i]);
        }
    }

    bool needsCoefficientWork() const noexcept { return mDirty || mActiveStages != 1; }

    /** A copy of channel 0's (left) or 1's (right) coefficient set. */
    ZRTIIRCoefficients getCoefficients (int channel) const noexcept { return mCoefficients[(size_t) (channel & 1)]; }
    const Filter& getFilter (int channel) const noexcept { return mFilters[(size_t) (channel & 1)]; }

    ZRTFilterMode getMode() const noexcept { return mMode; }
    bool isDirty() const noexcept { return mDirty; }
    float getMaxFrequency() const noexcept { return mMaxFrequency; }

private:
    float limitFrequency (float f) const noexcept
    {
        if (! (f >= 2.5f))
            return 2.5f;

        return std::min (f, mMaxFrequency);
    }

    bool anySmoothing() const noexcept
    {
        return std::any_of (mSmoothers.begin(), mSmoothers.end(), [] (const ZRTSmoothedValue& s) { return s.isSmoothing(); });
    }

    void setAll (float f, float q, float gain, float spread) noexcept
    {
        mSmoothers[frequencySmoother].setCurrentAndTargetValue (f);
        mSmoothers[qSmoother].setCurrentAndTargetValue (q);
        mSmoothers[gainSmoother].setCurrentAndTargetValue (gain);
        mSmoothers[spreadSmoother].setCurrentAndTargetValue (spread);
    }

    std::array<ZRTIIRCoefficients, 2> mCoefficients {};
    // Only channels 0 and 1 run; 2 and 3 would be a second stage.
    std::array<Filter, 2> mFilters {};
    ZRTFilterMode mMode = ZRTFilterMode::Lowpass;
    bool mDirty = true;
    std::int32_t mActiveStages = 2;
    float mMaxFrequency = 22027.95f;
};

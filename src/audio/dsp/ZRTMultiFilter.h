#pragma once

#include "audio/dsp/ZRTBranchFree.h"
#include "audio/dsp/ZRTDSPBase.h"
#include "audio/dsp/ZRTFilterMode.h"
#include "audio/dsp/ZRTIIRCoefficients.h"
#include "audio/dsp/ZRTIIRFilter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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
        else if (! (values[0] == mSmoothers[0].getTargetValue() && values[1] == mSmoothers[1].getTargetValue()
                    && values[2] == mSmoothers[2].getTargetValue() && values[3] == mSmoothers[3].getTargetValue()))
        {
            // The engine's input filter is set every chunk, nearly always to the targets it
            // already has, where each ramp's tolerant comparison would find nothing to do.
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
        float left, right, q, gain;
        nextFrequencies (left, right, q, gain);
        applyStep (left, right, q, gain);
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

    /** Filters both channels in place; a null channel is skipped. The same steps as
        processFrame for every frame: while a parameter ramps, the coefficient sets of a short
        run of frames are computed first (they do not depend on each other, so their divisions
        overlap) and the sections then step through them; once the ramps end, the sections run
        with fixed sets. */
    void processBlock (float* left, float* right, int numSamples) noexcept
    {
        int done = 0;

        while (done < numSamples && needsCoefficientWork())
        {
            mActiveStages = 1;
            done += processRampingRun (left != nullptr ? left + done : nullptr,
                                       right != nullptr ? right + done : nullptr,
                                       std::min (numSamples - done, ZRTIIRCoefficientRun::capacity));
        }

        if (done < numSamples)
            processSteady (left != nullptr ? left + done : nullptr, right != nullptr ? right + done : nullptr, numSamples - done);
    }

    bool needsCoefficientWork() const noexcept { return mDirty || mActiveStages != 1; }

    /** A copy of channel 0's (left) or 1's (right) coefficient set. */
    ZRTIIRCoefficients getCoefficients (int channel) const noexcept { return mCoefficients[(size_t) (channel & 1)]; }
    const Filter& getFilter (int channel) const noexcept { return mFilters[(size_t) (channel & 1)]; }

    ZRTFilterMode getMode() const noexcept { return mMode; }
    bool isDirty() const noexcept { return mDirty; }
    float getMaxFrequency() const noexcept { return mMaxFrequency; }

private:
    /** Advances the smoothers one step: each channel's limited frequency, Q and gain. */
    void nextFrequencies (float& left, float& right, float& q, float& gain) noexcept
    {
        const auto F = mSmoothers[frequencySmoother].getNextValue();
        q = mSmoothers[qSmoother].getNextValue();
        gain = mSmoothers[gainSmoother].getNextValue();
        const auto d = mSmoothers[spreadSmoother].getNextValue();
        channelFrequencies (F, d, mMaxFrequency, left, right);
    }

    /** The spread d splits the frequency F between the channels, each limited to 2.5 Hz ..
        maxFrequency (a NaN to the lower end). Branch-free, so that a run of frames is worked on
        side by side. */
    static void channelFrequencies (float F, float d, float maxFrequency, float& left, float& right) noexcept
    {
        const auto up = d > 0.0f, down = d < 0.0f;
        const auto leftUp = F * (1.0f - d * 0.5f), rightUp = F * (1.0f + 2.0f * d);
        const auto leftDown = F * (1.0f - 2.0f * d), rightDown = F * (1.0f + d * 0.5f);
        left = limitFrequency (ZRTBranchFree::pick (up, leftUp, ZRTBranchFree::pick (down, leftDown, F)), maxFrequency);
        right = limitFrequency (ZRTBranchFree::pick (up, rightUp, ZRTBranchFree::pick (down, rightDown, F)), maxFrequency);
    }

    static float limitFrequency (float f, float maxFrequency) noexcept
    {
        const auto low = ! (f >= 2.5f), high = maxFrequency < f;
        return ZRTBranchFree::pick (low, 2.5f, ZRTBranchFree::pick (high, maxFrequency, f));
    }

    /** The smoothers' values for up to maxFrames (at least 1) frames, one step per frame, ending
        with the frame after which none ramps any more. A smoother that has ended gives its target
        for the remaining frames, as its steps would. Returns the number of frames. */
    int advanceSmoothers (float* const (&values)[4], int maxFrames) noexcept
    {
        int steps[4] {};
        int frames = 1;

        for (std::size_t s = 0; s < 4; ++s)
        {
            // Stepped as a local copy: its value stays in a register instead of going through
            // memory (the stores to values could alias it) on every step.
            auto smoother = mSmoothers[s];
            auto* v = values[s];
            int j = 0;

            do
                v[j++] = smoother.getNextValue();
            while (j < maxFrames && smoother.isSmoothing());

            mSmoothers[s] = smoother;
            steps[s] = j;
            frames = std::max (frames, j);
        }

        for (std::size_t s = 0; s < 4; ++s)
            std::fill (values[s] + steps[s], values[s] + frames, values[s][steps[s] - 1]);

        return frames;
    }

    /** Both channels' sets for one frame; a channel whose section order changed restarts from
        silence. */
    void applyStep (float left, float right, float q, float gain) noexcept
    {
        mCoefficients[0].setCoefficients (mMode, mSampleRate, left, q, gain);

        if (right == left)
            mCoefficients[1] = mCoefficients[0];
        else
            mCoefficients[1].setCoefficients (mMode, mSampleRate, right, q, gain);

        for (auto& filter : mFilters)
            filter.followOrder();
    }

    /** Up to a run's capacity of frames while the coefficients change every frame: stops after
        the frame whose step ended the ramps. Returns the frames done. */
    int processRampingRun (float* left, float* right, int maxFrames) noexcept
    {
        constexpr auto capacity = ZRTIIRCoefficientRun::capacity;
        float frequencies[capacity], qs[capacity], gains[capacity], spreads[capacity];
        float leftFrequency[capacity], rightFrequency[capacity];

        const auto frames = advanceSmoothers ({ frequencies, qs, gains, spreads }, maxFrames);
        mDirty = anySmoothing();

        // The channel frequencies and setCoefficients' input checks: mode and sample rate once,
        // Q and frequencies for the whole run at once.
        const auto sampleRate = (double) mSampleRate;
        const auto maxFrequency = mMaxFrequency;
        int rejected = 0, apart = 0;

        for (int i = 0; i < frames; ++i)
        {
            float l, r;
            channelFrequencies (frequencies[i], spreads[i], maxFrequency, l, r);
            leftFrequency[i] = l;
            rightFrequency[i] = r;

            constexpr auto largest = std::numeric_limits<float>::max();
            const auto qRejected = ! (qs[i] > 0.0f);
            const auto leftRejected = ! (std::abs (l) <= largest), rightRejected = ! (std::abs (r) <= largest);
            rejected |= (int) qRejected | (int) leftRejected | (int) rightRejected;
            apart |= (int) (l != r);
        }

        const auto accepted = rejected == 0 && ZRTIIRCoefficients::acceptsInputs (mMode, sampleRate, 1000.0, 1.0);
        const auto spreadApart = apart != 0;

        if (! accepted)
        {
            // Some set stays as it was (a Q that is not positive): step frame by frame.
            for (int i = 0; i < frames; ++i)
            {
                applyStep (leftFrequency[i], rightFrequency[i], qs[i], gains[i]);
                if (left != nullptr)  left[i] = mFilters[0].processSample (left[i]);
                if (right != nullptr) right[i] = mFilters[1].processSample (right[i]);
            }

            return frames;
        }

        ZRTIIRCoefficientRun leftRun, rightRun;
        ZRTIIRCoefficients::computeRun (mMode, sampleRate, leftFrequency, qs, gains, frames, leftRun);

        if (spreadApart)
            ZRTIIRCoefficients::computeRun (mMode, sampleRate, rightFrequency, qs, gains, frames, rightRun);

        const auto& rightSets = spreadApart ? rightRun : leftRun;

        // Every set of the run has the mode's order, so a restart can only happen before its
        // first frame; the stored sets are the last frame's.
        const auto last = frames - 1;
        const auto order = ZRTIIRCoefficients::orderOf (mMode);
        storeSet (mCoefficients[0], leftRun, last, order);
        storeSet (mCoefficients[1], rightSets, last, order);

        for (auto& filter : mFilters)
            filter.followOrder();

        if (left != nullptr && right != nullptr)
            Filter::processStereoRun (mFilters[0], mFilters[1], left, right, leftRun, rightSets, frames);
        else if (left != nullptr)
            mFilters[0].processRun (left, leftRun, frames);
        else if (right != nullptr)
            mFilters[1].processRun (right, rightSets, frames);

        return frames;
    }

    /** Frames with fixed coefficient sets. */
    void processSteady (float* left, float* right, int numSamples) noexcept
    {
        if (left != nullptr && right != nullptr)
            Filter::processStereoBlock (mFilters[0], mFilters[1], left, right, numSamples);
        else if (left != nullptr)
            mFilters[0].processBlock (left, numSamples);
        else if (right != nullptr)
            mFilters[1].processBlock (right, numSamples);
    }

    static void storeSet (ZRTIIRCoefficients& set, const ZRTIIRCoefficientRun& run, int index, std::int64_t order) noexcept
    {
        set.b0 = run.b0[index];
        set.b1 = run.b1[index];
        set.b2 = run.b2[index];
        set.a1 = run.a1[index];
        set.a2 = run.a2[index];
        set.order = order;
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

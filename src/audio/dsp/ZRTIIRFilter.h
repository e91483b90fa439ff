#pragma once

#include "audio/dsp/ZRTIIRCoefficients.h"

#include <cstdint>

/** One section on one channel, transposed direct form II in double precision. The coefficient
    set is owned elsewhere (by the multi-filter) and only pointed at. Audio thread. */
class ZRTIIRFilter
{
public:
    ZRTIIRFilter() = default;

    void setCoefficients (const ZRTIIRCoefficients* coefficients) noexcept { mCoefficients = coefficients; }
    const ZRTIIRCoefficients* getCoefficients() const noexcept { return mCoefficients; }

    float processSample (float input) noexcept
    {
        const auto& k = *mCoefficients;
        return step (k.b0, k.b1, k.b2, k.a1, k.a2, input, mState1, mState2);
    }

    /** Filters count samples in place with the set pointed at (which must stay as it is meanwhile):
        the same steps as processSample, with the state held in registers. */
    void processBlock (float* samples, int count) noexcept
    {
        const auto k = *mCoefficients;
        auto s1 = mState1, s2 = mState2;

        for (int i = 0; i < count; ++i)
            samples[i] = step (k.b0, k.b1, k.b2, k.a1, k.a2, samples[i], s1, s2);

        mState1 = s1;
        mState2 = s2;
    }

    /** Filters count samples in place, sample i with set i of the run (the set pointed at is not
        read). */
    void processRun (float* samples, const ZRTIIRCoefficientRun& k, int count) noexcept
    {
        auto s1 = mState1, s2 = mState2;

        for (int i = 0; i < count; ++i)
            samples[i] = step (k.b0[i], k.b1[i], k.b2[i], k.a1[i], k.a2[i], samples[i], s1, s2);

        mState1 = s1;
        mState2 = s2;
    }

    /** Two channels through their sections side by side (their recursions are independent, so
        they overlap in the pipeline); otherwise as processBlock / processRun. */
    static void processStereoBlock (ZRTIIRFilter& left, ZRTIIRFilter& right, float* l, float* r, int count) noexcept
    {
        const auto kl = *left.mCoefficients, kr = *right.mCoefficients;
        auto l1 = left.mState1, l2 = left.mState2, r1 = right.mState1, r2 = right.mState2;

        for (int i = 0; i < count; ++i)
        {
            l[i] = step (kl.b0, kl.b1, kl.b2, kl.a1, kl.a2, l[i], l1, l2);
            r[i] = step (kr.b0, kr.b1, kr.b2, kr.a1, kr.a2, r[i], r1, r2);
        }

        left.mState1 = l1; left.mState2 = l2;
        right.mState1 = r1; right.mState2 = r2;
    }

    static void processStereoRun (ZRTIIRFilter& left, ZRTIIRFilter& right, float* l, float* r,
                                  const ZRTIIRCoefficientRun& kl, const ZRTIIRCoefficientRun& kr, int count) noexcept
    {
        auto l1 = left.mState1, l2 = left.mState2, r1 = right.mState1, r2 = right.mState2;

        for (int i = 0; i < count; ++i)
        {
            l[i] = step (kl.b0[i], kl.b1[i], kl.b2[i], kl.a1[i], kl.a2[i], l[i], l1, l2);
            r[i] = step (kr.b0[i], kr.b1[i], kr.b2[i], kr.a1[i], kr.a2[i], r[i], r1, r2);
        }

        left.mState1 = l1; left.mState2 = l2;
        right.mState1 = r1; right.mState2 = r2;
    }

    /** Zeroes the state and takes the set's present order. */
    void reset() noexcept
    {
        mState1 = mState2 = 0.0;
        if (mCoefficients != nullptr)
            mOrder = mCoefficients->order;
    }

    /** When the set's order differs from the one last seen, takes it and restarts from silence
        (first- and second-order states do not carry over). */
    void followOrder() noexcept
    {
        if (mCoefficients != nullptr && mCoefficients->order != mOrder)
        {
            mOrder = mCoefficients->order;
            mState1 = mState2 = 0.0;
        }
    }

    double getState1() const noexcept { return mState1; }
    double getState2() const noexcept { return mState2; }
    std::int64_t getOrder() const noexcept { return mOrder; }

private:
    /** One transposed direct form II step: the section's arithmetic, in this order. */
    static float step (double b0, double b1, double b2, double a1, double a2, float input, double& state1, double& state2) noexcept
    {
        const auto x = (double) input;
        const auto y = b0 * x + state1;
        state1 = b1 * x - a1 * y + state2;
        state2 = b2 * x - a2 * y;
        return (float) y;
    }

    const ZRTIIRCoefficients* mCoefficients = nullptr;
    double mState1 = 0.0;
    double mState2 = 0.0;
    std::int64_t mOrder = 0;
};

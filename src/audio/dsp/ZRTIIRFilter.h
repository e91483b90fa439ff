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
        const auto x = (double) input;
        const auto y = k.b0 * x + mState1;
        mState1 = k.b1 * x - k.a1 * y + mState2;
        mState2 = k.b2 * x - k.a2 * y;
        return (float) y;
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
    const ZRTIIRCoefficients* mCoefficients = nullptr;
    double mState1 = 0.0;
    double mState2 = 0.0;
    std::int64_t mOrder = 0;
};

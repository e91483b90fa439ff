#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp).
#include "audio/dsp/ZRTSymmetricSum.h"

#include <xsimd/xsimd.hpp>

/** Four vectors of sums per pass keep the adders busy while each sum waits for its last add;
    then one vector at a time, then the reference for the last few outputs. */
template <typename Arch>
void zrtSymmetricSum (const float* base, int span, const float* taps, int numTaps, float* out, int count) noexcept
{
    using Floats = xsimd::batch<float, Arch>;
    constexpr int lanes = (int) Floats::size;
    int i = 0;

    for (; i + 4 * lanes <= count; i += 4 * lanes)
    {
        Floats sum0 (0.0f), sum1 (0.0f), sum2 (0.0f), sum3 (0.0f);

        for (int j = 0; j < numTaps; ++j)
        {
            const Floats tap (taps[j]);
            const float* older = base + i + j;
            const float* newer = base + i + span - j;
            sum0 = sum0 + (Floats::load_unaligned (older) + Floats::load_unaligned (newer)) * tap;
            sum1 = sum1 + (Floats::load_unaligned (older + lanes) + Floats::load_unaligned (newer + lanes)) * tap;
            sum2 = sum2 + (Floats::load_unaligned (older + 2 * lanes) + Floats::load_unaligned (newer + 2 * lanes)) * tap;
            sum3 = sum3 + (Floats::load_unaligned (older + 3 * lanes) + Floats::load_unaligned (newer + 3 * lanes)) * tap;
        }

        sum0.store_unaligned (out + i);
        sum1.store_unaligned (out + i + lanes);
        sum2.store_unaligned (out + i + 2 * lanes);
        sum3.store_unaligned (out + i + 3 * lanes);
    }

    for (; i + lanes <= count; i += lanes)
    {
        Floats sum (0.0f);

        for (int j = 0; j < numTaps; ++j)
            sum = sum + (Floats::load_unaligned (base + i + j) + Floats::load_unaligned (base + i + span - j)) * Floats (taps[j]);

        sum.store_unaligned (out + i);
    }

    zrtSymmetricSumScalar<Arch> (base, span, taps, numTaps, out, i, count);
}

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
        Floats sums[4] = { Floats (0.0f), Floats (0.0f), Floats (0.0f), Floats (0.0f) };

        for (int j = 0; j < numTaps; ++j)
        {
            const Floats tap (taps[j]);
            const float* older = base + i + j;
            const float* newer = base + i + span - j;

            for (int k = 0; k < 4; ++k)
                sums[k] = sums[k] + (Floats::load_unaligned (older + k * lanes) + Floats::load_unaligned (newer + k * lanes)) * tap;
        }

        for (int k = 0; k < 4; ++k)
            sums[k].store_unaligned (out + i + k * lanes);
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

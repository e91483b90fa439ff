#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

/** The even-tap sum of a half-band filter for `count` consecutive outputs:
       out[i] = 0 + (base[i + j] + base[i + span - j]) * taps[j]   for j = 0 .. numTaps - 1
   with base[i + span] the newest sample of output i. This is the framework's sum (its older
   state sample first in each pair, the taps in ascending order); the vector kernel gives each
   lane one output and keeps that order, and multiplies and adds separately, so every lane
   rounds exactly as the scalar reference does. */
struct ZRTSymmetricSumKernel
{
    void (*sum) (const float* base, int span, const float* taps, int numTaps, float* out, int count) noexcept;
};

/** The scalar reference, outputs [from, count). */
template <typename Arch>
inline void zrtSymmetricSumScalar (const float* base, int span, const float* taps, int numTaps, float* out, int from,
                                   int count) noexcept
{
    for (int i = from; i < count; ++i)
    {
        float sum = 0.0f;

        for (int j = 0; j < numTaps; ++j)
            sum += (base[i + j] + base[i + span - j]) * taps[j];

        out[i] = sum;
    }
}

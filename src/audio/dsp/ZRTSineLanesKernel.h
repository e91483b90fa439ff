#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp).
#include "audio/dsp/ZRTSineLanes.h"
#include "audio/dsp/ZRTVectorLanes.h"

namespace ZRTSineLanesKernel
{
using namespace ZRTSineLanes;

/** Bhaskara's sine as approximateSine computes it, both halves worked out and the right one
    kept per lane. */
template <typename Arch>
inline ZRTVectorLanes::Floats<Arch> approximateSines (const ZRTVectorLanes::Floats<Arch>& angle) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    const F zero (0.0f);
    const auto positive = angle > zero;
    const auto above = (F (pi) - angle) * angle;
    const auto below = (angle + F (pi)) * (zero - angle);
    const auto p = xsimd::select (positive, above, below);
    const auto numerator = xsimd::select (positive, F (16.0f) * p, F (-16.0f) * p);
    return numerator / (F (49.348026f) - F (4.0f) * p);
}

/** fractionOf and tableSine of a vector of positions: looping phases keep v - floor (v) within
    [0, 1); the others reach 1 at a whole non-zero v. (max and min pass a NaN through where
    std::clamp does.) x is the fraction, the result the table sine. */
template <typename Arch>
inline ZRTVectorLanes::Floats<Arch> tableSines (const ZRTVectorLanes::Floats<Arch>& v, const xsimd::batch_bool<float, Arch>& looping,
                                                const float* table, ZRTVectorLanes::Floats<Arch>& x) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    using I = ZRTVectorLanes::Ints<Arch>;
    const F one (1.0f), zero (0.0f);
    const I wrap (tableSize - 1);
    const auto floorV = xsimd::floor (v);
    const auto rest = v - floorV;
    const auto looped = xsimd::min (F (largestBelowOne), xsimd::max (zero, rest));
    const auto atWhole = (v == floorV) & (v != zero);
    const auto unlooped = xsimd::select (atWhole, one, rest);
    x = xsimd::select (looping, looped, unlooped);
    const auto scaled = F ((float) tableSize) * x;
    const auto whole = xsimd::to_int (scaled);
    const auto f = scaled - xsimd::to_float (whole);
    const auto lower = F::gather (table, whole & wrap);
    const auto upper = F::gather (table, (whole + I (1)) & wrap);
    return (one - f) * lower + f * upper;
}

template <typename Arch>
void evaluateMixed (Mixed& lanes, const float* table) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    constexpr auto width = F::size;
    const F one (1.0f), half (0.5f), zero (0.0f), twoPiV (twoPi), piV (pi);

    for (std::size_t i = 0; i < lanes.count; i += width)
    {
        F x;
        const auto s = tableSines<Arch> (F::load_aligned (lanes.position + i), F::load_aligned (lanes.looping + i) != zero, table, x);

        if (! lanes.anyRandom)
        {
            s.store_aligned (lanes.value + i);
            continue;
        }

        const auto a = F::load_aligned (lanes.a + i), b = F::load_aligned (lanes.b + i);
        const auto pa = F::load_aligned (lanes.pa + i), pb = F::load_aligned (lanes.pb + i);
        const auto r = F::load_aligned (lanes.amount + i);

        const auto q0 = x + F (0.75f);
        const auto q = xsimd::select (q0 > one, q0 - one, q0);
        const auto w = half - half * approximateSines<Arch> (twoPiV * q - piV);
        const auto X = (one - s) * pa + s * a;

        const auto past = x > half;
        const auto p = xsimd::select (past, x - half, x + half);
        const auto Z = (one - p) * xsimd::select (past, b, pb) + p * xsimd::select (past, a, pa);

        const auto mixed = w * X + (one - w) * Z;
        const auto random = half - half * approximateSines<Arch> (mixed * twoPiV - piV);
        const auto blended = (one - r) * s + r * random;

        // Without a random amount the plain table sine, whatever the variation came to.
        xsimd::select (r == zero, s, blended).store_aligned (lanes.value + i);
    }
}

template <typename Arch>
void evaluatePlain (Plain& lanes, std::size_t count, const float* table) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    using ZRTVectorLanes::laneByLane;
    constexpr auto width = F::size;
    const F zero (0.0f), one (1.0f), minusOne (-1.0f);

    for (std::size_t i = 0; i < count; i += width)
    {
        F x;
        const auto looping = lanes.uniform ? xsimd::batch_bool<float, Arch> (true) : laneByLane<Arch> (lanes.looping + i) != zero;
        // Only the last vector's positions can still be on their way to the cache.
        const auto position = i + width < count ? F::load_aligned (lanes.position + i) : laneByLane<Arch> (lanes.position + i);
        const auto s = tableSines<Arch> (position, looping, table, x);
        s.store_aligned (lanes.shape + i);

        // applyDepth: value x depth, less max (depth, -1) for a negative depth.
        const auto depth = lanes.uniform ? one : laneByLane<Arch> (lanes.depth + i);
        const auto scaled = s * depth;
        const auto inverted = scaled - xsimd::max (depth, minusOne);
        const auto out = xsimd::select (depth >= zero, scaled, inverted);

        // std::clamp (out, 0, 1), NaN and -0 kept as it keeps them.
        const auto clamped = xsimd::min (one, xsimd::max (zero, out));
        (clamped * (lanes.uniform ? one : laneByLane<Arch> (lanes.gain + i))).store_aligned (lanes.value + i);
    }
}

template <typename Arch>
void copyValues (const float* values, float* out, std::size_t count) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    std::size_t k = 0;

    for (; k + F::size <= count; k += F::size)
        F::load_aligned (values + k).store_unaligned (out + k);

    for (; k < count; ++k)
        out[k] = values[k];
}

template <typename Arch>
constexpr ZRTSineKernels kernelsOf() noexcept
{
    return { (int) ZRTVectorLanes::Floats<Arch>::size, &evaluateMixed<Arch>, &evaluatePlain<Arch>, &copyValues<Arch> };
}
} // namespace ZRTSineLanesKernel

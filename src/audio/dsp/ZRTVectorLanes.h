#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp), after xsimd.
#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <utility>

/** Lane moves the kernels need beyond xsimd 8's portable operations, which has no lane
    extraction into a register and no permutation by indices known only at run time. Written
    per architecture; everything else in the kernels is written once. */
namespace ZRTVectorLanes
{
template <typename Arch>
using Floats = xsimd::batch<float, Arch>;
template <typename Arch>
using Ints = xsimd::batch<std::int32_t, Arch>;

/** 0, 1, 2, ... lane by lane. */
struct LaneIndex
{
    static constexpr std::int32_t get (std::size_t index, std::size_t) noexcept { return (std::int32_t) index; }
};

/** Each lane takes the one before it; lane 0 is replaced. */
struct PreviousLane
{
    static constexpr std::uint32_t get (std::size_t index, std::size_t) noexcept { return index == 0 ? 0u : (std::uint32_t) index - 1u; }
};

struct FirstLaneOnly
{
    static constexpr bool get (std::size_t index, std::size_t) noexcept { return index == 0; }
};

template <typename Arch>
inline Ints<Arch> laneIndices() noexcept
{
    return xsimd::make_batch_constant<Ints<Arch>, LaneIndex>();
}

/** The lanes of y moved up by one, with `first` in lane 0. */
template <typename Arch>
inline Floats<Arch> shiftedUp (const Floats<Arch>& y, float first) noexcept
{
    const auto moved = xsimd::swizzle (y, xsimd::make_batch_constant<xsimd::batch<std::uint32_t, Arch>, PreviousLane>());
    return xsimd::select (xsimd::make_batch_bool_constant<Floats<Arch>, FirstLaneOnly>(), Floats<Arch> (first), moved);
}

/** A vector from values just written one by one, loaded one by one: a vector load of values
    still in the store buffer cannot take them from there and waits until every older store has
    reached the cache. */
template <typename Arch, typename Value, std::size_t... lane>
inline xsimd::batch<Value, Arch> laneByLane (const Value* values, std::index_sequence<lane...>) noexcept
{
    return xsimd::batch<Value, Arch> { values[lane]... };
}

template <typename Arch, typename Value>
inline xsimd::batch<Value, Arch> laneByLane (const Value* values) noexcept
{
    return laneByLane<Arch> (values, std::make_index_sequence<xsimd::batch<Value, Arch>::size>());
}

/** Lane masks of one lane type as the other's (the lanes' values are small whole numbers). */
template <typename Arch>
inline xsimd::batch_bool<float, Arch> asFloatMask (const xsimd::batch_bool<std::int32_t, Arch>& mask) noexcept
{
    return xsimd::to_float (xsimd::select (mask, Ints<Arch> (1), Ints<Arch> (0))) != Floats<Arch> (0.0f);
}

template <typename Arch>
inline xsimd::batch_bool<std::int32_t, Arch> asIntMask (const xsimd::batch_bool<float, Arch>& mask) noexcept
{
    return xsimd::to_int (xsimd::select (mask, Floats<Arch> (1.0f), Floats<Arch> (0.0f))) != Ints<Arch> (0);
}

/** The first and last lanes, and reading pairs of neighbouring samples from a window of the
    line: window[offset] and window[offset + 1] for each lane's offset. pickPairs returns false
    where the offsets ask for more than the architecture's permutations can pick (the caller then
    reads lane by lane); windowSize is how many samples of the window it may load. */
template <typename Arch>
struct Moves;

#if XSIMD_WITH_SSE2
template <>
struct Moves<xsimd::sse2>
{
    using F = Floats<xsimd::sse2>;
    using I = Ints<xsimd::sse2>;

    static float last (const F& v) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 3, 3, 3))); }
    static std::int32_t first (const I& v) noexcept { return _mm_cvtsi128_si32 (v); }
    static std::int32_t last (const I& v) noexcept { return _mm_cvtsi128_si32 (_mm_shuffle_epi32 (v, _MM_SHUFFLE (3, 3, 3, 3))); }

    // Without a permutation by register: only the pairs of a group whose reads are contiguous
    // (every lane one sample on from the one before), loaded straight.
    static constexpr int windowSize = 8;

    static bool pickPairs (const float* window, const I& offsets, F& a, F& b) noexcept
    {
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (offsets, _mm_setr_epi32 (1, 2, 3, 4)))) != 0xF)
            return false;

        a = _mm_loadu_ps (window + 1);
        b = _mm_loadu_ps (window + 2);
        return true;
    }
};
#endif

#if XSIMD_WITH_AVX2
template <>
struct Moves<xsimd::avx2>
{
    using F = Floats<xsimd::avx2>;
    using I = Ints<xsimd::avx2>;

    static float last (const F& v) noexcept { return _mm_cvtss_f32 (_mm_permute_ps (_mm256_extractf128_ps (v, 1), _MM_SHUFFLE (3, 3, 3, 3))); }
    static std::int32_t first (const I& v) noexcept { return _mm_cvtsi128_si32 (_mm256_castsi256_si128 (v)); }
    static std::int32_t last (const I& v) noexcept { return _mm_extract_epi32 (_mm256_extracti128_si256 (v, 1), 3); }

    // Two vectors, each lane picking from both by permutation and blend.
    static constexpr int windowSize = 16;

    static bool pickPairs (const float* window, const I& offsets, F& a, F& b) noexcept
    {
        const auto outside = _mm256_or_si256 (_mm256_cmpgt_epi32 (_mm256_setzero_si256(), offsets),
                                              _mm256_cmpgt_epi32 (offsets, _mm256_set1_epi32 (windowSize - 2)));
        if (_mm256_testz_si256 (outside, outside) == 0)
            return false;

        const auto seven = _mm256_set1_epi32 (7);
        const auto lower = _mm256_loadu_ps (window);
        const auto upper = _mm256_loadu_ps (window + 8);
        const auto nextOffsets = _mm256_add_epi32 (offsets, _mm256_set1_epi32 (1));
        a = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, offsets), _mm256_permutevar8x32_ps (upper, offsets),
                              _mm256_castsi256_ps (_mm256_cmpgt_epi32 (offsets, seven)));
        b = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, nextOffsets), _mm256_permutevar8x32_ps (upper, nextOffsets),
                              _mm256_castsi256_ps (_mm256_cmpgt_epi32 (nextOffsets, seven)));
        return true;
    }
};
#endif

#if XSIMD_WITH_AVX512F
template <>
struct Moves<xsimd::avx512f>
{
    using F = Floats<xsimd::avx512f>;
    using I = Ints<xsimd::avx512f>;

    // The zero-masked forms: GCC 12's plain ones pass an uninitialised vector through, and warn.
    static float last (const F& v) noexcept { return _mm_cvtss_f32 (_mm_permute_ps (_mm512_maskz_extractf32x4_ps (0xF, v, 3), _MM_SHUFFLE (3, 3, 3, 3))); }
    static std::int32_t first (const I& v) noexcept { return _mm_cvtsi128_si32 (_mm512_maskz_extracti32x4_epi32 (0xF, v, 0)); }
    static std::int32_t last (const I& v) noexcept { return _mm_extract_epi32 (_mm512_maskz_extracti32x4_epi32 (0xF, v, 3), 3); }

    // Two vectors, each lane picking its pair from both in one permutation.
    static constexpr int windowSize = 32;

    static bool pickPairs (const float* window, const I& offsets, F& a, F& b) noexcept
    {
        if ((_mm512_cmplt_epi32_mask (offsets, _mm512_setzero_si512()) | _mm512_cmpgt_epi32_mask (offsets, _mm512_set1_epi32 (windowSize - 2))) != 0)
            return false;

        const auto lower = _mm512_loadu_ps (window);
        const auto upper = _mm512_loadu_ps (window + 16);
        a = _mm512_permutex2var_ps (lower, offsets, upper);
        b = _mm512_permutex2var_ps (lower, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (1)), upper);
        return true;
    }
};
#endif
} // namespace ZRTVectorLanes

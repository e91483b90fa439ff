#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp), after xsimd.
#include <xsimd/xsimd.hpp>

#include <cstdint>
#include <type_traits>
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
#if XSIMD_WITH_SSE2
    // Without a blend instruction, a move of the low lane is cheaper than a select.
    if constexpr (std::is_same_v<Arch, xsimd::sse2>)
        return _mm_move_ss (_mm_shuffle_ps (y, y, _MM_SHUFFLE (2, 1, 0, 0)), _mm_set_ss (first));
#endif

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

/** The last lane, and reading a group's pairs of neighbouring samples, line[index[k]] and
    line[index[k] + 1] (index before wrapping at the line end, whole the delays' whole samples):
    readPairs returns false where the architecture cannot read them in a few vector loads (the
    caller then reads lane by lane). */
template <typename Arch>
struct Moves;

/** readPairs with a permutation by register: the reads of a group lie within a window of two
    vectors unless the delay moves by more than about a sample per frame. The delay is linear
    over the group, so the lowest position is at either end, give or take one. The window is
    loaded whole and each lane picks its pair (pick), which costs the same whether or not the
    group straddles a sample boundary. */
template <typename Arch, typename Pick>
inline bool readPairsFromWindow (const float* line, std::int32_t length, const Ints<Arch>& index, Floats<Arch>& a, Floats<Arch>& b,
                                 Pick&& pick) noexcept
{
    constexpr auto windowSize = 2 * (std::int32_t) Floats<Arch>::size;
    const auto firstIndex = Moves<Arch>::first (index), lastIndex = Moves<Arch>::last (index);
    const auto low = (firstIndex < lastIndex ? firstIndex : lastIndex) - 1;
    const auto start = low - (low >= length ? length : 0);
    const auto offsets = index - Ints<Arch> (low);

    // Every lane's pair inside the window, and the window before the line end.
    if (xsimd::any ((offsets < Ints<Arch> (0)) | (offsets > Ints<Arch> (windowSize - 2))) || start < 0 || start + windowSize > length)
        return false;

    pick (line + start, offsets, a, b);
    return true;
}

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
    // (the same whole delay in every lane), loaded straight.
    static bool readPairs (const float* line, std::int32_t length, const I& index, const I& whole, F& a, F& b) noexcept
    {
        if (_mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0)))) != 0xF)
            return false;

        auto at = first (index);
        at -= at >= length ? length : 0;

        if (at + 5 > length)
            return false;

        a = _mm_loadu_ps (line + at);
        b = _mm_loadu_ps (line + at + 1);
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
    static bool readPairs (const float* line, std::int32_t length, const I& index, const I&, F& a, F& b) noexcept
    {
        return readPairsFromWindow<xsimd::avx2> (line, length, index, a, b, [] (const float* window, const I& offsets, F& pa, F& pb)
        {
            const auto seven = _mm256_set1_epi32 (7);
            const auto lower = _mm256_loadu_ps (window);
            const auto upper = _mm256_loadu_ps (window + 8);
            const auto nextOffsets = _mm256_add_epi32 (offsets, _mm256_set1_epi32 (1));
            pa = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, offsets), _mm256_permutevar8x32_ps (upper, offsets),
                                   _mm256_castsi256_ps (_mm256_cmpgt_epi32 (offsets, seven)));
            pb = _mm256_blendv_ps (_mm256_permutevar8x32_ps (lower, nextOffsets), _mm256_permutevar8x32_ps (upper, nextOffsets),
                                   _mm256_castsi256_ps (_mm256_cmpgt_epi32 (nextOffsets, seven)));
        });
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
    static bool readPairs (const float* line, std::int32_t length, const I& index, const I&, F& a, F& b) noexcept
    {
        return readPairsFromWindow<xsimd::avx512f> (line, length, index, a, b, [] (const float* window, const I& offsets, F& pa, F& pb)
        {
            const auto lower = _mm512_loadu_ps (window);
            const auto upper = _mm512_loadu_ps (window + 16);
            pa = _mm512_permutex2var_ps (lower, offsets, upper);
            pb = _mm512_permutex2var_ps (lower, _mm512_add_epi32 (offsets, _mm512_set1_epi32 (1)), upper);
        });
    }
};
#endif
} // namespace ZRTVectorLanes

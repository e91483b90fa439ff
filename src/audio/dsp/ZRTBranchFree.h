#pragma once

#include <bit>
#include <cstdint>

/** A select without a branch, for per-sample loops that should run side by side. GCC keeps
    floating-point work that could trap inside a branch (and `c ? a : b` on computed values
    becomes one), and it does not vectorise a loop with branches; picking by bit mask after
    computing every candidate gives the same value as the branch and keeps the loop straight. */
namespace ZRTBranchFree
{
/** condition ? a : b, bit for bit. Any thread; never allocates. */
inline float pick (bool condition, float a, float b) noexcept
{
    const auto mask = 0u - (std::uint32_t) condition;
    return std::bit_cast<float> ((std::bit_cast<std::uint32_t> (a) & mask) | (std::bit_cast<std::uint32_t> (b) & ~mask));
}
} // namespace ZRTBranchFree

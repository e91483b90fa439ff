#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

#include <cstddef>
#include <cstdint>

/** The LFOs' fixed-shape sines side by side, one lane per LFO: what a batch hands the vector
    kernel (ZRTSineLanesKernel.h) and gets back. The arrays hold a whole number of vectors: a
    pass fills the lanes it uses and pads the last vector with harmless values. */
namespace ZRTSineLanes
{
constexpr std::size_t capacity = 64;
constexpr float pi = 3.1415927f;
constexpr float twoPi = 2.0f * pi;
constexpr float largestBelowOne = 0.99999988f;
constexpr int tableSize = 2048; // ZRTMorphingLFO::sineTableSize

/** The inputs of the fixed-shape sines of one batch, in any mix of settings. looping is 1 for
    a looping phase, else 0. */
struct Mixed
{
    // Left uninitialised: clearing 2 KiB per chunk would cost more than the sines.
    std::size_t count = 0;
    bool anyRandom = false;
    std::size_t lfo[capacity];
    alignas (64) float position[capacity];
    alignas (64) float looping[capacity];
    alignas (64) float amount[capacity];
    alignas (64) float a[capacity], b[capacity], pa[capacity], pb[capacity];
    alignas (64) float value[capacity];
};

/** One batch of plain sines: every LFO a sine with no random amount and no fade under way, as
    the chorus law sets its voices' LFOs each chunk. Their finishing steps are the same per lane
    (depth, limits, the fade gain), so the whole evaluation runs a vector at a time and each
    LFO is touched only to read its settings and to store its results. Uniform: every LFO loops
    with depth 1 and full gain (what the chorus law sets), so the looping, depth and gain lanes
    are constants and are neither written nor read. */
struct Plain
{
    bool uniform = true;
    alignas (64) float position[capacity];
    alignas (64) float looping[capacity];
    alignas (64) float depth[capacity];
    alignas (64) float gain[capacity];
    alignas (64) float shape[capacity];
    alignas (64) float value[capacity];
};
} // namespace ZRTSineLanes

/** One architecture's sines, step for step as ZRTMorphingLFO's _sine, tableSine and
    finishOutput do them (no fused multiply-adds, the same order of operations), so that every
    lane has the bits the scalar code gives. */
struct ZRTSineKernels
{
    int lanes;
    /** The table sine and its random variation of every lane in use. */
    void (*evaluateMixed) (ZRTSineLanes::Mixed& lanes, const float* table) noexcept;
    /** The sine, then finishOutput's depth, limits and gain, of lanes [0, count). */
    void (*evaluatePlain) (ZRTSineLanes::Plain& lanes, std::size_t count, const float* table) noexcept;
    /** Whole vectors of values copied a vector at a time (so that a caller reading them back in
        vectors takes them straight from these stores), the rest one by one. */
    void (*copyValues) (const float* values, float* out, std::size_t count) noexcept;
};

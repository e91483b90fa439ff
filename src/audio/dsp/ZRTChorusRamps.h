#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

#include <cstddef>
#include <cstdint>

/** The chorus voices' delay ramps (seconds; linear, with juce::SmoothedValue semantics) and the
    planner that turns them into each line's runs over a chunk. The plain C++ code here is the
    reference; ZRTChorusRampsKernel.h runs it several voices side by side. */
namespace ZRTChorusRamps
{
constexpr std::size_t maxVoices = 24;

/** Delay ramps of all voices, one side per block. */
struct RampLanes
{
    float value[maxVoices] {};
    float target[maxVoices] {};
    float step[maxVoices] {};
    std::int32_t countdown[maxVoices] {};
};

/** One side's lines over a chunk, side by side by voice: the ramp in closed form, in samples
    (frame i from 0 is at start + step (i + 1) while i + 1 < countdown, then at the target
    exactly), as two runs, [0, firstEnd) and [firstEnd, numFrames). A line at rest has the whole
    chunk in its first run, so that lines ramping throughout and lines at rest plan the same
    frames and can run in step. A run goes in groups up to its groupsEnd where no read can see
    the group's own writes (with feedback the delay must exceed the group) and no delay needs
    limiting; the delay is linear over the run, so its ends bound it. The rest runs frame by
    frame. */
struct SidePlan
{
    float firstBase[maxVoices], firstSlope[maxVoices], secondBase[maxVoices];
    std::int32_t firstEnd[maxVoices], firstGroupsEnd[maxVoices], secondGroupsEnd[maxVoices];
};

/** What a chunk's plan depends on beside the ramps. */
struct ChunkShape
{
    int numFrames;
    int width; // the group width, a power of two
    float sampleRate;
    float lowestGrouped, highestGrouped; // the delays (samples) a group may run at
};

/** Plans voice v and moves its ramp on past the chunk (shown gets the delay at the chunk's
    last frame). */
template <typename Arch>
inline void planVoice (RampLanes& ramp, float* shown, std::size_t v, const ChunkShape& chunk, SidePlan& plan) noexcept
{
    const auto numFrames = chunk.numFrames;
    const auto width = chunk.width;
    const auto start = ramp.value[v];
    const auto step = ramp.step[v];
    const auto target = ramp.target[v];
    const auto countdown = ramp.countdown[v];
    const auto startSamples = start * chunk.sampleRate;
    const auto stepSamples = step * chunk.sampleRate;
    const auto targetSamples = target * chunk.sampleRate;
    auto rampEnd = countdown - 1;
    rampEnd = rampEnd < 0 ? 0 : rampEnd;
    rampEnd = rampEnd > numFrames ? numFrames : rampEnd;
    const auto ramping = rampEnd > 0;

    const auto base = ramping ? startSamples : targetSamples;
    const auto slope = ramping ? stepSamples : 0.0f;
    const auto end = ramping ? rampEnd : numFrames;
    const auto groupsEnd = end & ~(width - 1);
    const auto first = base + slope * 1.0f, final = base + slope * (float) end;
    const auto lowest = final < first ? final : first, highest = first < final ? final : first;
    const auto grouped = width > 1 && groupsEnd > 0 && lowest >= chunk.lowestGrouped && highest <= chunk.highestGrouped;

    const auto secondGroups = end + ((numFrames - end) & ~(width - 1));
    const auto secondFirst = targetSamples + 0.0f * (float) (end + 1), secondFinal = targetSamples + 0.0f * (float) numFrames;
    const auto secondLowest = secondFinal < secondFirst ? secondFinal : secondFirst;
    const auto secondHighest = secondFirst < secondFinal ? secondFinal : secondFirst;
    const auto secondGrouped = ramping && width > 1 && secondGroups > end && secondLowest >= chunk.lowestGrouped
                            && secondHighest <= chunk.highestGrouped;

    plan.firstBase[v] = base;
    plan.firstSlope[v] = slope;
    plan.firstEnd[v] = end;
    plan.firstGroupsEnd[v] = grouped ? groupsEnd : 0;
    plan.secondBase[v] = targetSamples;
    plan.secondGroupsEnd[v] = secondGrouped ? secondGroups : end;

    // The ramp's state after the chunk (seconds); the lines' passes do not touch it.
    const auto remaining = countdown - numFrames;
    const auto moved = start + step * (float) numFrames;
    ramp.value[v] = remaining > 0 ? moved : target;
    ramp.countdown[v] = remaining > 0 ? remaining : 0;
    shown[v] = numFrames - 1 < rampEnd ? moved : target;
}

} // namespace ZRTChorusRamps

/** One architecture's code for the ramps, a vector of voices side by side: each does whole
    vectors of voices from `first` on and returns the first voice it has left (to a narrower
    architecture's code, or the reference). */
struct ZRTChorusRampKernels
{
    std::size_t lanes;
    std::size_t (*plan) (ZRTChorusRamps::RampLanes& ramp, float* shown, std::size_t voices, const ZRTChorusRamps::ChunkShape& chunk,
                         ZRTChorusRamps::SidePlan& plan, std::size_t firstVoice) noexcept;
    std::size_t (*setTargets) (ZRTChorusRamps::RampLanes& ramp, const float* seconds, std::size_t first, std::size_t count,
                               std::int32_t rampLength) noexcept;
};

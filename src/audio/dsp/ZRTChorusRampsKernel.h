/*
 * Plans the chorus ramps over a chunk and sets their new targets for whole vectors of voices on
 * one architecture, mirroring planVoice and setVoiceDelayTarget lane by lane. plan reads each
 * voice's ramp, writes the two-run SidePlan and the shown delay, then moves value and countdown
 * past the chunk. setTargets compares new targets with the stored ones and starts ramps only in
 * lanes whose target moved. Both stop at the last whole vector and return the first voice left, so
 * a narrower kernel or the reference finishes the tail; kernelsOf packs them with the lane count.
 */
#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp).
#include "audio/dsp/ZRTChorusRamps.h"
#include "audio/dsp/ZRTVectorLanes.h"

#include <limits>

/** The ramps' reference, a vector of voices at a time with the same arithmetic lane by lane. */
namespace ZRTChorusRampsKernel
{
using namespace ZRTChorusRamps;

template <typename Arch>
std::size_t plan (RampLanes& ramp, float* shown, std::size_t voices, const ChunkShape& chunk, SidePlan& plan, std::size_t firstVoice) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    using I = ZRTVectorLanes::Ints<Arch>;
    // The vector's lane count, unrelated to chunk.width, which only shapes groupMask below.
    constexpr auto width = F::size;
    using ZRTVectorLanes::asFloatMask;
    using ZRTVectorLanes::asIntMask;
    using ZRTVectorLanes::laneByLane;

    const F rate (chunk.sampleRate), framesF ((float) chunk.numFrames), zeroF (0.0f);
    // groupMask clears the low bits so that a value & groupMask rounds down to whole groups: with
    // chunk.width 8, an end of 13 gives 8.
    const I frames (chunk.numFrames), zeroI (0), groupMask (~(chunk.width - 1));
    const F lowest (chunk.lowestGrouped), highest (chunk.highestGrouped);
    std::size_t v = firstVoice;

    // With 4 lanes, 10 voices and firstVoice 0, voices 0 to 7 are done here and 8 is returned.
    for (; v + width <= voices; v += width)
    {
        // Lane by lane: the law has just set these one voice at a time.
        const auto start = laneByLane<Arch> (ramp.value + v);
        const auto step = laneByLane<Arch> (ramp.step + v);
        const auto target = laneByLane<Arch> (ramp.target + v);
        const auto countdown = laneByLane<Arch> (ramp.countdown + v);
        const auto startSamples = start * rate;
        const auto stepSamples = step * rate;
        const auto targetSamples = target * rate;
        // countdown 5 gives 4 ramped frames before the target frame; countdown 0 or 1 gives 0, a
        // voice at rest, and the upper limit keeps the run inside the chunk.
        auto rampEnd = countdown - I (1);
        rampEnd = xsimd::select (rampEnd < zeroI, zeroI, rampEnd);
        rampEnd = xsimd::select (rampEnd > frames, frames, rampEnd);
        const auto ramping = rampEnd > zeroI;
        const auto rampingF = asFloatMask (ramping);

        const auto base = xsimd::select (rampingF, startSamples, targetSamples);
        const auto slope = xsimd::select (rampingF, stepSamples, zeroF);
        const auto end = xsimd::select (ramping, rampEnd, frames);
        const auto groupsEnd = end & groupMask;
        // The delay is linear over the run, so its values at frame 0 and at end bound every frame
        // and decide whether the run fits the grouped range.
        const auto first = base + slope * F (1.0f), final = base + slope * xsimd::to_float (end);
        const auto lowestOf = xsimd::select (final < first, final, first), highestOf = xsimd::select (first < final, final, first);
        const auto grouped = (groupsEnd > zeroI) & asIntMask ((lowestOf >= lowest) & (highestOf <= highest));

        // The second run's groups start at end and cover whole groups of the rest: numFrames 32,
        // end 13 and width 8 give 13 + 16 = 29.
        const auto secondGroups = end + ((frames - end) & groupMask);
        // The second run holds the target, so both its ends equal targetSamples.
        const auto secondFirst = targetSamples + zeroF * xsimd::to_float (end + I (1)), secondFinal = targetSamples + zeroF * framesF;
        const auto secondLowest = xsimd::select (secondFinal < secondFirst, secondFinal, secondFirst);
        const auto secondHighest = xsimd::select (secondFirst < secondFinal, secondFinal, secondFirst);
        const auto secondGrouped = ramping & (secondGroups > end) & asIntMask ((secondLowest >= lowest) & (secondHighest <= highest));

        base.store_unaligned (plan.firstBase + v);
        slope.store_unaligned (plan.firstSlope + v);
        end.store_unaligned (plan.firstEnd + v);
        // A first groups end of 0 sends the whole first run frame by frame.
        xsimd::select (grouped, groupsEnd, zeroI).store_unaligned (plan.firstGroupsEnd + v);
        targetSamples.store_unaligned (plan.secondBase + v);
        // When not grouped, the second run's groups end at its start, so it runs frame by frame
        // from end.
        xsimd::select (secondGrouped, secondGroups, end).store_unaligned (plan.secondGroupsEnd + v);

        // The ramp's state after the chunk (seconds); the lines' passes do not touch it.
        const auto remaining = countdown - frames;
        const auto going = remaining > zeroI;
        // The ramp's value after numFrames steps, kept only while the countdown outlasts the
        // chunk; otherwise the voice lands on its target.
        const auto moved = start + step * framesF;
        xsimd::select (asFloatMask (going), moved, target).store_unaligned (ramp.value + v);
        xsimd::select (going, remaining, zeroI).store_unaligned (ramp.countdown + v);
        // The last frame still ramps only when rampEnd reaches numFrames, so shown gets moved
        // there and the target otherwise.
        xsimd::select (asFloatMask (rampEnd > I (chunk.numFrames - 1)), moved, target).store_unaligned (shown + v);
    }

    return v;
}

/** setVoiceDelayTarget a vector of voices at a time: the same approximate comparison (exact
    for non-finite values), then a new ramp, or the value set at once without a ramp length,
    for the voices whose target moved. One load and store per array, so that the lanes read
    exactly what the law stores a vector at a time. */
template <typename Arch>
std::size_t setTargets (RampLanes& ramp, const float* seconds, std::size_t first, std::size_t count, std::int32_t rampLength) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    using I = ZRTVectorLanes::Ints<Arch>;
    constexpr auto width = F::size;
    // largest tells finite from non-finite magnitudes; smallest, the least normal float, is the
    // absolute tolerance near zero.
    const F largest (std::numeric_limits<float>::max()), smallest (std::numeric_limits<float>::min()),
        epsilon (std::numeric_limits<float>::epsilon());
    auto voice = first;

    for (; voice + width <= count; voice += width)
    {
        const auto t = F::load_unaligned (seconds + voice);
        auto old = F::load_unaligned (ramp.target + voice);
        const auto absT = xsimd::abs (t), absOld = xsimd::abs (old);
        const auto finite = (absT <= largest) & (absOld <= largest);
        const auto difference = xsimd::abs (t - old);
        const auto larger = xsimd::select (absT > absOld, absT, absOld);
        // Near when within the absolute tolerance or within epsilon of the larger magnitude;
        // non-finite pairs count as unmoved only when exactly equal, so a NaN target always moves.
        const auto near = (difference <= smallest) | (difference <= epsilon * larger);
        const auto moved = ! ((finite & near) | ((! finite) & (t == old)));

        // Vectors with no moved lane skip the other loads and all stores.
        if (xsimd::none (moved))
            continue;

        const auto movedI = ZRTVectorLanes::asIntMask (moved);
        auto v = F::load_unaligned (ramp.value + voice);
        auto s = F::load_unaligned (ramp.step + voice);
        auto c = I::load_unaligned (ramp.countdown + voice);

        // A ramp length that is not positive sets the value at once, with zero step and countdown.
        if (rampLength <= 0)
        {
            v = xsimd::select (moved, t, v);
            s = xsimd::select (moved, F (0.0f), s);
            c = xsimd::select (movedI, I (0), c);
            v.store_unaligned (ramp.value + voice);
        }
        else
        {
            // From 0.010 s to 0.012 s over 255 samples the step is about 7.8e-6 s per sample.
            s = xsimd::select (moved, (t - v) / F ((float) rampLength), s);
            c = xsimd::select (movedI, I (rampLength), c);
        }

        s.store_unaligned (ramp.step + voice);
        c.store_unaligned (ramp.countdown + voice);
        // Unmoved lanes write their old target back unchanged.
        xsimd::select (moved, t, old).store_unaligned (ramp.target + voice);
    }

    return voice;
}

template <typename Arch>
constexpr ZRTChorusRampKernels kernelsOf() noexcept
{
    return { ZRTVectorLanes::Floats<Arch>::size, &plan<Arch>, &setTargets<Arch> };
}
} // namespace ZRTChorusRampsKernel

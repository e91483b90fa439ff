#pragma once

// Included only by the architecture units (ZRTVectorUnit*.cpp).
#include "audio/dsp/ZRTChorusLines.h"
#include "audio/dsp/ZRTVectorLanes.h"

/** The chorus lines a group of frames at a time, one vector of frames per group, for any
    architecture: the arithmetic of the reference lane by lane (no fused multiply-adds), so every
    width gives its samples bit for bit. */
namespace ZRTChorusLinesKernel
{
using namespace ZRTChorusLines;

/** Reads a group's pairs one lane at a time, each wrapped at the line end on its own: for the
    groups whose reads do not fit one window (a fast-moving delay, or the line end). */
template <typename Arch>
__attribute__ ((always_inline)) inline void readPairsLaneByLane (const float* line, std::int32_t length, const ZRTVectorLanes::Ints<Arch>& positions,
                                                                ZRTVectorLanes::Floats<Arch>& a, ZRTVectorLanes::Floats<Arch>& b) noexcept
{
    constexpr auto width = ZRTVectorLanes::Floats<Arch>::size;
    alignas (Arch::alignment()) std::int32_t lanes[width];
    positions.store_aligned (lanes);
    alignas (Arch::alignment()) float va[width], vb[width];

    for (std::size_t k = 0; k < width; ++k)
    {
        auto at = lanes[k];
        at -= at >= length ? length : 0;
        auto next = at + 1;
        next -= next >= length ? length : 0;
        va[k] = line[at];
        vb[k] = line[next];
    }

    // Built lane by lane, not reloaded whole (see laneByLane).
    a = ZRTVectorLanes::laneByLane<Arch> (va);
    b = ZRTVectorLanes::laneByLane<Arch> (vb);
}

/** One group of frames of one line from `frame` on (frames holds frame + 1 ..), with no write
    across the line end: returns acc plus the weighted taps; last is the line's tap before the
    group and becomes its final one. The caller has checked that no read can see the group's own
    writes and that no delay needs limiting. */
template <typename Arch, bool feedback>
__attribute__ ((always_inline)) inline ZRTVectorLanes::Floats<Arch>
    processGroup (const LinePass& p, int frame, const ZRTVectorLanes::Floats<Arch>& frames, std::int32_t writeIndex,
                  const ZRTVectorLanes::Floats<Arch>& base, const ZRTVectorLanes::Floats<Arch>& slope,
                  const ZRTVectorLanes::Floats<Arch>& weight, float& last, const ZRTVectorLanes::Floats<Arch>& acc) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    using I = ZRTVectorLanes::Ints<Arch>;
    using Moves = ZRTVectorLanes::Moves<Arch>;
    const auto length = p.length;
    float* const line = p.line;

    const auto delays = base + slope * frames;
    const auto whole = xsimd::to_int (delays);
    const auto part = delays - xsimd::to_float (whole);
    const auto rest = F (1.0f) - part;
    auto x = F::load_unaligned (p.input + frame);

    if constexpr (! feedback)
        x.store_unaligned (line + writeIndex);

    // Read positions before wrapping: writeIndex + length - 1 + k - whole[k].
    const auto index = I (writeIndex + length - 1) + ZRTVectorLanes::laneIndices<Arch>() - whole;
    F a, b;

    if (! Moves::readPairs (line, length, index, whole, a, b))
        readPairsLaneByLane<Arch> (line, length, index, a, b); // a fast-moving delay or the line end

    const auto y = a * part + b * rest;

    if constexpr (feedback)
    {
        // Each frame feeds back the tap of the frame before it.
        x = x - ZRTVectorLanes::shiftedUp<Arch> (y, last) * F::load_unaligned (p.feedbackPerFrame + frame);
        x.store_unaligned (line + writeIndex);
    }

    last = Moves::last (y);
    return acc + weight * y;
}

template <typename Arch>
inline ZRTVectorLanes::Floats<Arch> framesFrom (int from) noexcept
{
    return ZRTVectorLanes::Floats<Arch> ((float) (from + 1)) + xsimd::to_float (ZRTVectorLanes::laneIndices<Arch>());
}

/** Frames [from, to) of a line a group at a time (to - from a multiple of the width), at the
    delays base + slope (frame + 1). A group that would write across the line end runs frame
    by frame. The pass's state stays in registers (the compiler cannot tell that the line
    stores leave it alone). */
template <typename Arch, bool feedback>
__attribute__ ((always_inline)) inline void processGroups (LinePass& p, int from, int to, float base, float slope) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    constexpr auto width = (int) F::size;
    const F weightV (p.weight), baseV (base), slopeV (slope);
    const auto length = p.length;
    float* const acc = p.acc;
    auto writeIndex = p.writeIndex;
    auto last = p.last;
    auto frames = framesFrom<Arch> (from);

    for (int frame = from; frame < to; frame += width, frames = frames + F ((float) width))
    {
        if (writeIndex + width > length)
        {
            p.writeIndex = writeIndex;
            p.last = last;
            processFrames<Arch, feedback> (p, frame, frame + width, base, slope);
            writeIndex = p.writeIndex;
            last = p.last;
            continue;
        }

        processGroup<Arch, feedback> (p, frame, frames, writeIndex, baseV, slopeV, weightV, last, F::load_unaligned (acc + frame))
            .store_unaligned (acc + frame);
        writeIndex += width;
        writeIndex -= writeIndex >= length ? length : 0;
    }

    p.writeIndex = writeIndex;
    p.last = last;
}

/** The lines of a chunk one after another, each asking for the next one's stretches first
    (acc starts cleared). The group code is inlined here, so that its constants are set up once
    per chunk, not per line. */
template <typename Arch, bool feedback>
void runLines (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        if (j + 1 < count)
            prefetchJob<Arch> (jobs[j + 1], numFrames);

        auto& job = jobs[j];

        for (const auto& run : job.runs)
        {
            if (run.groupsEnd > run.from)
                processGroups<Arch, feedback> (job.pass, run.from, run.groupsEnd, run.base, run.slope);
            processFrames<Arch, feedback> (job.pass, run.groupsEnd, run.to, run.base, run.slope);
        }
    }
}

/** Frames [from, to) of run of every line at once, a group at a time, for lines whose runs all
    group the same frames: the lines of a group are independent of each other, so their
    latencies overlap, and each side's sum stays in a register. Per frame, the lines add to a
    side's sum in the same order as line by line, from zero: the sums are stored, not added to
    what acc held. */
template <typename Arch, bool feedback>
void processGroupsInStep (LinesInStep& all, int run, int from, int to) noexcept
{
    using F = ZRTVectorLanes::Floats<Arch>;
    constexpr auto width = (int) F::size;
    const auto length = all.length;
    auto writeIndex = all.writeIndex;
    auto frames = framesFrom<Arch> (from);

    for (int frame = from; frame < to; frame += width, frames = frames + F ((float) width))
    {
        if (writeIndex + width > length)
        {
            // Across the line end: each line frame by frame, in order, into sums in memory.
            for (int side = 0; side < 2; ++side)
                F (0.0f).store_unaligned (all.acc[side] + frame);
            all.writeIndex = writeIndex;
            processFramesOfAll<Arch, feedback> (all, run, frame, frame + width);
            writeIndex = all.writeIndex;
            continue;
        }

        F sums[2] = { F (0.0f), F (0.0f) };

        for (std::size_t j = 0; j < all.count; ++j)
        {
            auto& l = all.lines[j];
            const LinePass p { l.line, length, writeIndex, l.last, all.input[j & 1], all.feedbackPerFrame, l.weight, all.acc[j & 1] };
            sums[j & 1] = processGroup<Arch, feedback> (p, frame, frames, writeIndex, F (l.base[run]), F (l.slope[run]), F (l.weight), l.last,
                                                        sums[j & 1]);
        }

        sums[0].store_unaligned (all.acc[0] + frame);
        sums[1].store_unaligned (all.acc[1] + frame);
        writeIndex += width;
        writeIndex -= writeIndex >= length ? length : 0;
    }

    all.writeIndex = writeIndex;
}

/** Both runs of every line in step. The groups start their sums from zero; only the frames the
    lines run one by one add to the sums in memory. */
template <typename Arch, bool feedback>
void runLinesInStep (LinesInStep& all, const LineRun (&runs)[2]) noexcept
{
    for (int run = 0; run < 2; ++run)
    {
        const auto& r = runs[run];

        if (r.groupsEnd > r.from)
            processGroupsInStep<Arch, feedback> (all, run, r.from, r.groupsEnd);

        if (r.to > r.groupsEnd)
        {
            for (int side = 0; side < 2; ++side)
                for (int i = r.groupsEnd; i < r.to; ++i)
                    all.acc[side][i] = 0.0f;

            processFramesOfAll<Arch, feedback> (all, run, r.groupsEnd, r.to);
        }
    }
}

/** The kernels of one architecture; inStep only where the lines in step pay off. */
template <typename Arch>
constexpr ZRTDelayLineKernels kernelsOf (bool withLinesInStep) noexcept
{
    ZRTDelayLineKernels kernels {};
    kernels.width = (int) ZRTVectorLanes::Floats<Arch>::size;
    kernels.runs[0] = &runLines<Arch, false>;
    kernels.runs[1] = &runLines<Arch, true>;

    if (withLinesInStep)
    {
        kernels.inStep[0] = &runLinesInStep<Arch, false>;
        kernels.inStep[1] = &runLinesInStep<Arch, true>;
    }

    return kernels;
}
} // namespace ZRTChorusLinesKernel

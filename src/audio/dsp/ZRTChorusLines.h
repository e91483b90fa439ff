#pragma once

#include "audio/dsp/ZRTVectorDispatch.h"

#include <cstddef>
#include <cstdint>

/** The chorus engine's delay lines over a chunk: the plain C++ reference (frame by frame) and
    what the vector kernels (ZRTChorusLinesKernel.h) share with it. Everything here is templated
    on the architecture: see ZRTScalarArch. */
namespace ZRTChorusLines
{
/** One line's pass over a chunk: where it writes and reads, and what it feeds back and sums. */
struct LinePass
{
    float* line;
    std::int32_t length;
    std::int32_t writeIndex;
    float last;
    const float* input;
    const float* feedbackPerFrame;
    float weight;
    float* acc;
};

/** A stretch of a line's chunk at the delays base + slope (frame + 1): frames [from, groupsEnd)
    in groups, the rest [groupsEnd, to) frame by frame. */
struct LineRun
{
    int from, groupsEnd, to;
    float base, slope;
};

/** One line's work in a chunk, planned before any line runs: the ramp's part and the fixed
    part. */
struct LineJob
{
    LinePass pass;
    LineRun runs[2];
};

/** A line of a chunk whose lines run in step: what differs from line to line. */
struct LineInStep
{
    float* line;
    float last, weight;
    float base[2], slope[2]; // by run
};

/** The lines of a chunk running in step (they alternate left and right, in voice order), and
    what they share. */
struct LinesInStep
{
    LineInStep* lines;
    std::size_t count;
    std::int32_t length;
    std::int32_t writeIndex;
    const float* input[2];
    const float* feedbackPerFrame;
    float* acc[2];

    LinePass pass (std::size_t j) const noexcept
    {
        const auto side = j & 1;
        return { lines[j].line, length, writeIndex, lines[j].last, input[side], feedbackPerFrame, lines[j].weight, acc[side] };
    }
};

/** Splits a delay in samples (limited to 0 .. length - 2; NaN reads as 0) into whole samples
    and a fraction before anything is added to the write index, so that the fraction keeps its
    full resolution at high rates. The tap is line[index] * part + line[next] * (1 - part), with
    next = write index - whole (wrapped): a delay of 0 reads the sample just written. */
struct ReadPosition
{
    std::int32_t index, next;
    float part;
};

template <typename Arch>
__attribute__ ((always_inline)) inline ReadPosition readPositionFor (std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    auto d = delaySamples > 0.0f ? delaySamples : 0.0f;
    const auto longest = (float) (length - 2 > 0 ? length - 2 : 0);
    d = longest < d ? longest : d;
    const auto whole = (std::int32_t) d;

    auto index = writeIndex + length - 1 - whole;
    if (index >= length)
        index -= length;

    auto next = index + 1;
    if (next >= length)
        next -= length;

    return { index, next, d - (float) whole };
}

/** Always inlined: the vector kernels run their frame-by-frame rests with it, and a call out of
    AVX code into code built for SSE would pay for the switch both ways every frame. */
template <typename Arch>
__attribute__ ((always_inline)) inline float readLine (const float* line, std::int32_t length, std::int32_t writeIndex, float delaySamples) noexcept
{
    const auto p = readPositionFor<Arch> (length, writeIndex, delaySamples);
    return line[p.index] * p.part + line[p.next] * (1.0f - p.part);
}

/** One frame: write (with the voice's own feedback), interpolated read, weighted sum. */
template <typename Arch, bool feedback>
__attribute__ ((always_inline)) inline void processFrame (LinePass& p, int frame, float delaySamples) noexcept
{
    p.line[p.writeIndex] = feedback ? p.input[frame] - p.last * p.feedbackPerFrame[frame] : p.input[frame];
    p.last = readLine<Arch> (p.line, p.length, p.writeIndex, delaySamples);
    p.acc[frame] += p.weight * p.last;

    if (++p.writeIndex >= p.length)
        p.writeIndex = 0;
}

/** Frames [from, to) at the delays base + slope (frame + 1), frame by frame. */
template <typename Arch, bool feedback>
__attribute__ ((always_inline)) inline void processFrames (LinePass& p, int from, int to, float base, float slope) noexcept
{
    // A run at a fixed delay passes it unchanged (0 x an infinite delay would be NaN).
    for (int i = from; i < to; ++i)
        processFrame<Arch, feedback> (p, i, slope == 0.0f ? base : base + slope * (float) (i + 1));
}

/** Frames [from, to) of run of every line in step frame by frame, in line order, adding to
    acc; the write index moves past them. */
template <typename Arch, bool feedback>
inline void processFramesOfAll (LinesInStep& all, int run, int from, int to) noexcept
{
    auto nextWrite = all.writeIndex;

    for (std::size_t j = 0; j < all.count; ++j)
    {
        auto p = all.pass (j);
        processFrames<Arch, feedback> (p, from, to, all.lines[j].base[run], all.lines[j].slope[run]);
        all.lines[j].last = p.last;
        nextWrite = p.writeIndex;
    }

    all.writeIndex = nextWrite;
}

/** Asks for the two stretches of a line a chunk touches: where it writes and, a delay behind,
    where it reads. A short chunk's stretches are too short for the hardware's prefetcher to pick
    up before they end, and far enough apart in a large arena to come from the outer cache. Longer
    chunks are streamed by the hardware, so only the start of each stretch is asked for. */
template <typename Arch>
inline void prefetchJob (const LineJob& job, int numFrames) noexcept
{
    const auto* line = job.pass.line;
    const auto length = job.pass.length;
    const auto writeIndex = job.pass.writeIndex;
    // The first run's delay is where the chunk starts reading (within a step of a ramp).
    const auto longest = (float) (length - 2 > 0 ? length - 2 : 0);
    const auto start = job.runs[0].base;
    const auto delay = start < 0.0f ? 0.0f : (longest < start ? longest : start);
    auto readFrom = writeIndex - 2 - (std::int32_t) delay;
    readFrom += readFrom < 0 ? length : 0;
    const auto frames = (numFrames < 256 ? numFrames : 256) + 16;

    for (std::int32_t k = 0; k < frames; k += 16)
    {
        auto at = writeIndex + k;
        at -= at >= length ? length : 0;
        __builtin_prefetch (line + at, 0, 3);

        auto from = readFrom + k;
        from -= from >= length ? length : 0;
        __builtin_prefetch (line + from, 0, 3);
    }
}

/** The lines of a chunk one after another, frame by frame, each asking for the next one's
    stretches first. acc starts cleared. */
template <typename Arch, bool feedback>
void runLinesFrameByFrame (LineJob* jobs, std::size_t count, int numFrames) noexcept
{
    for (std::size_t j = 0; j < count; ++j)
    {
        if (j + 1 < count)
            prefetchJob<Arch> (jobs[j + 1], numFrames);

        for (const auto& run : jobs[j].runs)
            processFrames<Arch, feedback> (jobs[j].pass, run.from, run.to, run.base, run.slope);
    }
}
} // namespace ZRTChorusLines

/** One architecture's code for the lines: runs[feedback] runs line by line (each line's groups
    of `width` frames, the rests frame by frame); inStep[feedback], where there is one, runs
    every line's groups at once, for chunks whose lines all group the same frames. */
struct ZRTDelayLineKernels
{
    int width;
    void (*runs[2]) (ZRTChorusLines::LineJob* jobs, std::size_t count, int numFrames) noexcept;
    void (*inStep[2]) (ZRTChorusLines::LinesInStep& all, const ZRTChorusLines::LineRun (&runs)[2]) noexcept;
};

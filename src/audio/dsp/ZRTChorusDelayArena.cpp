#include "audio/dsp/ZRTChorusDelayArena.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__linux__)
 #include <sys/mman.h>
#endif

std::int32_t ZRTChorusDelayArena::lengthFor (float sampleRate) noexcept
{
    if (! (sampleRate > 0.0f) || ! std::isfinite (sampleRate))
        return 2;

    // Each product rounded to single precision: 38632 samples at 44.1 kHz.
    const float seconds = 0.073f * sampleRate;
    const float voices = seconds * 24.0f;
    const float half = voices * 0.5f;
    return (std::int32_t) std::min (half, 2.0e9f / (float) numLines) + 1;
}

std::size_t ZRTChorusDelayArena::strideFor (std::int32_t length) noexcept
{
    // One extra cache line between lines, rounded to whole lines of 16 floats.
    return (((std::size_t) length + 16 + 15) / 16) * 16;
}

void ZRTChorusDelayArena::reserve (float sampleRate)
{
    const auto stride = strideFor (lengthFor (sampleRate));
    const auto needed = stride * numLines;

    if (needed <= mCapacity)
        return;

    // Every line pass touches two regions of a line far apart in a large arena: with small
    // pages most of them miss the TLB. The arena starts on a 2 MiB boundary and asks for huge
    // pages where the system offers them. (Large zeroed blocks come straight from the system,
    // untouched; the engine's reset writes every line, so no page faults in later on the
    // audio thread.)
    constexpr std::size_t hugePage = 2 * 1024 * 1024;
    mStorage.allocate (needed + hugePage / sizeof (float), true);
    const auto address = reinterpret_cast<std::uintptr_t> (mStorage.get());
    const auto aligned = (address + hugePage - 1) & ~(std::uintptr_t) (hugePage - 1);
    mArena = mStorage.get() + (aligned - address) / sizeof (float);
   #if defined(__linux__)
    if (const auto whole = (needed * sizeof (float)) & ~(hugePage - 1); whole > 0)
        madvise (mArena, whole, MADV_HUGEPAGE); // a refusal only costs speed
   #endif
    mCapacity = needed;
    mStride = 0;

    for (auto& clear : mClear)
        clear = true;
}

void ZRTChorusDelayArena::prepare (float sampleRate)
{
    mLength = lengthFor (sampleRate);
    const auto stride = strideFor (mLength);

    if (stride * numLines > mCapacity)
        reserve (sampleRate);

    if (mStride != stride)
    {
        // The layout moved: every line must be zeroed by the next clearAll.
        mStride = stride;
        for (auto& clear : mClear)
            clear = false;
    }
}

void ZRTChorusDelayArena::clearAll() noexcept
{
    if (mArena == nullptr)
        return;

    for (std::size_t index = 0; index < numLines; ++index)
    {
        if (mClear[index])
            continue;

        std::memset (line (index), 0, mStride * sizeof (float));
        mClear[index] = true;
    }
}

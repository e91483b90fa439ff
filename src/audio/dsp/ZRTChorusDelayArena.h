#pragma once

#include "audio/dsp/ZRTChorusRamps.h"

#include <juce_core/juce_core.h>

#include <cstddef>
#include <cstdint>

/** The chorus engine's delay storage: one arena holding one contiguous line per voice and side,
    and the main line's two, so that the voices can be processed frame-vectorised, a line at a
    time or all lines in step. Sized for all 24 voices at the line length of a rate; lines
    known to be silent are not cleared again.

    Threads: reserve and prepare allocate and belong to the thread preparing the engine;
    everything else runs on the audio thread and never allocates. */
class ZRTChorusDelayArena
{
public:
    static constexpr std::size_t numVoiceLines = 2 * ZRTChorusRamps::maxVoices;
    static constexpr std::size_t numLines = numVoiceLines + 2;

    /** The line length of a rate: 38632 samples at 44.1 kHz; 2 for a rate that is no rate. */
    static std::int32_t lengthFor (float sampleRate) noexcept;

    /** Sizes the arena for a rate (no smaller than the present size), so that a later prepare
        at that rate or below allocates nothing. Allocates. */
    void reserve (float sampleRate);

    /** Sets the line length of a rate, allocating only when the arena is too small. Where the
        layout moves, every line is left for the next clearAll to zero. */
    void prepare (float sampleRate);

    /** Zeroes every line not known to be silent. */
    void clearAll() noexcept;

    bool isReady() const noexcept { return mArena != nullptr && mStride != 0; }

    float* line (std::size_t index) noexcept { return mArena + index * mStride; }
    float* voiceLine (std::size_t voice, int side) noexcept { return line (voice * 2 + (std::size_t) side); }
    float* mainLine (int side) noexcept { return line (numVoiceLines + (std::size_t) side); }

    /** A line that processing writes to is no longer known to be silent. */
    void markWritten (std::size_t index) noexcept { mClear[index] = false; }
    void markMainLinesWritten() noexcept { mClear[numVoiceLines] = mClear[numVoiceLines + 1] = false; }

    std::int32_t getLength() const noexcept { return mLength; }
    std::size_t getCapacity() const noexcept { return mCapacity; }

private:
    static std::size_t strideFor (std::int32_t length) noexcept;

    juce::HeapBlock<float> mStorage;
    float* mArena = nullptr;
    std::size_t mCapacity = 0;
    std::size_t mStride = 0;
    std::int32_t mLength = 1;
    bool mClear[numLines] {};
};

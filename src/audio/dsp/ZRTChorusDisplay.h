#pragma once

#include "audio/dsp/ZRTChorusRamps.h"

#include <array>
#include <atomic>
#include <cstddef>

/** Values the editor's chorus display reads without a lock, published by the engine once per
    block (relaxed atomics: each value on its own is what a block left). */
struct ZRTChorusDisplayState
{
    static constexpr std::size_t maxVoices = ZRTChorusRamps::maxVoices;

    std::atomic<std::size_t> numVoices { 0 };
    std::atomic<int> smoothMode { 1 };
    std::atomic<float> feedbackAmount { 0.0f };
    std::atomic<float> modDepth { 0.0f };
    std::atomic<float> maxDelay { 0.5f };
    std::array<std::atomic<float>, maxVoices> voiceDelayLeft {};
    std::array<std::atomic<float>, maxVoices> voiceDelayRight {};

    /** Stores a block's values; the delays of the voices in use only. Audio thread. */
    void publish (std::size_t voices, int smooth, float feedback, float depth, float longestDelay, const float* delayLeft,
                  const float* delayRight) noexcept
    {
        constexpr auto relaxed = std::memory_order_relaxed;
        numVoices.store (voices, relaxed);
        smoothMode.store (smooth, relaxed);
        feedbackAmount.store (feedback, relaxed);
        modDepth.store (depth, relaxed);
        maxDelay.store (longestDelay, relaxed);

        for (std::size_t v = 0; v < voices && v < maxVoices; ++v)
        {
            voiceDelayLeft[v].store (delayLeft[v], relaxed);
            voiceDelayRight[v].store (delayRight[v], relaxed);
        }
    }
};

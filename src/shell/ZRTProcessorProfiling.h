#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>

/** CPU-load measurement of the processor's blocks, switched on by the editor's CPU meter.

    The audio thread times each block with two clock reads (nothing is allocated per block) and
    hands the time to the load measurer, which it only ever try-locks. Run statistics of the
    "Main Process" counter are accumulated in atomics and printed off the audio thread. */
class ZRTProcessorProfiling
{
public:
    static const juce::Identifier PROCESSOR_PROFILING_ID; // "PROCESSOR_PROFILING"
    static constexpr int RUNS_PER_PRINTOUT = 10000;

    ZRTProcessorProfiling();
    ~ZRTProcessorProfiling();

    /** Any thread. */
    void setActive (bool shouldBeActive) noexcept { mActive.store (shouldBeActive, std::memory_order_relaxed); }
    bool isActive() const noexcept { return mActive.load (std::memory_order_relaxed); }

    /** Where the processor prepares (not concurrently with a block); takes the measurer's lock. */
    void reset (double sampleRate, int blockSize);

    /** Audio thread: returns the start tick of a block, or 0 while profiling is off. */
    std::int64_t startBlock() const noexcept;
    /** Audio thread: adds the time since `startTick` (from startBlock, 0 = not measured). */
    void endBlock (std::int64_t startTick) noexcept;

    /** The smoothed load proportion clamped to 0..1; 0 while profiling is off. Any thread. */
    float getCurrentUsage() const noexcept;
    int getOverrunCount() const noexcept { return mLoadMeasurer.getXRunCount(); }

    /** Message thread: writes the counter's statistics to the standard error stream once
        RUNS_PER_PRINTOUT runs are gathered (or any runs when `force` is set) and restarts them.
        Returns whether it wrote. */
    bool printStatisticsIfDue (bool force);

private:
    std::atomic<bool> mActive { false };
    juce::AudioProcessLoadMeasurer mLoadMeasurer;
    std::atomic<std::int64_t> mRuns { 0 };
    std::atomic<double> mTotalSeconds { 0.0 };
    std::atomic<double> mMinSeconds { 0.0 };
    std::atomic<double> mMaxSeconds { 0.0 };

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorProfiling)
};

/*
 * Times the processor's blocks for the editor's CPU meter and for a periodic report on standard
 * error. startBlock and endBlock bracket each block on the audio thread. endBlock feeds the JUCE
 * load measurer and adds to the run count, total, minimum and maximum held in atomics, which
 * printStatisticsIfDue reads and restarts on the message thread.
 */
#include "shell/ZRTProcessorProfiling.h"

#include <iostream>

const juce::Identifier ZRTProcessorProfiling::PROCESSOR_PROFILING_ID { "PROCESSOR_PROFILING" };

ZRTProcessorProfiling::ZRTProcessorProfiling() = default;

ZRTProcessorProfiling::~ZRTProcessorProfiling()
{
    // Forced, so runs still below RUNS_PER_PRINTOUT are reported when the object goes away.
    printStatisticsIfDue (true);
}

void ZRTProcessorProfiling::reset (double sampleRate, int blockSize)
{
    // Without a valid rate and block size, the measurer is reset to its idle state instead of
    // being configured.
    if (sampleRate > 0.0 && blockSize > 0)
        mLoadMeasurer.reset (sampleRate, blockSize);
    else
        mLoadMeasurer.reset();
}

std::int64_t ZRTProcessorProfiling::startBlock() const noexcept
{
    if (! isActive())
        return 0;

    // Clamped to at least 1, so a real tick can never be taken for the 0 that means not measured.
    return juce::jmax<std::int64_t> (1, juce::Time::getHighResolutionTicks());
}

void ZRTProcessorProfiling::endBlock (std::int64_t startTick) noexcept
{
    if (startTick == 0)
        return;

    const double seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - startTick);
    mLoadMeasurer.registerBlockRenderTime (seconds * 1000.0);

    // Only the audio thread writes these; the printer reads them and restarts them between runs.
    const auto runs = mRuns.load (std::memory_order_relaxed);
    mTotalSeconds.store (mTotalSeconds.load (std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
    // A run count of 0 marks the first block after a restart, so the old minimum and maximum are
    // overwritten here, not compared.
    if (runs == 0 || seconds < mMinSeconds.load (std::memory_order_relaxed))
        mMinSeconds.store (seconds, std::memory_order_relaxed);
    if (runs == 0 || seconds > mMaxSeconds.load (std::memory_order_relaxed))
        mMaxSeconds.store (seconds, std::memory_order_relaxed);
    // The release store publishes the total, minimum and maximum to the acquire load in
    // printStatisticsIfDue.
    mRuns.store (runs + 1, std::memory_order_release);
}

float ZRTProcessorProfiling::getCurrentUsage() const noexcept
{
    if (! isActive())
        return 0.0f;

    return juce::jlimit (0.0f, 1.0f, static_cast<float> (mLoadMeasurer.getLoadAsProportion()));
}

bool ZRTProcessorProfiling::printStatisticsIfDue (bool force)
{
    const auto runs = mRuns.load (std::memory_order_acquire);

    if (runs == 0 || (! force && runs < RUNS_PER_PRINTOUT))
        return false;

    const double total = mTotalSeconds.load (std::memory_order_relaxed);
    std::cerr << "Performance count for \"Main Process\" over " << runs << " run(s)\n"
              << "Average = " << juce::String (1000.0 * total / (double) runs, 3)
              << " ms, minimum = " << juce::String (1000.0 * mMinSeconds.load (std::memory_order_relaxed), 3)
              << " ms, maximum = " << juce::String (1000.0 * mMaxSeconds.load (std::memory_order_relaxed), 3)
              << " ms, total = " << juce::String (total, 3) << " s" << std::endl;

    // A block may finish while printing; its run is then counted in the next printout or lost,
    // which is acceptable for a developer statistic.
    mRuns.store (0, std::memory_order_relaxed);
    mTotalSeconds.store (0.0, std::memory_order_relaxed);
    return true;
}

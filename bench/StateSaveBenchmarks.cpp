// What a host pays for the processor state: a save on the message thread (built from the live
// trees), a save on a host thread of its own (the published state with the parameters of the
// moment) and a restore on the message thread (which also keeps the state from before it and
// publishes the state after it).
#include "shell/PellixAudioProcessor.h"

#include "BenchSupportFolder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <thread>

namespace
{
std::unique_ptr<PellixAudioProcessor> makeProcessor()
{
    useTemporarySupportFolder();
    return std::make_unique<PellixAudioProcessor>();
}
} // namespace

static void StateSaveOnMessageThread (benchmark::State& state)
{
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        juce::MemoryBlock block;
        processor->getStateInformation (block);
        benchmark::DoNotOptimize (block.getData());
    }
}
BENCHMARK (StateSaveOnMessageThread)->Unit (benchmark::kMicrosecond);

// Each save runs on a thread of its own, as a host's autosave does; only the save is timed.
static void StateSaveOnHostThread (benchmark::State& state)
{
    auto processor = makeProcessor();

    for (auto _ : state)
    {
        double seconds = 0.0;
        std::thread host ([&]
        {
            const auto start = std::chrono::steady_clock::now();
            juce::MemoryBlock block;
            processor->getStateInformation (block);
            benchmark::DoNotOptimize (block.getData());
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        });
        host.join();
        state.SetIterationTime (seconds);
    }
}
BENCHMARK (StateSaveOnHostThread)->UseManualTime()->Unit (benchmark::kMicrosecond);

// No audio has run, so there is no fade to wait for: the cost of applying alone.
static void StateRestoreOnMessageThread (benchmark::State& state)
{
    auto processor = makeProcessor();
    juce::MemoryBlock saved;
    processor->getStateInformation (saved);

    for (auto _ : state)
        processor->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
}
BENCHMARK (StateRestoreOnMessageThread)->Unit (benchmark::kMicrosecond);

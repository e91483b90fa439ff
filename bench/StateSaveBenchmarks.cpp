// What a host pays for the processor state: a save on the message thread (built from the live
// trees), a save on a host thread of its own (the published state with the parameters of the
// moment) and a restore on the message thread (which also keeps the state from before it and
// publishes the state after it).
#include "shell/PellixAudioProcessor.h"
#include "shell/ZRTProcessorStateChunk.h"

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

/** Times `save` alone, each call on a thread of its own as a host's autosave makes it. */
template <typename Save>
void timeEachOnAHostThread (benchmark::State& state, Save save)
{
    for (auto _ : state)
    {
        double seconds = 0.0;
        std::thread host ([&]
        {
            const auto start = std::chrono::steady_clock::now();
            juce::MemoryBlock block;
            save (block);
            benchmark::DoNotOptimize (block.getData());
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        });
        host.join();
        state.SetIterationTime (seconds);
    }
}

static void StateSaveOnHostThread (benchmark::State& state)
{
    auto processor = makeProcessor();
    timeEachOnAHostThread (state, [&] (juce::MemoryBlock& block) { processor->getStateInformation (block); });
}
BENCHMARK (StateSaveOnHostThread)->UseManualTime()->Unit (benchmark::kMicrosecond);

// The block built from the live trees on a host thread, as every save was made before saves off
// the message thread reported the published state: the baseline of the figure above.
static void StateWriteFromLiveTreesOnHostThread (benchmark::State& state)
{
    auto processor = makeProcessor();
    timeEachOnAHostThread (state, [&] (juce::MemoryBlock& block) { ZRTProcessorStateChunk::write (*processor, block); });
}
BENCHMARK (StateWriteFromLiveTreesOnHostThread)->UseManualTime()->Unit (benchmark::kMicrosecond);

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

// The processor's oversampling alone, the framework's class against ours (the same samples):
// stereo, 96 kHz host rate, blocks of 512 or 32 frames, up and down, integer latency as the
// processor uses it; ours also on its SSE2 path. Reports the cost per host frame and the share of
// one core at 96 kHz.
#include "shell/ZRTHalfBandOversampler.h"

#include "BenchSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>


namespace
{
constexpr int CHANNELS = 2;
constexpr double HOST_RATE = 96000.0;

void setCounters (benchmark::State& state, int block)
{
    const auto frames = (double) state.iterations() * block;
    // The rate counter divides elapsed time by frames × 1e-9, so it reads nanoseconds per frame:
    // 512 frames in 5 µs gives 5e-6 / 512e-9 ≈ 9.8 ns.
    state.counters["ns_per_host_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Elapsed time over audio seconds, times 100: 512 frames are 5.33 ms at 96 kHz, so 5 µs reads
    // about 0.094 %.
    state.counters["cpu_percent_at_96k"] = benchmark::Counter (frames / HOST_RATE / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

template <typename Oversampler>
void runUpAndDown (benchmark::State& state, Oversampler& oversampler)
{
    // Flushes denormals so decaying filter states do not slow the timed loop.
    juce::ScopedNoDenormals noDenormals;
    // Argument 1 is the block; argument 0, the stages, was already given to the oversampler's
    // constructor.
    const auto block = (int) state.range (1);
    // Built once outside the loop, so every iteration feeds the same samples.
    const auto input = benchNoise (CHANNELS, block, 3, 0.5f);
    juce::AudioBuffer<float> output (CHANNELS, block);

    for (auto _ : state)
    {
        // The input is only read, so no copy back is needed between iterations.
        const juce::dsp::AudioBlock<const float> in (input.getArrayOfReadPointers(), CHANNELS, (size_t) block);
        auto up = oversampler.processSamplesUp (in);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        juce::dsp::AudioBlock<float> out (output);
        oversampler.processSamplesDown (out);
        // Keeps the down-sampled writes to output from being treated as dead.
        benchmark::ClobberMemory();
    }

    setCounters (state, block);
}

void BM_Oversampler_Framework_96k (benchmark::State& state)
{
    // The stage count sets the factor (2 stages: 4x); not maximum quality; integer latency.
    juce::dsp::Oversampling<float> oversampler (CHANNELS, static_cast<size_t> (state.range (0)),
                                                juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, true);
    oversampler.initProcessing ((size_t) state.range (1));
    runUpAndDown (state, oversampler);
}

void BM_Oversampler_HalfBand_96k (benchmark::State& state)
{
    ZRTHalfBandOversampler oversampler (CHANNELS, static_cast<int> (state.range (0)));
    oversampler.initProcessing ((int) state.range (1));
    runUpAndDown (state, oversampler);
}
} // namespace

void BM_Oversampler_HalfBandSse2_96k (benchmark::State& state)
{
    ZRTHalfBandOversampler oversampler (CHANNELS, static_cast<int> (state.range (0)));
    oversampler.initProcessing ((int) state.range (1));
    // Same setup as the half-band case, then switched to its SSE2 path before timing.
    oversampler.useBaselineVectorCode();
    runUpAndDown (state, oversampler);
}
// Four runs each: stages 2 and 1, each at 512- and 32-frame blocks.
BENCHMARK (BM_Oversampler_HalfBandSse2_96k)->ArgsProduct ({ { 2, 1 }, { 512, 32 } })->ArgNames ({ "stages", "block" })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Oversampler_Framework_96k)->ArgsProduct ({ { 2, 1 }, { 512, 32 } })->ArgNames ({ "stages", "block" })->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Oversampler_HalfBand_96k)->ArgsProduct ({ { 2, 1 }, { 512, 32 } })->ArgNames ({ "stages", "block" })->Unit (benchmark::kMicrosecond);

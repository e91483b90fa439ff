#pragma once

#include "audio/dsp/ZRTChorusVoiceLaw.h"
#include "audio/dsp/ZRTPellix.h"

#include "BenchSignals.h"

#include <benchmark/benchmark.h>

#include <memory>

/** Times the engine alone in chunks of `frames` at `rate`, the law applied before each chunk as
    the node does, after a second of warm-up. Returns the frames processed in the timed loop. */
inline double runEngineWithLawPerChunk (benchmark::State& state, double rate, int frames, const ZRTChorusLawInputs& inputs,
                                        unsigned seed)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->prepareToPlay ((float) rate, (float) frames);
    ZRTChorusVoiceLaw::apply (*engine, inputs, true, 0);

    const auto source = benchNoise (2, frames, seed, 0.5f);
    juce::AudioBuffer<float> work (2, frames);

    auto processOne = [&]
    {
        work.makeCopyOf (source, true);
        ZRTChorusVoiceLaw::apply (*engine, inputs, false, frames);
        engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), frames);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    };

    for (int i = 0; i < (int) (rate / frames); ++i)
        processOne();

    for (auto _ : state)
        processOne();

    return (double) state.iterations() * frames;
}

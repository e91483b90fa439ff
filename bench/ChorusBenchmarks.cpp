// The chorus engine against juce::dsp::Chorus in the same run. Figures per stereo frame, the
// real-time factor (processing time / audio time) and the worst block.
#include "audio/dsp/ZRTChorusVoiceLaw.h"
#include "audio/dsp/ZRTPellix.h"

#include "BenchSignals.h"
#include "EngineWithLaw.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <memory>

namespace
{
constexpr int blockSize = 512;

juce::AudioBuffer<float> noiseBlock (int samples)
{
    return benchNoise (2, samples, 1234, 0.5f);
}

/** Times each block and reports per-frame cost, real-time factor and the worst block. */
class BlockTimer
{
public:
    explicit BlockTimer (double sampleRate) : mSampleRate (sampleRate) {}

    template <typename Fn>
    void run (benchmark::State& state, Fn&& processOneBlock)
    {
        for (auto _ : state)
        {
            const auto start = std::chrono::steady_clock::now();
            processOneBlock();
            const auto elapsed = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
            mWorst = std::max (mWorst, elapsed);
            mTotal += elapsed;
            ++mBlocks;
        }

        // Per frame and real-time factor from the benchmark's CPU time (robust on a busy machine);
        // the worst block is wall-clock, preemption included.
        const auto frames = (double) mBlocks * blockSize;
        state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["realtime_factor"] = benchmark::Counter (frames / mSampleRate, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["worst_block_us"] = mWorst * 1.0e6;
        state.SetItemsProcessed ((int64_t) frames);
    }

private:
    double mSampleRate;
    double mWorst = 0.0, mTotal = 0.0;
    std::int64_t mBlocks = 0;
};

ZRTChorusLawInputs lawInputs (int voiceOption, bool smooth)
{
    ZRTChorusLawInputs in;
    in.timeNorm = 0.5f;
    in.modDepth = 0.7f;
    in.modRandomize = 0.3f;
    in.width = 1.0f;
    in.feedback = 0.5f;
    in.lfoRateHz = 2.0f;
    in.voiceCountOption = voiceOption;
    in.smoothModeActive = smooth;
    return in;
}

/** The engine with the law applied per block, as the node runs it. */
void runEngine (benchmark::State& state, double sampleRate, int voiceOption, bool smooth, bool withLaw, float time = 0.5f,
                int groupWidth = 16)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->limitGroupWidth (groupWidth);
    engine->prepareToPlay ((float) sampleRate, (float) blockSize);
    auto inputs = lawInputs (voiceOption, smooth);
    inputs.timeNorm = time;
    ZRTChorusVoiceLaw::apply (*engine, inputs, true, 0);

    const auto source = noiseBlock (blockSize);
    juce::AudioBuffer<float> work (2, blockSize);

    // Settle the ramps and fill the lines before timing.
    for (int i = 0; i < 200; ++i)
    {
        work.makeCopyOf (source, true);
        ZRTChorusVoiceLaw::apply (*engine, inputs, false, blockSize);
        engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), blockSize);
    }

    BlockTimer timer (sampleRate);
    timer.run (state, [&]
    {
        work.makeCopyOf (source, true);
        if (withLaw)
            ZRTChorusVoiceLaw::apply (*engine, inputs, false, blockSize);
        engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), blockSize);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    });
    state.counters["voices"] = (double) engine->mNumVoices;
    state.counters["group_width"] = engine->getGroupWidth();
}

void BM_Chorus_Engine24_Smooth_48k (benchmark::State& state) { runEngine (state, 48000.0, 5, true, true); }
// The same with eight frames per group (AVX2) and four (SSE2), as on machines without AVX-512.
void BM_Chorus_Engine24_Smooth_48k_Groups8 (benchmark::State& state) { runEngine (state, 48000.0, 5, true, true, 0.5f, 8); }
void BM_Chorus_Engine24_Smooth_48k_Groups4 (benchmark::State& state) { runEngine (state, 48000.0, 5, true, true, 0.5f, 4); }
void BM_Chorus_Engine24_Smooth_48k_NoLaw (benchmark::State& state) { runEngine (state, 48000.0, 5, true, false); }
void BM_Chorus_Engine24_Smooth_48k_ShortTime (benchmark::State& state) { runEngine (state, 48000.0, 5, true, true, 0.0f); }
void BM_Chorus_Engine24_Smooth_48k_LongTime (benchmark::State& state) { runEngine (state, 48000.0, 5, true, true, 1.0f); }
void BM_Chorus_Engine24_MainLine_48k (benchmark::State& state) { runEngine (state, 48000.0, 5, false, true); }
void BM_Chorus_Engine2_Smooth_48k (benchmark::State& state) { runEngine (state, 48000.0, 0, true, true); }
void BM_Chorus_Engine24_Smooth_192k (benchmark::State& state) { runEngine (state, 192000.0, 5, true, true); }
void BM_Chorus_Engine24_Smooth_192k_Groups8 (benchmark::State& state) { runEngine (state, 192000.0, 5, true, true, 0.5f, 8); }
void BM_Chorus_Engine24_Smooth_192k_Groups4 (benchmark::State& state) { runEngine (state, 192000.0, 5, true, true, 0.5f, 4); }

/** The engine alone at a chunk length (1, 32 or 512 frames), the law applied before each chunk as
    the node does: what a chunk costs beyond its frames shows as the gap in ns_per_frame between
    the two lengths. */
void BM_Chorus_EngineChunk_48k (benchmark::State& state)
{
    const auto frames = (int) state.range (1);
    const auto total = runEngineWithLawPerChunk (state, 48000.0, frames, lawInputs ((int) state.range (0), true), 1234);
    state.counters["ns_per_frame"] = benchmark::Counter (total * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/** The baseline: one stereo juce::dsp::Chorus with comparable settings. */
void BM_Chorus_JuceChorusStereo_48k (benchmark::State& state)
{
    juce::dsp::Chorus<float> chorus;
    chorus.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    chorus.setRate (2.0f);
    chorus.setDepth (0.7f);
    chorus.setCentreDelay (10.0f);
    chorus.setFeedback (0.5f);
    chorus.setMix (1.0f);

    const auto source = noiseBlock (blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    for (int i = 0; i < 200; ++i)
    {
        work.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (work);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
    }

    BlockTimer timer (48000.0);
    timer.run (state, [&]
    {
        work.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> block (work);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
        benchmark::DoNotOptimize (work.getReadPointer (0));
    });
}

/** The engine's per-voice cost against one JUCE chorus, measured side by side. */
void BM_Chorus_PerVoiceRatio_48k (benchmark::State& state)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->prepareToPlay (48000.0f, (float) blockSize);
    const auto inputs = lawInputs (5, true);
    ZRTChorusVoiceLaw::apply (*engine, inputs, true, 0);

    juce::dsp::Chorus<float> chorus;
    chorus.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
    chorus.setRate (2.0f);
    chorus.setDepth (0.7f);
    chorus.setFeedback (0.5f);
    chorus.setMix (1.0f);

    const auto source = noiseBlock (blockSize);
    juce::AudioBuffer<float> work (2, blockSize);
    double engineTime = 0.0, juceTime = 0.0;

    for (auto _ : state)
    {
        work.makeCopyOf (source, true);
        auto start = std::chrono::steady_clock::now();
        ZRTChorusVoiceLaw::apply (*engine, inputs, false, blockSize);
        engine->processBlock (work.getWritePointer (0), work.getWritePointer (1), blockSize);
        engineTime += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        work.makeCopyOf (source, true);
        start = std::chrono::steady_clock::now();
        juce::dsp::AudioBlock<float> block (work);
        chorus.process (juce::dsp::ProcessContextReplacing<float> (block));
        juceTime += std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }

    state.counters["engine_per_voice_over_juce_chorus"] = (engineTime / 24.0) / std::max (juceTime, 1.0e-12);
}

/** The law alone, once per 32-frame chunk as with small host blocks: its cost is the same
    whatever the chunk length, so it weighs most on short chunks. */
void BM_Chorus_LawPerChunk (benchmark::State& state)
{
    auto engine = std::make_unique<ZRTPellix>();
    engine->prepareToPlay (48000.0f, (float) blockSize);
    auto inputs = lawInputs ((int) state.range (0), true);
    inputs.modRandomize = (float) state.range (2) / 100.0f;
    ZRTChorusVoiceLaw::apply (*engine, inputs, true, 0);
    ZRTMorphingLFO::limitBatchLaneWidth ((int) state.range (1));

    for (auto _ : state)
    {
        ZRTChorusVoiceLaw::apply (*engine, inputs, false, 32);
        benchmark::DoNotOptimize (engine->getVoiceDelayTarget (0, 0));
    }

    ZRTMorphingLFO::limitBatchLaneWidth (8);
    state.counters["voices"] = (double) engine->mNumVoices;
}
} // namespace

BENCHMARK (BM_Chorus_LawPerChunk)->ArgsProduct ({ { 0, 1, 5 }, { 8, 1 }, { 0, 30 } })->ArgNames ({ "voiceOption", "lanes", "randomPercent" });
BENCHMARK (BM_Chorus_Engine24_Smooth_48k);
BENCHMARK (BM_Chorus_Engine24_Smooth_48k_Groups8);
BENCHMARK (BM_Chorus_Engine24_Smooth_48k_Groups4);
BENCHMARK (BM_Chorus_Engine24_Smooth_48k_NoLaw);
BENCHMARK (BM_Chorus_Engine24_Smooth_48k_ShortTime);
BENCHMARK (BM_Chorus_Engine24_Smooth_48k_LongTime);
BENCHMARK (BM_Chorus_Engine24_MainLine_48k);
BENCHMARK (BM_Chorus_Engine2_Smooth_48k);
BENCHMARK (BM_Chorus_Engine24_Smooth_192k);
BENCHMARK (BM_Chorus_Engine24_Smooth_192k_Groups8);
BENCHMARK (BM_Chorus_Engine24_Smooth_192k_Groups4);
BENCHMARK (BM_Chorus_EngineChunk_48k)->ArgsProduct ({ { 1, 5 }, { 1, 32, 512 } })->ArgNames ({ "voiceOption", "frames" });
BENCHMARK (BM_Chorus_JuceChorusStereo_48k);
BENCHMARK (BM_Chorus_PerVoiceRatio_48k);

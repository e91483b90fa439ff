// The small DSP blocks per stereo frame: our filter against juce::dsp::IIR in the same run, the
// limiter, the gain ramp, the dry/wet ramp and the LFO step the law takes once per voice and chunk.
#include "audio/dsp/ZRTDryWet.h"
#include "audio/dsp/ZRTGain.h"
#include "audio/dsp/ZRTMorphingLFO.h"
#include "audio/dsp/ZRTMultiFilter.h"
#include "audio/dsp/ZRTSoftClipLimiter.h"

#include "BenchSignals.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>


namespace
{
// Every benchmark here processes blocks of this many stereo frames, and perFrame multiplies the
// iteration count by it for the items and ns_per_frame counters.
constexpr int blockSize = 512;

// The fixed seed 99 and full-scale amplitude 1.0 make each call return the same two-channel noise,
// so every benchmark and every run works on identical input.
juce::AudioBuffer<float> noiseBlock()
{
    return benchNoise (2, blockSize, 99, 1.0f);
}

template <typename Fn>
void perFrame (benchmark::State& state, Fn&& processOneBlock)
{
    const auto source = noiseBlock();
    juce::AudioBuffer<float> work (2, blockSize);
    for (auto _ : state)
    {
        // Restoring the source before each block means every iteration filters the same noise
        // rather than the previous block's output, which would drift in level.
        work.makeCopyOf (source, true);
        processOneBlock (work);
        benchmark::DoNotOptimize (work.getReadPointer (0));
    }
    // Items processed are frames: for example, 1000 iterations give 1000 × 512 = 512000 frames.
    state.SetItemsProcessed (state.iterations() * blockSize);
    // Inverted rate of frames x 1e-9: nanoseconds per stereo frame.
    state.counters["ns_per_frame"] = benchmark::Counter ((double) state.iterations() * blockSize * 1.0e-9,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Dsp_MultiFilterLowpassStatic (benchmark::State& state)
{
    ZRTMultiFilter<> filter;
    filter.prepareToPlay (48000.0f, blockSize);
    // The parameters are set once, before timing, with the last argument true (the ramping
    // variants pass false), so this is the static baseline for them.
    filter.setParameters (ZRTFilterMode::Lowpass, 5000.0f, 0.70710677f, 1.0f, 0.0f, true);
    perFrame (state, [&] (juce::AudioBuffer<float>& b) { filter.processBlock (b.getWritePointer (0), b.getWritePointer (1), blockSize); });
}

void BM_Dsp_MultiFilterLowpassRamping (benchmark::State& state)
{
    ZRTMultiFilter<> filter;
    filter.prepareToPlay (48000.0f, blockSize);
    // The toggle flips before use, so the first block targets 8000 Hz, the next 2000 Hz, and so on
    // alternately.
    bool up = false;
    perFrame (state, [&] (juce::AudioBuffer<float>& b)
    {
        // A new target every block: coefficients are recomputed for 278 of the 512 frames.
        filter.setParameters (ZRTFilterMode::Lowpass, (up = ! up) ? 8000.0f : 2000.0f, 0.70710677f, 1.0f, 0.0f, false);
        filter.processBlock (b.getWritePointer (0), b.getWritePointer (1), blockSize);
    });
}

void BM_Dsp_FilterPairRamping384k (benchmark::State& state)
{
    // The effect's band filters at 96 kHz x4: a low-pass and a high-pass whose automated
    // frequencies restart their ramps every block, so the sets change on every frame.
    ZRTMultiFilter<> lowPass, highPass;
    lowPass.prepareToPlay (384000.0f, blockSize);
    highPass.prepareToPlay (384000.0f, blockSize);
    int block = 0;
    perFrame (state, [&] (juce::AudioBuffer<float>& b)
    {
        // t steps 0, 1/64 … 63/64 and wraps every 64 blocks, so the low-pass sweeps 4000 to 11875
        // Hz and the high-pass 80 to 276.875 Hz.
        const auto t = (float) (block++ % 64) / 64.0f;
        lowPass.setParameters (ZRTFilterMode::Lowpass, 4000.0f + 8000.0f * t, 0.70710677f, 1.0f, 0.0f, false);
        lowPass.processBlock (b.getWritePointer (0), b.getWritePointer (1), blockSize);
        highPass.setParameters (ZRTFilterMode::Highpass, 80.0f + 200.0f * t, 0.70710677f, 1.0f, 0.0f, false);
        // The high-pass works in place on the low-pass output, so both filters' work lies on every
        // frame's path.
        highPass.processBlock (b.getWritePointer (0), b.getWritePointer (1), blockSize);
    });
}

void BM_Dsp_JuceIIRLowpassStereo (benchmark::State& state)
{
    juce::dsp::IIR::Filter<float> left, right;
    const auto coefficients = juce::dsp::IIR::Coefficients<float>::makeLowPass (48000.0, 5000.0f);
    // Both channels share one coefficient set while each Filter object keeps its own state.
    left.coefficients = right.coefficients = coefficients;
    perFrame (state, [&] (juce::AudioBuffer<float>& b)
    {
        auto* l = b.getWritePointer (0);
        auto* r = b.getWritePointer (1);
        // juce::dsp::IIR::Filter is mono and per sample here, so both channels are stepped frame
        // by frame in one loop.
        for (int i = 0; i < blockSize; ++i)
        {
            l[i] = left.processSample (l[i]);
            r[i] = right.processSample (r[i]);
        }
    });
}

void BM_Dsp_LimiterMode1 (benchmark::State& state)
{
    ZRTSoftClipLimiter limiter;
    limiter.prepareToPlay (48000.0f, blockSize);
    limiter.setMode (1);
    perFrame (state, [&] (juce::AudioBuffer<float>& b) { limiter.processBlock (b); });
}

void BM_Dsp_GainRamping (benchmark::State& state)
{
    ZRTGain gain;
    gain.prepareToPlay (48000.0f, blockSize);
    bool up = false;
    perFrame (state, [&] (juce::AudioBuffer<float>& b)
    {
        // The target alternates between -6 dB and +3 dB each block, so the gain ramps in every
        // timed block instead of settling.
        gain.setTargetDecibels ((up = ! up) ? -6.0f : 3.0f);
        gain.processBlock (b);
    });
}

void BM_Dsp_DryWetRamping (benchmark::State& state)
{
    ZRTDryWet mix;
    mix.prepareToPlay (48000.0f, blockSize);
    // The dry signal is the same seeded noise as the wet source, made once, outside the timed
    // loop.
    const auto dry = noiseBlock();
    bool up = false;
    perFrame (state, [&] (juce::AudioBuffer<float>& b)
    {
        mix.setTargetWet ((up = ! up) ? 0.8f : 0.3f);
        // Copying the dry block lies inside the timed lambda, so its cost counts in ns_per_frame.
        mix.copyDry (dry, blockSize);
        mix.processBlock (b);
    });
}

void BM_Dsp_MorphingLfoRandomSineStep (benchmark::State& state)
{
    ZRTMorphingLFO lfo;
    lfo.prepareToPlay (48000.0f, blockSize);
    // This benchmark bypasses perFrame: each iteration times one getNextSample call passed
    // blockSize, with no buffer work and no ns_per_frame counter.
    lfo.mRandomAmount = 0.5f;
    lfo.mRate = 3.0;
    for (auto _ : state)
        benchmark::DoNotOptimize (lfo.getNextSample (blockSize));
}
} // namespace

BENCHMARK (BM_Dsp_MultiFilterLowpassStatic);
BENCHMARK (BM_Dsp_MultiFilterLowpassRamping);
BENCHMARK (BM_Dsp_FilterPairRamping384k);
BENCHMARK (BM_Dsp_JuceIIRLowpassStereo);
BENCHMARK (BM_Dsp_LimiterMode1);
BENCHMARK (BM_Dsp_GainRamping);
BENCHMARK (BM_Dsp_DryWetRamping);
BENCHMARK (BM_Dsp_MorphingLfoRandomSineStep);

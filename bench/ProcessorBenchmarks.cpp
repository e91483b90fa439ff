// The whole processor as a host drives it: the real PellixAudioProcessor, prepared at a host rate
// and block size, processing under its callback lock. Reports the real-time factor (audio time /
// processing time; the CPU share is its inverse), the cost per host frame and the worst block.
#include "audio/dsp/ZRTChorusVoiceLaw.h"
#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ZRTProcessorSettings.h"

#include "BenchSignals.h"
#include "BenchSupportFolder.h"
#include "EngineWithLaw.h"

#include <benchmark/benchmark.h>
#include <juce_dsp/juce_dsp.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{
struct Settings
{
    double sampleRate = 48000.0;
    int blockSize = 512;
    int stages = 0;
    bool heavy = false; // 24 voices, filters with crossover, limiter, automation
    int parts = 7;      // with heavy: 1 filters, 2 limiter, 4 automation
    int preparedBlockSize = 0; // what the host announces at preparation; 0: the block size
};

/** A prepared processor with its effect node at hand. */
class HostedProcessor
{
public:
    explicit HostedProcessor (const Settings& settings) : mSettings (settings)
    {
        useTemporarySupportFolder();
        mProcessor = std::make_unique<PellixAudioProcessor>();
        mProcessor->getProcessorSettings()->setOversamplingStages (settings.stages);
        const auto prepared = settings.preparedBlockSize > 0 ? settings.preparedBlockSize : settings.blockSize;
        mProcessor->setRateAndBufferSizeDetails (settings.sampleRate, prepared);
        mProcessor->prepareToPlay (settings.sampleRate, prepared);

        if (settings.heavy)
        {
            auto& state = node().mNodeState;
            state.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, 5, nullptr);
            state.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, (settings.parts & 1) == 0, nullptr);
            state.setProperty (ZRTPellixNodeInfo::CrossoverModeActivePropertyIdentifier, true, nullptr);
            state.setProperty (ZRTPellixNodeInfo::OutputLimiterModePropertyIdentifier, (settings.parts & 2) != 0 ? 1 : 0, nullptr);
            parameter (ZRTParameters::Feedback).setValue (0.5f);
            parameter (ZRTParameters::ModRandomize).setValue (0.3f);
            parameter (ZRTParameters::ModDepth).setValue (0.7f);
        }

        mInput = benchNoise (2, settings.blockSize, 1234, 0.5f);
        mBlock.setSize (2, settings.blockSize);

        // Fill the delay lines and settle the ramps before timing.
        const auto warmUpBlocks = (int) (settings.sampleRate / settings.blockSize) / 4 + 8;
        for (int i = 0; i < warmUpBlocks; ++i)
            processOneBlock();
    }

    ZRTPellixNode& node()
    {
        return *dynamic_cast<ZRTPellixNode*> (mProcessor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID));
    }

    ZRTParameter& parameter (int index) { return *mProcessor->getParameterManagerInterface()->getParameterForID (index); }

    /** One host block, as a wrapper calls it; automation moves six parameters per block. */
    void processOneBlock()
    {
        if (mSettings.heavy && (mSettings.parts & 4) != 0)
        {
            mPhase += 0.01f;
            const auto wave = 0.5f + 0.5f * std::sin (mPhase);
            parameter (ZRTParameters::TimeNorm).setValue (0.2f + 0.6f * wave);
            parameter (ZRTParameters::ModDepth).setValue (0.3f + 0.6f * wave);
            parameter (ZRTParameters::DryWet).setValue (wave);
            parameter (ZRTParameters::Width).setValue (1.0f - 0.5f * wave);
            parameter (ZRTParameters::LPFreq).setValue (0.5f + 0.4f * wave);
            parameter (ZRTParameters::HPFreq).setValue (0.1f + 0.3f * wave);
        }

        mBlock.makeCopyOf (mInput, true);
        const juce::ScopedLock lock (mProcessor->getCallbackLock());
        mProcessor->processBlock (mBlock, mMidi);
        benchmark::DoNotOptimize (mBlock.getReadPointer (0));
    }

    const Settings& getSettings() const noexcept { return mSettings; }

private:
    Settings mSettings;
    std::unique_ptr<PellixAudioProcessor> mProcessor;
    juce::AudioBuffer<float> mInput, mBlock;
    juce::MidiBuffer mMidi;
    float mPhase = 0.0f;
};

/** Times each block; the real-time factor and the cost per frame come from the benchmark's CPU
    time (robust on a busy machine), the worst block is wall-clock. */
void runProcessor (benchmark::State& state, const Settings& settings)
{
    HostedProcessor hosted (settings);
    double worst = 0.0;

    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        hosted.processOneBlock();
        worst = std::max (worst, std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count());
    }

    const auto frames = (double) state.iterations() * settings.blockSize;
    const auto audioSeconds = frames / settings.sampleRate;
    state.counters["rt_factor"] = benchmark::Counter (audioSeconds, benchmark::Counter::kIsRate);
    state.counters["cpu_percent"] = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["ns_per_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["worst_block_us"] = worst * 1.0e6;
    state.counters["block_budget_us"] = settings.blockSize / settings.sampleRate * 1.0e6;
    state.SetItemsProcessed ((int64_t) frames);
}

// 24 voices at a 96 kHz host rate with 4x oversampling (two stages), filters with crossover,
// limiter, six parameters automated every block.
void BM_Processor_Heavy_96k_4x (benchmark::State& state)
{
    runProcessor (state, { 96000.0, (int) state.range (0), 2, true });
}

// The same configuration piece by piece (512-frame blocks): 24 voices alone (0), with the band
// filters and crossover (1), with the limiter (2), with automation (4), everything (7).
void BM_Processor_Heavy_96k_4x_Parts (benchmark::State& state)
{
    Settings settings { 96000.0, 512, 2, true };
    settings.parts = (int) state.range (0);
    runProcessor (state, settings);
}

// Baselines of the heavy case: JUCE's oversampler alone (the two-stage half-band FIR, up and
// down, the processor's configuration), and the 24-voice engine with its law alone at the
// oversampled rate (384 kHz, blocks of 2048 frames).
void BM_Processor_Heavy_OversamplerAlone_96k (benchmark::State& state)
{
    juce::dsp::Oversampling<float> oversampler (2, 2, juce::dsp::Oversampling<float>::filterHalfBandFIREquiripple, false, false);
    oversampler.initProcessing (512);
    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();

    for (auto _ : state)
    {
        juce::dsp::AudioBlock<float> block (buffer);
        auto up = oversampler.processSamplesUp (block);
        benchmark::DoNotOptimize (up.getChannelPointer (0));
        oversampler.processSamplesDown (block);
    }

    const auto frames = (double) state.iterations() * 512;
    state.counters["ns_per_host_frame"] = benchmark::Counter (frames * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_percent_at_96k"] = benchmark::Counter (frames / 96000.0 / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Processor_Heavy_EngineAlone_384k (benchmark::State& state)
{
    constexpr double rate = 384000.0;
    const int frames = (int) state.range (0);
    ZRTChorusLawInputs inputs;
    inputs.timeNorm = 0.5f;
    inputs.modDepth = 0.7f;
    inputs.modRandomize = 0.3f;
    inputs.feedback = 0.5f;
    inputs.lfoRateHz = 2.0f;
    inputs.voiceCountOption = 5;
    const auto total = runEngineWithLawPerChunk (state, rate, frames, inputs, 7);
    state.counters["ns_per_frame"] = benchmark::Counter (total * 1.0e-9, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["cpu_percent_at_96k_4x"] = benchmark::Counter (total / rate / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Default settings at 48 kHz, by oversampling stages (0, 1, 2) and host block size.
void BM_Processor_Default_48k (benchmark::State& state)
{
    runProcessor (state, { 48000.0, (int) state.range (1), (int) state.range (0), false });
}

// Default settings at 48 kHz, no oversampling, in blocks shorter than the host announced at
// preparation (512): a host that splits its blocks at automation or other events.
void BM_Processor_ShorterThanPrepared_48k (benchmark::State& state)
{
    Settings settings { 48000.0, (int) state.range (0), 0, false };
    settings.preparedBlockSize = 512;
    runProcessor (state, settings);
}

/** Times 512 / smallBlock blocks of smallBlock frames against one of 512 (equal audio time) of
    two processors with the same settings, side by side in the same run. */
void runSmallBlockCostRatio (benchmark::State& state, Settings settings, int smallBlock = 32)
{
    settings.blockSize = smallBlock;
    HostedProcessor small (settings);
    settings.blockSize = 512;
    HostedProcessor large (settings);
    const int smallBlocksPerRound = 512 / smallBlock;
    double smallTime = 0.0, largeTime = 0.0;
    double smallFastest = 1.0e9, largeFastest = 1.0e9;

    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < smallBlocksPerRound; ++i)
            small.processOneBlock();
        const auto smallRound = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        start = std::chrono::steady_clock::now();
        large.processOneBlock();
        const auto largeRound = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();

        smallTime += smallRound;
        largeTime += largeRound;
        smallFastest = std::min (smallFastest, smallRound);
        largeFastest = std::min (largeFastest, largeRound);
    }

    const auto ratioName = "cost_ratio_" + std::to_string (smallBlock) + "_over_512";
    state.counters[ratioName] = smallTime / std::max (largeTime, 1.0e-12);
    // The same from the fastest round of each: on a shared machine, what the code costs when
    // nothing else interferes.
    state.counters["cost_ratio_fastest"] = smallFastest / std::max (largeFastest, 1.0e-12);
    const auto rounds = (double) std::max<benchmark::IterationCount> (state.iterations(), 1);
    state.counters["small_ns_per_frame"] = smallTime / rounds / 512.0 * 1.0e9;
    state.counters["large_ns_per_frame"] = largeTime / rounds / 512.0 * 1.0e9;
}

// Cost per frame at 32-frame blocks over that at 512-frame blocks, both measured side by side
// in the same run (default settings, 48 kHz).
void BM_Processor_SmallBlockCostRatio_48k (benchmark::State& state)
{
    runSmallBlockCostRatio (state, { 48000.0, 32, (int) state.range (0), false });
}

// Cost per frame at 1-frame blocks (a host's sample-accurate automation, or a block split at
// every event) over that at 512-frame blocks, default settings at 48 kHz, side by side.
void BM_Processor_OneFrameCostRatio_48k (benchmark::State& state)
{
    runSmallBlockCostRatio (state, { 48000.0, 1, (int) state.range (0), false }, 1);
}

// The same with 24 voices, band filters with crossover and the limiter (no automation, which
// would come 16 times as often in small blocks).
void BM_Processor_SmallBlockCostRatio_24Voices_48k (benchmark::State& state)
{
    Settings settings { 48000.0, 32, (int) state.range (0), true };
    settings.parts = 3;
    runSmallBlockCostRatio (state, settings);
}

// The whole heavy configuration (96 kHz host rate, 4x oversampling, 24 voices, filters with
// crossover, limiter, automation every host block as a host sends it).
void BM_Processor_SmallBlockCostRatio_Heavy_96k_4x (benchmark::State& state)
{
    runSmallBlockCostRatio (state, { 96000.0, 32, 2, true });
}
} // namespace


BENCHMARK (BM_Processor_Heavy_96k_4x)->Arg (512)->Arg (128)->Arg (32)->ArgName ("block")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_Heavy_96k_4x_Parts)->Arg (0)->Arg (1)->Arg (2)->Arg (4)->Arg (7)->ArgName ("parts")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_Heavy_OversamplerAlone_96k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_Heavy_EngineAlone_384k)->Arg (2048)->Arg (128)->ArgName ("frames")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_Default_48k)
    ->ArgsProduct ({ { 0, 1, 2 }, { 1, 32, 512 } })
    ->ArgNames ({ "stages", "block" })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_ShorterThanPrepared_48k)->Arg (1)->Arg (32)->Arg (511)->ArgName ("block")->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_Processor_SmallBlockCostRatio_48k)->DenseRange (0, 2)->ArgName ("stages")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Processor_OneFrameCostRatio_48k)->DenseRange (0, 2)->ArgName ("stages")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Processor_SmallBlockCostRatio_24Voices_48k)->DenseRange (0, 2)->ArgName ("stages")->Unit (benchmark::kMillisecond);
BENCHMARK (BM_Processor_SmallBlockCostRatio_Heavy_96k_4x)->Unit (benchmark::kMillisecond);

// The effect node's signal path inside a real processor, against closed forms: gains and the dry
// mix, the band filters and the crossover, input-send mode, the limiter, the transport fades and
// resets, bypass, re-preparation and the LFO scope.
#include "PellixNodeTestsSupport.h"

#include "audio/dsp/ZRTSoftClipLimiter.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/AllocationCounter.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

using namespace pellix::test;
namespace Ids = ZRTPellixNodeInfo;

namespace
{
float gainOf (float decibels)
{
    return std::pow (10.0f, 0.05f * decibels);
}

float peakOfRange (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel, start), length);
    return juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));
}

double rmsOfRange (const juce::AudioBuffer<float>& buffer, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) buffer.getSample (channel, i) * buffer.getSample (channel, i);
    return std::sqrt (sum / length);
}

juce::AudioBuffer<float> constantSignal (int samples, float value)
{
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, samples);
    return buffer;
}

/** The phase a loop-mode LFO takes from a song position, then advanced by n samples. */
double expectedPhase (double timeInSamples, double rate, double sampleRate, int advancedSamples)
{
    const auto period = sampleRate / rate;
    auto phase = std::fmod (timeInSamples, period) / period;
    phase += rate / sampleRate * advancedSamples;
    return phase > 1.0 ? phase - std::floor (phase) : phase;
}
} // namespace

//==============================================================================
// With the mix fully dry the node's output is its input through the two gains, whatever the
// filters, the crossover, the voices and the modes do on the wet path.
struct DryCase
{
    const char* name;
    bool filterBypass, crossover, smooth, modBypass;
    int voiceOption;
    float inputGain, outputGain;
};

class PellixNodeDryMix : public ::testing::TestWithParam<DryCase> {};

TEST_P (PellixNodeDryMix, OutputIsTheGainedInput)
{
    const auto& c = GetParam();
    PellixNodeRig rig;
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, c.filterBypass);
    rig.setProperty (Ids::CrossoverModeActivePropertyIdentifier, c.crossover);
    rig.setProperty (Ids::SmoothModeActivePropertyIdentifier, c.smooth);
    rig.setProperty (Ids::ModBypassPropertyIdentifier, c.modBypass);
    rig.setProperty (Ids::VoiceCountOptionPropertyIdentifier, c.voiceOption);
    rig.setMapped (ZRTParameters::DryWet, 0.0f);
    rig.setMapped (ZRTParameters::InputGain, c.inputGain);
    rig.setMapped (ZRTParameters::OutputGain, c.outputGain);
    rig.setMapped (ZRTParameters::Feedback, 0.9f);

    const auto input = makeNoise (2, 4096, 11, 0.5f);
    const auto output = rig.render (input);
    const auto gain = gainOf (rig.node().getParameterValue (ZRTParameters::InputGain))
                      * gainOf (rig.node().getParameterValue (ZRTParameters::OutputGain));

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * gain, 2.0e-6f) << "channel " << ch << " sample " << i;

    // The meters hold the last chunk's peaks: the gained input before the wet path, the output.
    const auto chunk = rig.processor().getGraphBlockSize();
    const auto lastChunk = input.getNumSamples() - chunk;
    EXPECT_NEAR (rig.node().getMeterValue (ZRTProcessorNodeBase::OUTPUT_AMP_LEFT), peakOfRange (output, 0, lastChunk, chunk), 1.0e-6f);
    EXPECT_NEAR (rig.node().getMeterValue (ZRTProcessorNodeBase::INPUT_AMP_RIGHT),
                 peakOfRange (input, 1, lastChunk, chunk) * gainOf (c.inputGain), 1.0e-5f);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PellixNodeDryMix,
    ::testing::Values (DryCase { "defaults", true, true, true, false, 1, 0.0f, 0.0f },
                       DryCase { "filters_and_crossover", false, true, true, false, 1, -6.0f, 3.0f },
                       DryCase { "filters_without_crossover", false, false, true, false, 5, -12.0f, 0.0f },
                       DryCase { "main_line_24_voices", true, true, false, false, 5, 6.0f, -6.0f },
                       DryCase { "mod_bypass_2_voices", false, true, true, true, 0, -20.0f, 12.0f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Filters on, fully wet: with the crossover the bands the filters removed come back unprocessed,
// so the difference to the same render without it is the input through 1 - H_lp H_hp.
class PellixNodeCrossover : public ::testing::TestWithParam<double> {};

TEST_P (PellixNodeCrossover, ReturnsTheRemovedBands)
{
    const auto frequency = GetParam();
    constexpr double rate = 44100.0;
    constexpr float amplitude = 0.5f;
    const auto input = makeSine (2, 44100, frequency, rate, amplitude);

    auto renderWith = [&] (bool crossover)
    {
        PellixNodeRig rig (rate, 512);
        rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
        rig.setProperty (Ids::CrossoverModeActivePropertyIdentifier, crossover);
        rig.setMapped (ZRTParameters::DryWet, 1.0f);
        rig.setMapped (ZRTParameters::HPFreq, 200.0f);
        rig.setMapped (ZRTParameters::LPFreq, 2000.0f);
        auto output = rig.render (input);
        return std::make_tuple (std::move (output), rig.node().getParameterValue (ZRTParameters::HPFreq),
                                rig.node().getParameterValue (ZRTParameters::LPFreq));
    };

    const auto [with, hp, lp] = renderWith (true);
    const auto [without, hp2, lp2] = renderWith (false);
    ASSERT_FLOAT_EQ (hp, hp2);

    const auto response = butterworthResponse (false, lp, frequency, rate) * butterworthResponse (true, hp, frequency, rate);
    const auto expectedAmplitude = amplitude * std::abs (1.0 - response);

    for (int ch = 0; ch < 2; ++ch)
    {
        juce::AudioBuffer<float> difference (1, 22050);
        for (int i = 0; i < 22050; ++i)
            difference.setSample (0, i, with.getSample (ch, 22050 + i) - without.getSample (ch, 22050 + i));

        const auto measured = rmsOfRange (difference, 0, 0, 22050) * std::sqrt (2.0);
        EXPECT_NEAR (measured, expectedAmplitude, 0.02 * expectedAmplitude + 2.0e-4) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (Frequencies, PellixNodeCrossover, ::testing::Values (50.0, 700.0, 8000.0),
                          [] (const auto& info) { return std::to_string ((int) info.param) + "Hz"; });

// With FilterBypass on neither the filters nor the crossover run: the filter settings and the
// crossover switch change nothing, to the bit; switching FilterBypass marks the display once.
TEST (PellixNode, FilterBypassSkipsFiltersAndCrossover)
{
    const auto input = makeNoise (2, 8192, 5, 0.5f);
    juce::AudioBuffer<float> reference;

    for (const auto crossover : { true, false })
    {
        for (const auto lowPass : { 300.0f, 12000.0f })
        {
            PellixNodeRig rig;
            rig.setProperty (Ids::CrossoverModeActivePropertyIdentifier, crossover);
            rig.setMapped (ZRTParameters::LPFreq, lowPass);
            const auto output = rig.render (input);

            if (reference.getNumSamples() == 0)
            {
                reference = output;
                continue;
            }

            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < output.getNumSamples(); ++i)
                    ASSERT_EQ (output.getSample (ch, i), reference.getSample (ch, i));
        }
    }

    PellixNodeRig rig;
    rig.render (input);
    EXPECT_TRUE (rig.node().consumeFilterDisplayDirty()) << "preparing marks the filter display";
    EXPECT_FALSE (rig.node().consumeFilterDisplayDirty());
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
    rig.render (input);
    EXPECT_TRUE (rig.node().consumeFilterDisplayDirty());
    rig.render (input);
    EXPECT_FALSE (rig.node().consumeFilterDisplayDirty()) << "only a change marks it";

    // The display copy is the lowpass the node runs: -3.01 dB at its cut-off.
    const auto lowPass = rig.node().getLowPassDisplayCoefficients();
    const auto cutoff = rig.node().getParameterValue (ZRTParameters::LPFreq);
    EXPECT_NEAR (juce::Decibels::gainToDecibels (lowPass.getMagnitudeForFrequency (cutoff, 44100.0)), -3.0103, 0.01);
}

// The filter graphic redraws only when the display flag is up: moving a cut-off must raise it,
// with the new coefficients already published; a settled filter leaves it down.
TEST (PellixNode, FilterDisplayFollowsCoefficientChanges)
{
    const auto input = makeNoise (2, 8192, 9, 0.5f);
    PellixNodeRig rig;
    rig.setProperty (Ids::FilterBypassPropertyIdentifier, false);
    rig.render (input);
    rig.render (input);
    rig.node().consumeFilterDisplayDirty();
    rig.render (input);
    ASSERT_FALSE (rig.node().consumeFilterDisplayDirty()) << "settled filters raise nothing";

    for (const auto highPass : { 400.0f, 2500.0f })
    {
        rig.setMapped (ZRTParameters::HPFreq, highPass);
        rig.render (input);
        EXPECT_TRUE (rig.node().consumeFilterDisplayDirty()) << highPass << " Hz";
        rig.render (input);
        rig.node().consumeFilterDisplayDirty(); // the tail of the parameter's ramp

        const auto published = rig.node().getHighPassDisplayCoefficients();
        const auto cutoff = rig.node().getParameterValue (ZRTParameters::HPFreq);
        EXPECT_NEAR (cutoff, highPass, 1.0f);
        EXPECT_NEAR (juce::Decibels::gainToDecibels (published.getMagnitudeForFrequency (cutoff, 44100.0)), -3.0103, 0.01);
    }

    EXPECT_EQ (rig.node().getPreparedSampleRate(), 44100.0);
}

//==============================================================================
// Input-send mode applies the input gain to the wet path only: the dry copy stays ungained.
struct SendCase
{
    const char* name;
    bool inputSend;
    float inputGain, dryWet, expectedFactor; // output = input x factor
};

class PellixNodeInputSend : public ::testing::TestWithParam<SendCase> {};

TEST_P (PellixNodeInputSend, GainsOnlyTheWetPath)
{
    const auto& c = GetParam();
    PellixNodeRig rig;
    rig.setProperty (Ids::InputSendModePropertyIdentifier, c.inputSend);
    rig.setMapped (ZRTParameters::InputGain, c.inputGain);
    rig.setMapped (ZRTParameters::DryWet, c.dryWet);

    const auto input = makeNoise (2, 4096, 3, 0.5f);
    const auto output = rig.render (input);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < input.getNumSamples(); ++i)
            ASSERT_NEAR (output.getSample (ch, i), input.getSample (ch, i) * c.expectedFactor, 2.0e-6f) << "sample " << i;
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PellixNodeInputSend,
    ::testing::Values (SendCase { "send_silent_wet_keeps_dry", true, -60.0f, 0.5f, 0.75f },
                       SendCase { "normal_silences_both", false, -60.0f, 0.5f, 0.0f },
                       SendCase { "send_dry_is_ungained", true, -6.0f, 0.0f, 1.0f },
                       SendCase { "normal_dry_is_gained", false, -6.0f, 0.0f, 0.5011872f }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// The limiter: mode 0 leaves the gained mix to the bit; modes 1 and 2 never exceed the
// post-gain's ceiling, even driven 18 dB over full scale.
TEST (PellixNode, OutputLimiterModes)
{
    const auto input = makeNoise (2, 16384, 21, 1.0f);
    juce::AudioBuffer<float> unlimited;

    for (const auto mode : { 0, 1, 2 })
    {
        PellixNodeRig rig;
        rig.setProperty (Ids::OutputLimiterModePropertyIdentifier, mode);
        rig.setMapped (ZRTParameters::OutputGain, 12.0f);
        rig.setMapped (ZRTParameters::InputGain, 6.0f);
        const auto output = rig.render (input);
        ASSERT_TRUE (allFinite (output));

        if (mode == 0)
        {
            unlimited = output;
            EXPECT_GT (peakOf (output), 4.0f);
            continue;
        }

        EXPECT_LE (peakOf (output), ZRTSoftClipLimiter::postGain) << "mode " << mode;
        EXPECT_GT (peakOf (output), 0.9f * ZRTSoftClipLimiter::postGain) << "mode " << mode;
    }

    // Mode 0 is the plain gained mix: the same render with the output gain at 0 dB, times 4.
    PellixNodeRig rig;
    rig.setMapped (ZRTParameters::InputGain, 6.0f);
    const auto atUnity = rig.render (input);
    const auto factor = gainOf (12.0f);

    for (int i = 0; i < input.getNumSamples(); ++i)
        ASSERT_NEAR (unlimited.getSample (0, i), atUnity.getSample (0, i) * factor, 1.0e-5f * factor);
}

//==============================================================================
// Transport stop with "NODE_STOP_RESET" on: the output fades out over 0.04 s, stays silent to the
// end of that chunk, the engine and filters are reset, and the output fades back in over 0.04 s.
TEST (PellixNode, TransportStopFadesResetsAndFadesIn)
{
    PellixNodeRig rig (44100.0, 512);
    rig.setMapped (ZRTParameters::DryWet, 0.0f);
    ScriptedPlayHead head;
    head.mInfo.setIsPlaying (true);
    head.mInfo.setBpm (120.0);
    rig.processor().setPlayHead (&head);

    ASSERT_TRUE (rig.node().isStopResetOn());
    const auto block = constantSignal (512, 0.5f);
    float level = 0.0f;

    for (int i = 0; i < 4; ++i)
    {
        head.mInfo.setTimeInSamples (i * 512);
        const auto out = rig.render (block);
        // The default gains are 0 dB as far as their normalised values allow.
        level = 0.5f * gainOf (rig.node().getParameterValue (ZRTParameters::InputGain))
                * gainOf (rig.node().getParameterValue (ZRTParameters::OutputGain));
        ASSERT_NEAR (out.getSample (0, 100), level, 1.0e-7f);
        ASSERT_NEAR (level, 0.5f, 1.0e-5f);
    }

    head.mInfo.setIsPlaying (false);
    const auto stopped = rig.render (constantSignal (512 * 10, 0.5f));

    constexpr int fadeLength = 1764; // trunc(0.04 x 44100)
    const auto chunk = rig.processor().getGraphBlockSize();
    const auto fadeInStart = (fadeLength / chunk + 1) * chunk; // the chunk after the fade-out ends

    for (int i = 0; i < stopped.getNumSamples(); ++i)
    {
        float gain = 1.0f;
        if (i < fadeLength)
            gain = 1.0f - (float) i / (float) fadeLength;
        else if (i < fadeInStart)
            gain = 0.0f;
        else if (i < fadeInStart + fadeLength)
            gain = (float) (i - fadeInStart) / (float) fadeLength;

        ASSERT_NEAR (stopped.getSample (1, i), level * gain, 1.0e-6f) << "sample " << i;
    }

    rig.processor().setPlayHead (nullptr);
}

// The stop reset clears the chorus tail; with "NODE_STOP_RESET" off the tail rings on.
TEST (PellixNode, TransportStopResetClearsTheTailOnlyWhenSet)
{
    for (const auto stopReset : { true, false })
    {
        PellixNodeRig rig (44100.0, 512);
        ResetSettingsRestorer restorer (*rig.processor().getGlobalInfo());
        rig.processor().getGlobalInfo()->setSetting (Ids::NodeStopResetSetting, stopReset);
        ASSERT_EQ (rig.node().isStopResetOn(), stopReset);

        rig.setMapped (ZRTParameters::DryWet, 1.0f);
        rig.setMapped (ZRTParameters::Feedback, 0.9f);
        ScriptedPlayHead head;
        head.mInfo.setIsPlaying (true);
        rig.processor().setPlayHead (&head);

        const auto noise = makeNoise (2, 512, 4, 0.5f);
        for (int i = 0; i < 8; ++i)
        {
            head.mInfo.setTimeInSamples (i * 512);
            rig.render (noise);
        }

        head.mInfo.setIsPlaying (false);
        const auto tail = rig.render (constantSignal (512 * 10, 0.0f));
        const auto chunk = rig.processor().getGraphBlockSize();
        const auto afterReset = (1764 / chunk + 1) * chunk;

        EXPECT_GT (peakOfRange (tail, 0, 0, 256), 0.0f) << "the fade starts from sound";

        if (stopReset)
            EXPECT_EQ (peakOfRange (tail, 0, afterReset, tail.getNumSamples() - afterReset), 0.0f);
        else
            EXPECT_GT (peakOfRange (tail, 0, afterReset, 1764), 1.0e-3f);

        rig.processor().setPlayHead (nullptr);
    }
}

// Transport start with "NODE_START_RESET" on resets the engine at once (no fade).
TEST (PellixNode, TransportStartResetsAtOnceOnlyWhenSet)
{
    for (const auto startReset : { true, false })
    {
        PellixNodeRig rig (44100.0, 512);
        ResetSettingsRestorer restorer (*rig.processor().getGlobalInfo());
        rig.processor().getGlobalInfo()->setSetting (Ids::NodeStartResetSetting, startReset);
        ASSERT_EQ (rig.node().isStartResetOn(), startReset);

        rig.setMapped (ZRTParameters::DryWet, 1.0f);
        rig.setMapped (ZRTParameters::Feedback, 0.9f);
        ScriptedPlayHead head;
        head.mInfo.setIsPlaying (false);
        rig.processor().setPlayHead (&head);
        rig.render (makeNoise (2, 4096, 8, 0.5f));

        head.mInfo.setIsPlaying (true);
        head.mInfo.setTimeInSamples (0);
        const auto started = rig.render (constantSignal (512, 0.0f));

        if (startReset)
            EXPECT_EQ (peakOf (started), 0.0f);
        else
            EXPECT_GT (peakOf (started), 1.0e-3f);

        rig.processor().setPlayHead (nullptr);
    }
}

//==============================================================================
// Bypass releases the node but keeps its engine and memory; un-bypassing prepares it again
// without allocating, and the next block sets the LFO rates before taking the phases from the
// song position.
TEST (PellixNode, UnbypassKeepsTheEngineAndResyncsAfterTheRatesAreSet)
{
    PellixNodeRig rig (44100.0, 512);
    auto& graph = *rig.processor().getAudioGraphManager();
    auto& engine = rig.node().getEngine();
    rig.setMapped (ZRTParameters::ModRate, 3.0f);

    const auto noise = makeNoise (2, 2048, 1, 0.5f);
    rig.render (noise);
    const auto capacity = engine.getArenaCapacity();
    ASSERT_GT (capacity, 0u);

    graph.setNodeBypassed (ZRTPellixNode::nodeID, true);
    EXPECT_FALSE (rig.node().isNodePrepared());
    EXPECT_EQ (&rig.node().getEngine(), &engine) << "the engine outlives the bypass";
    EXPECT_EQ (engine.getArenaCapacity(), capacity);

    const auto bypassed = rig.render (noise);
    for (int i = 0; i < noise.getNumSamples(); ++i)
        ASSERT_EQ (bypassed.getSample (0, i), noise.getSample (0, i));

    {
        AllocationCounter counter;
        rig.node().releaseResources();
        rig.node().prepareToPlay (rig.node().getPreparedSampleRate(), rig.node().getPreparedBlockSize());
        EXPECT_EQ (counter.count(), 0u) << "preparing again at the same settings allocates nothing";
        rig.node().releaseResources();
    }

    graph.setNodeBypassed (ZRTPellixNode::nodeID, false);
    ASSERT_TRUE (rig.node().isNodePrepared());
    EXPECT_EQ (engine.getArenaCapacity(), capacity);

    ScriptedPlayHead head;
    head.mInfo.setIsPlaying (false);
    const juce::int64 songPosition = 1234567;
    head.mInfo.setTimeInSamples (songPosition);
    rig.processor().setPlayHead (&head);
    const auto chunk = rig.processor().getGraphBlockSize();
    rig.render (makeNoise (2, chunk, 2, 0.5f));
    rig.processor().setPlayHead (nullptr);

    const auto& lfo = engine.mVoices[0].mLfoLeft;
    const auto rate = 2.0 * (double) rig.node().getParameterValue (ZRTParameters::ModRate) / (double) engine.mNumVoices;
    EXPECT_NEAR (lfo.mRate, rate, 1.0e-6);
    EXPECT_NEAR (lfo.mPhase, expectedPhase ((double) songPosition, lfo.mRate, 44100.0, chunk), 1.0e-9);
    EXPECT_NEAR (engine.mVoices[0].mLfoRight.mPhase, lfo.mPhase, 1.0e-12) << "both sides share the rate";
}

// A new preparation at another rate (the host changed it) also resynchronises the LFOs to the
// song position, with the new rates.
TEST (PellixNode, PreparingAgainAtANewRateResyncsTheLfos)
{
    PellixNodeRig rig (48000.0, 512);
    rig.setMapped (ZRTParameters::ModRate, 0.7f);
    rig.render (makeNoise (2, 2048, 1, 0.5f));

    rig.processor().prepareToPlay (44100.0, 512);
    ASSERT_TRUE (rig.node().isNodePrepared());
    ASSERT_EQ (rig.node().getPreparedSampleRate(), 44100.0);

    ScriptedPlayHead head;
    head.mInfo.setIsPlaying (false);
    head.mInfo.setTimeInSamples (777777);
    rig.processor().setPlayHead (&head);
    const auto chunk = rig.processor().getGraphBlockSize();
    rig.render (makeNoise (2, chunk, 2, 0.5f));
    rig.processor().setPlayHead (nullptr);

    const auto& lfo = rig.node().getEngine().mVoices[3].mLfoRight;
    EXPECT_NEAR (lfo.mPhase, expectedPhase (777777.0, lfo.mRate, 44100.0, chunk), 1.0e-9);
}

//==============================================================================
// A sample rate of zero (or not a number) cannot size anything: the node stays unprepared and
// silent instead of dividing by zero; a usable rate prepares it again.
TEST (PellixNode, UnusableSampleRatesLeaveTheNodeSilent)
{
    PellixNodeRig rig;
    auto& node = rig.node();
    juce::MidiBuffer midi;

    for (const auto rate : { 0.0, -44100.0, std::nan ("") })
    {
        node.releaseResources();
        node.prepareToPlay (rate, 512);
        EXPECT_FALSE (node.isNodePrepared());

        auto buffer = makeNoise (2, 256, 3, 0.5f);
        node.processBlock (buffer, midi);
        EXPECT_EQ (peakOf (buffer), 0.0f);
    }

    node.prepareToPlay (44100.0, 512);
    ASSERT_TRUE (node.isNodePrepared());
    auto buffer = makeNoise (2, 256, 3, 0.5f);
    node.processBlock (buffer, midi);
    EXPECT_TRUE (allFinite (buffer));
    EXPECT_GT (peakOf (buffer), 0.0f);
}

//==============================================================================
// The LFO scope: one value per chunk and lane, from the display LFOs at their present phase:
// a = 0.5 + 0.5 sin(2 pi (phase + W/8)), b the same with -W/8, spread by W^2 and scaled by the
// depth around 0.5.
struct ScopeCase
{
    float width, depth;
};

class PellixNodeScope : public ::testing::TestWithParam<ScopeCase> {};

TEST_P (PellixNodeScope, LanesFollowTheDisplayLfos)
{
    const auto [width, depth] = GetParam();
    PellixNodeRig rig (44100.0, 512);
    rig.setMapped (ZRTParameters::Width, width);
    rig.setMapped (ZRTParameters::ModDepth, depth);
    rig.setMapped (ZRTParameters::ModRate, 1.5f);

    for (auto& lane : rig.node().mScopeLanes)
        lane.prepare (1000);

    rig.render (makeNoise (2, 512 * 20, 9, 0.5f));

    const auto chunk = rig.processor().getGraphBlockSize();
    const auto rate = (double) rig.node().getParameterValue (ZRTParameters::ModRate);
    const auto w = rig.node().getParameterValue (ZRTParameters::Width);
    const auto d = rig.node().getParameterValue (ZRTParameters::ModDepth);
    const auto numChunks = 512 * 20 / chunk;
    ASSERT_EQ (rig.node().mScopeLanes[0].getNumReadable(), numChunks);

    for (int k = 1; k <= numChunks; ++k)
    {
        const auto phase = rate * k * chunk / 44100.0;
        const auto a = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (phase + w * 0.125));
        const auto b = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * (phase - w * 0.125));
        const auto mid = (a + b) * 0.5;
        float lane0 = 0.0f, lane1 = 0.0f;
        ASSERT_TRUE (rig.node().mScopeLanes[0].pop (lane0));
        ASSERT_TRUE (rig.node().mScopeLanes[1].pop (lane1));
        EXPECT_NEAR (lane0, ((a - mid) * w * w + mid - 0.5) * d + 0.5, 2.0e-4) << "chunk " << k;
        EXPECT_NEAR (lane1, ((b - mid) * w * w + mid - 0.5) * d + 0.5, 2.0e-4) << "chunk " << k;
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, PellixNodeScope,
                          ::testing::Values (ScopeCase { 1.0f, 1.0f }, ScopeCase { 0.5f, 0.6f }, ScopeCase { 0.0f, 0.25f }));

namespace pellix::test
{
// Another thread keeps the node's processing lock (as if preempted during a mapping switch):
// a real-time block gives up after a bounded spin and is silent, where an offline block waits
// and then renders.
TEST (PellixNode, ABlockDoesNotWaitLongForAHeldProcessingLock)
{
    PellixNodeRig rig (48000.0, 32);
    auto& node = rig.node();
    const auto input = makeSine (2, 32, 440.0, 48000.0, 0.5f);

    std::atomic<bool> held { false }, release { false };
    std::thread holder ([&]
                        {
                            const QuorvelAudio::ZRTNodeLock::ScopedLockType lock (node.getProcessingLock());
                            held = true;
                            // Let go in the end regardless, so that a block that waits fails
                            // the test instead of hanging it.
                            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
                            while (! release && std::chrono::steady_clock::now() < giveUp)
                                std::this_thread::sleep_for (std::chrono::milliseconds (1));
                        });

    while (! held)
        std::this_thread::yield();

    auto realtime = input;
    juce::MidiBuffer midi;
    node.processBlock (realtime, midi);
    EXPECT_EQ (realtime.getMagnitude (0, 32), 0.0f) << "a real-time block that cannot get the lock is silent";

    node.setNonRealtime (true);
    auto offline = input;
    std::thread releaser ([&]
                          {
                              std::this_thread::sleep_for (std::chrono::milliseconds (20));
                              release = true;
                          });
    node.processBlock (offline, midi);
    releaser.join();
    holder.join();
    node.setNonRealtime (false);
    EXPECT_GT (offline.getMagnitude (0, 32), 0.0f) << "an offline block waits for the lock and renders";
}
} // namespace pellix::test

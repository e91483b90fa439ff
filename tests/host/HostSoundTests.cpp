// The sound of the built plug-in through a host: with default settings it is a chorus at the level
// the gain laws give, and every parameter and node property changes the output as it should.
// Closed forms where the chorus allows them; every render uses a fresh instance, so that renders
// compare sample by sample (no random LFO variation is involved unless a case asks for it).
#include "host/HostFixture.h"

#include "audio/graph/ZRTPellixNodeInfo.h"
#include "parameters/ZRTParamInfo.h"
#include "parameters/ZRTParameters.h"
#include "support/MessagePump.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

using namespace pellix::test;
using pellix::host::PluginHostSession;
using pellix::host::RenderOptions;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr double pi = 3.141592653589793;

/** Parameter values in each parameter's own units (dB, Hz, fractions), by table index. */
using Settings = std::map<int, double>;
/** Node properties by name, applied through the state chunk as a host session would. */
using Properties = std::map<juce::String, juce::var>;

const Mapping& mappingOf (int index)
{
    static const auto infos = []
    {
        std::vector<ZRTParamInfo> result;
        for (int i = 0; i < ZRTParameters::NumParameters; ++i)
            result.push_back (ZRTParameters::getParameterInfo (i));
        return result;
    }();
    return infos[(size_t) index].mappings.getReference (0);
}

/** The normalised value a host sends for a value in the parameter's units. */
float normalisedFor (int index, double value)
{
    const auto& mapping = mappingOf (index);
    return (float) mapping.toNormalised (mapping.snap (value));
}

/** The value the plug-in uses for a normalised value (it maps in single precision). */
float mappedFor (int index, float normalised)
{
    return (float) mappingOf (index).toMapped ((double) normalised);
}

float defaultValueOf (int index)
{
    return mappedFor (index, normalisedFor (index, mappingOf (index).defaultValue));
}

float gainOf (float decibels)
{
    return std::pow (10.0f, 0.05f * decibels);
}

double rmsOf (const juce::AudioBuffer<float>& audio, int channel, int start, int length)
{
    double sum = 0.0;
    for (int i = start; i < start + length; ++i)
        sum += (double) audio.getSample (channel, i) * audio.getSample (channel, i);
    return std::sqrt (sum / juce::jmax (1, length));
}

float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int start, int length,
                         int offsetB = 0, float scaleB = 1.0f)
{
    float largest = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = start; i < start + length; ++i)
            largest = std::max (largest, std::abs (a.getSample (c, i) - scaleB * b.getSample (c, i + offsetB)));
    return largest;
}

juce::AudioBuffer<float> impulses (int length, std::initializer_list<int> positions)
{
    juce::AudioBuffer<float> audio (2, length);
    audio.clear();
    for (auto position : positions)
        for (int c = 0; c < 2; ++c)
            audio.setSample (c, position, 1.0f);
    return audio;
}

/** Renders signals through fresh instances of one bundle. */
class SoundBench
{
public:
    explicit SoundBench (BundleFormat format) : mPlugin (format) {}

    /** Whether node properties written into the state chunk come back from it: the host's only
        way to set them (VST3 only: the helpers below know JUCE's VST3 hosting state). */
    bool stateCarriesNodeProperties()
    {
        auto instance = mPlugin.load (rate, blockSize);
        if (instance == nullptr)
            return false;

        applyProperties (*instance, { { "OutputLimiterMode", 2 } });
        const auto wrapped = unwrap (PluginHostSession::saveState (*instance));
        auto* node = findNodeElement (wrapped.chunk.get(), false);
        return node != nullptr && node->getIntAttribute ("OutputLimiterMode") == 2;
    }

    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input, const Settings& settings = {},
                                     const Properties& properties = {})
    {
        auto instance = mPlugin.load (rate, blockSize);
        if (instance == nullptr)
            return {};

        if (! properties.empty())
            applyProperties (*instance, properties);

        for (const auto& [index, value] : settings)
        {
            juce::String error;
            // By the name hosts show: both formats keep it (indices and identifiers differ).
            const auto name = ZRTParameters::getParameterInfo (index).hostName;
            EXPECT_TRUE (PluginHostSession::setParameterValue (*instance, name, normalisedFor (index, value), error)) << error;
        }

        RenderOptions options;
        options.sampleRate = rate;
        options.preparedBlockSize = blockSize;
        options.blockSize = blockSize;
        auto output = PluginHostSession::render (*instance, input, options);
        EXPECT_EQ (output.getNumSamples(), input.getNumSamples());
        EXPECT_TRUE (pellix::host::isAllFinite (output));
        return output;
    }

    BundleFormat getFormat() const noexcept { return mPlugin.getFormat(); }

private:
    static juce::XmlElement* findNodeElement (juce::XmlElement* root, bool create)
    {
        if (root == nullptr)
            return nullptr;

        auto* appState = root->getChildByName ("App_State");
        if (appState == nullptr)
            return nullptr;

        auto* section = appState->getChildByName ("Node_Properties");
        if (section == nullptr && create)
            section = appState->createNewChildElement ("Node_Properties");
        if (section == nullptr)
            return nullptr;

        auto* node = section->getChildByName (ZRTPellixNodeInfo::NodeName.toString());
        if (node == nullptr && create)
            node = section->createNewChildElement (ZRTPellixNodeInfo::NodeName.toString());
        return node;
    }

    /** The plug-in's own state chunk inside what the VST3 host keeps: JUCE's hosting wraps the
        component state, base64 encoded, in an XML element; the chunk ("VC2!", a length, the XML)
        may be followed by data of the plug-in wrapper, which is kept as it is. */
    struct WrappedState
    {
        std::unique_ptr<juce::XmlElement> outer;
        juce::XmlElement* component = nullptr;
        juce::MemoryBlock componentData;
        std::unique_ptr<juce::XmlElement> chunk;
        size_t chunkEnd = 0;
    };

    static WrappedState unwrap (const juce::MemoryBlock& state)
    {
        WrappedState wrapped;
        wrapped.outer = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
        wrapped.component = wrapped.outer != nullptr ? wrapped.outer->getChildByName ("IComponent") : nullptr;

        if (wrapped.component == nullptr || ! wrapped.componentData.fromBase64Encoding (wrapped.component->getAllSubText().trim()))
            return wrapped;

        const auto* bytes = static_cast<const char*> (wrapped.componentData.getData());
        const auto size = wrapped.componentData.getSize();

        if (size > 9 && std::memcmp (bytes, "VC2!", 4) == 0)
        {
            const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
            wrapped.chunkEnd = std::min (size, length + 9);
            wrapped.chunk = juce::AudioProcessor::getXmlFromBinary (bytes, (int) wrapped.chunkEnd);
        }

        return wrapped;
    }

    static void applyProperties (juce::AudioPluginInstance& instance, const Properties& properties)
    {
        auto wrapped = unwrap (PluginHostSession::saveState (instance));
        ASSERT_NE (wrapped.chunk, nullptr) << "the plug-in's state chunk inside the host's";

        if (auto* node = findNodeElement (wrapped.chunk.get(), true))
            for (const auto& [name, value] : properties)
                node->setAttribute (name, value.toString());

        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*wrapped.chunk, chunk);
        auto componentData = chunk;
        componentData.append (static_cast<const char*> (wrapped.componentData.getData()) + wrapped.chunkEnd,
                              wrapped.componentData.getSize() - wrapped.chunkEnd);
        wrapped.component->deleteAllTextElements();
        wrapped.component->addTextElement (componentData.toBase64Encoding());

        juce::MemoryBlock changed;
        juce::AudioProcessor::copyXmlToBinary (*wrapped.outer, changed);
        PluginHostSession::restoreState (instance, changed);

        // The plug-in applies the state on its own message thread, and the host's thread may go
        // on first on a busy machine: parameters set before it is applied would be overwritten,
        // and audio would be rendered without the properties. Until then a save hands back the
        // chunk as given; applied, the plug-in saves its own (with each node's "Bypassed").
        ASSERT_TRUE (pumpMessagesUntil ([&] { return chunkOf (PluginHostSession::saveState (instance)) != chunk; }, 60000))
            << "the plug-in still saves the chunk it was given";
    }

    static juce::MemoryBlock chunkOf (const juce::MemoryBlock& state)
    {
        const auto wrapped = unwrap (state);
        return juce::MemoryBlock (wrapped.componentData.getData(), wrapped.chunkEnd);
    }

    HostedPlugin mPlugin;
};

/** The first tap of an impulse in a fully wet, unmodulated chorus of four voices (smooth mode,
    full width): the smallest delay of the voices that are heard (weights 1, 0, cos, sin of pi/4),
    from the static positions and the position curve, in samples. */
double earliestStaticTap (double timeNorm, int side)
{
    constexpr int voices = 4;
    const auto D = (timeNorm * 0.071 + 0.002) * std::sqrt (voices * 0.5);
    const double h = 1.0 / (2.0 * voices), q = h * 0.25;
    double earliest = 1.0e9;

    for (int v = 0; v < voices; ++v)
    {
        if (v == 1)
            continue; // weight 0

        const auto offset0 = std::fmod (2.0 * v * h + q, 1.0), offset1 = std::fmod ((2.0 * v + 1.0) * h - q, 1.0);
        const auto position = side == 0 ? (std::sin (pi * (offset0 + (double) v / voices)) * 0.5 + 0.5) * 0.5
                                         : (std::cos (pi * (offset1 + (double) v / voices)) * 0.5 + 0.5) * 0.5;
        const auto e = 2.0 * position - 1.0;
        const auto curved = 0.5 * (1.0 + e * std::abs (e));
        earliest = std::min (earliest, (curved * D + 0.002) * rate);
    }

    return earliest;
}

int firstNonZero (const juce::AudioBuffer<float>& audio, int channel, int from)
{
    for (int i = from; i < audio.getNumSamples(); ++i)
        if (audio.getSample (channel, i) != 0.0f)
            return i;
    return -1;
}

class HostSound : public ::testing::TestWithParam<BundleFormat>
{
};
} // namespace

//==============================================================================
// Default settings: a chorus, half dry and half wet. The dry path keeps 0.75 of the input (the
// quadratic law at 0.5) and the wet path adds 0.75 of four voices weighted 1, 0, 0.71, 0.71 and
// scaled by 1 / sqrt(2.5): for noise the wet taps are uncorrelated with the dry signal and with
// each other, so their power is 0.75^2 x 0.8 of the input's, times what linear interpolation
// keeps of white noise (between 0.5 and 1).
TEST_P (HostSound, DefaultSettingsGiveAChorusAtTheGainLawsLevel)
{
    SoundBench bench (GetParam());
    const auto input = pellix::host::makeSignal ({ "noise", 5.0 }, 2, (int) rate, rate);
    const auto output = bench.render (input);
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    const auto gain = gainOf (defaultValueOf (ZRTParameters::InputGain)) * gainOf (defaultValueOf (ZRTParameters::OutputGain));
    const int start = (int) rate / 4, length = (int) rate / 2;

    for (int c = 0; c < 2; ++c)
    {
        const auto inputLevel = rmsOf (input, c, start, length);
        const auto ratio = rmsOf (output, c, start, length) / inputLevel;
        EXPECT_GT (ratio, std::sqrt (0.5625 + 0.5625 * 0.8 * 0.5) - 0.02) << "channel " << c;
        EXPECT_LT (ratio, std::sqrt (0.5625 + 0.5625 * 0.8) + 0.02) << "channel " << c;

        // What is not the dry path is the chorus.
        juce::AudioBuffer<float> wet (1, length);
        for (int i = 0; i < length; ++i)
            wet.setSample (0, i, output.getSample (c, start + i) - 0.75f * gain * input.getSample (c, start + i));
        const auto wetRatio = rmsOf (wet, 0, 0, length) / inputLevel;
        EXPECT_GT (wetRatio, 0.75 * std::sqrt (0.8 * 0.5) - 0.02);
        EXPECT_LT (wetRatio, 0.75 * std::sqrt (0.8) + 0.02);
    }
}

// Input gain with the mix fully dry: the output is the input times the gain law, exactly.
// (Through LV2 a parameter reaches the plug-in on its next run: the first block still ramps.)
TEST_P (HostSound, InputGainFollowsTheDecibelLaw)
{
    SoundBench bench (GetParam());
    const auto input = pellix::host::makeSignal ({ "noise", 6.0 }, 2, 16384, rate);

    for (const auto decibels : { -12.0, 6.0, -54.0 })
    {
        const auto output = bench.render (input, { { ZRTParameters::DryWet, 0.0 }, { ZRTParameters::InputGain, decibels } });
        const auto inputDecibels = mappedFor (ZRTParameters::InputGain, normalisedFor (ZRTParameters::InputGain, decibels));
        auto gain = gainOf (inputDecibels) * gainOf (defaultValueOf (ZRTParameters::OutputGain));
        if (inputDecibels < -48.0f)
            gain *= (inputDecibels + 60.0f) / 12.0f; // the fade to silence below -48 dB

        const auto from = GetParam() == BundleFormat::lv2 ? 4096 : 0;
        EXPECT_LT (largestDifference (output, input, from, input.getNumSamples() - from, 0, gain), 2.0e-6f) << decibels << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostSound, ::testing::Values (BundleFormat::vst3, BundleFormat::lv2), printFormat);

//==============================================================================
// Every parameter and property, through the VST3, against what it must do to the sound.
struct SoundCase
{
    const char* name;
    std::function<void (SoundBench&)> check;
};

class HostSoundCases : public ::testing::TestWithParam<SoundCase>
{
};

TEST_P (HostSoundCases, ChangesTheOutputAsItShould)
{
    SoundBench bench (BundleFormat::vst3);
    GetParam().check (bench);
}

namespace
{
const auto noise = pellix::host::makeSignal ({ "noise", 7.0 }, 2, 24000, rate);

/** The voice LFO period in samples for a rate: voices run at 2 R / N, here N = 4. */
double voicePeriod (float lfoRate)
{
    return rate / (double) (2.0f * lfoRate / 4.0f);
}

/** Impulses one LFO period apart (rounded to whole host blocks, so that the plug-in's chunks
    fall alike) answer alike when nothing else varies. */
void checkPeriodicity (SoundBench& bench, float randomize, bool expectEqual)
{
    // A voice period of 94 host blocks: the rate R with 2 R / 4 = 48000 / (94 x 512) Hz.
    const double wanted = 2.0 * rate / (94.0 * blockSize);
    const auto normalised = normalisedFor (ZRTParameters::ModRate, wanted);
    const auto lfoRate = mappedFor (ZRTParameters::ModRate, normalised);
    const auto period = (int) std::lround (voicePeriod (lfoRate) / blockSize) * blockSize;
    ASSERT_EQ (period, 94 * blockSize);
    const int first = period;
    const auto output = bench.render (impulses (first + period + 8192, { first, first + period }),
                                      { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::ModDepth, 1.0 },
                                        { ZRTParameters::ModRate, wanted }, { ZRTParameters::ModRandomize, randomize } });
    const auto difference = largestDifference (output, output, first, 4096, period);

    // The mapped rate misses the wanted one by a float's rounding, a phase error of about 1e-7
    // cycles per period: well under a thousandth of a sample of delay.
    if (expectEqual)
        EXPECT_LT (difference, 5.0e-3f);
    else
        EXPECT_GT (difference, 0.01f);
}

const SoundCase soundCases[] = {
    { "OutputGain_scales_the_output",
      [] (SoundBench& bench)
      {
          const auto reference = bench.render (noise);
          const auto quieter = bench.render (noise, { { ZRTParameters::OutputGain, -12.0 } });
          const auto ratio = gainOf (mappedFor (ZRTParameters::OutputGain, normalisedFor (ZRTParameters::OutputGain, -12.0)))
                             / gainOf (defaultValueOf (ZRTParameters::OutputGain));
          EXPECT_LT (largestDifference (quieter, reference, 0, noise.getNumSamples(), 0, ratio), 1.0e-6f);
      } },
    { "DryWet_mixes_by_the_quadratic_law",
      [] (SoundBench& bench)
      {
          const auto wet = bench.render (noise, { { ZRTParameters::DryWet, 1.0 } });
          const auto dryGain = gainOf (defaultValueOf (ZRTParameters::InputGain)) * gainOf (defaultValueOf (ZRTParameters::OutputGain));

          for (const auto m : { 0.5f, 0.25f })
          {
              const auto mixed = bench.render (noise, { { ZRTParameters::DryWet, m } });
              float largest = 0.0f;
              for (int c = 0; c < 2; ++c)
                  for (int i = 0; i < noise.getNumSamples(); ++i)
                      largest = std::max (largest, std::abs (mixed.getSample (c, i)
                                                             - (1.0f - m * m) * dryGain * noise.getSample (c, i)
                                                             - (2.0f - m) * m * wet.getSample (c, i)));
              EXPECT_LT (largest, 2.0e-6f) << "mix " << m;
          }
      } },
    { "TimeNorm_sets_the_voice_delays",
      [] (SoundBench& bench)
      {
          for (const auto time : { 0.2, 1.0 })
          {
              const auto output = bench.render (impulses (16384, { 6000 }), { { ZRTParameters::DryWet, 1.0 },
                                                                               { ZRTParameters::ModDepth, 0.0 },
                                                                               { ZRTParameters::TimeNorm, time } });
              const double used = mappedFor (ZRTParameters::TimeNorm, normalisedFor (ZRTParameters::TimeNorm, time));
              for (int c = 0; c < 2; ++c)
                  EXPECT_NEAR (firstNonZero (output, c, 6000) - 6000, std::floor (earliestStaticTap (used, c)), 1.0)
                      << "time " << time << ", channel " << c;
          }
      } },
    { "ModDepth_zero_holds_the_voices_still",
      [] (SoundBench& bench)
      {
          for (const auto depth : { 0.0, 1.0 })
          {
              const auto output = bench.render (impulses (40000, { 10240, 30720 }),
                                                { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::ModDepth, depth } });
              const auto difference = largestDifference (output, output, 10240, 8192, 20480);
              if (depth == 0.0)
                  EXPECT_LT (difference, 1.0e-5f);
              else
                  EXPECT_GT (difference, 0.01f);
          }
      } },
    { "ModRate_sets_the_period_of_the_movement", [] (SoundBench& bench) { checkPeriodicity (bench, 0.0f, true); } },
    { "ModRandomize_varies_every_cycle", [] (SoundBench& bench) { checkPeriodicity (bench, 1.0f, false); } },
    { "Width_zero_is_mono",
      [] (SoundBench& bench)
      {
          // The same signal on both sides.
          auto centred = noise;
          centred.copyFrom (1, 0, noise, 0, 0, noise.getNumSamples());

          for (const auto width : { 0.0, 1.0 })
          {
              const auto output = bench.render (centred, { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::Width, width } });
              float largest = 0.0f;
              for (int i = 0; i < output.getNumSamples(); ++i)
                  largest = std::max (largest, std::abs (output.getSample (0, i) - output.getSample (1, i)));
              if (width == 0.0)
                  EXPECT_EQ (largest, 0.0f);
              else
                  EXPECT_GT (largest, 0.05f);
          }
      } },
    { "Feedback_makes_the_chorus_ring_on",
      [] (SoundBench& bench)
      {
          double tails[2] {};
          for (const auto feedback : { 0.0, 0.9 })
          {
              // The longest delay of four voices is about 55 ms; listen from 0.25 s after the impulse.
              const auto output = bench.render (impulses (48000, { 1000 }), { { ZRTParameters::DryWet, 1.0 },
                                                                              { ZRTParameters::ModDepth, 0.0 },
                                                                              { ZRTParameters::Feedback, feedback } });
              tails[feedback > 0.0 ? 1 : 0] = rmsOf (output, 0, 1000 + 12000, 24000);
          }
          EXPECT_GT (tails[1], 1000.0 * tails[0]);
          EXPECT_GT (tails[1], 1.0e-4);
      } },
    { "Band_filters_do_nothing_while_bypassed",
      [] (SoundBench& bench)
      {
          const auto reference = bench.render (noise);
          const auto filtered = bench.render (noise, { { ZRTParameters::LPFreq, 300.0 }, { ZRTParameters::HPFreq, 2000.0 } });
          EXPECT_EQ (largestDifference (filtered, reference, 0, noise.getNumSamples()), 0.0f);
      } },
};

/** Cases that need node properties, which a host sets through the state chunk. */
const SoundCase propertyCases[] = {
    { "FilterBypass_off_filters_the_wet_path_and_the_crossover_returns_the_rest",
      [] (SoundBench& bench)
      {
          const auto sine = pellix::host::makeSignal ({ "sine", 8000.0 }, 2, 24000, rate);
          const Settings settings { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::LPFreq, 1000.0 } };
          const auto without = bench.render (sine, settings, { { "FilterBypass", false }, { "CrossoverModeActive", false } });
          const auto with = bench.render (sine, settings, { { "FilterBypass", false }, { "CrossoverModeActive", true } });
          const auto inputLevel = rmsOf (sine, 0, 12000, 12000);
          EXPECT_LT (rmsOf (without, 0, 12000, 12000), 0.05 * inputLevel) << "8 kHz is far above the 1 kHz lowpass";

          // The crossover adds what the filters removed: nearly all of it at 8 kHz.
          juce::AudioBuffer<float> removed (1, 12000);
          for (int i = 0; i < 12000; ++i)
              removed.setSample (0, i, with.getSample (0, 12000 + i) - without.getSample (0, 12000 + i));
          EXPECT_NEAR (rmsOf (removed, 0, 0, 12000), inputLevel, 0.05 * inputLevel);
      } },
    { "InputSendMode_gains_the_wet_path_only",
      [] (SoundBench& bench)
      {
          const auto output = bench.render (noise, { { ZRTParameters::InputGain, -60.0 } }, { { "InputSendMode", true } });
          const auto outputGain = gainOf (defaultValueOf (ZRTParameters::OutputGain));
          EXPECT_LT (largestDifference (output, noise, 0, noise.getNumSamples(), 0, 0.75f * outputGain), 2.0e-6f);
      } },
    { "OutputLimiterMode_holds_the_ceiling",
      [] (SoundBench& bench)
      {
          for (const auto mode : { 1, 2 })
          {
              const auto output = bench.render (noise, { { ZRTParameters::OutputGain, 12.0 } }, { { "OutputLimiterMode", mode } });
              EXPECT_LE (peakOf (output), 0.9440609f) << "mode " << mode;
              EXPECT_GT (peakOf (output), 0.8f) << "mode " << mode;
          }
          const auto unlimited = bench.render (noise, { { ZRTParameters::OutputGain, 12.0 } });
          EXPECT_GT (peakOf (unlimited), 1.5f);
      } },
    { "VoiceCountOption_spreads_the_taps_with_the_voices",
      [] (SoundBench& bench)
      {
          // The delay scale grows with sqrt(N / 2): 24 voices reach further back than 4.
          const Settings settings { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::ModDepth, 0.0 } };
          const auto four = bench.render (impulses (24000, { 1000 }), settings);
          const auto many = bench.render (impulses (24000, { 1000 }), settings, { { "VoiceCountOption", 5 } });
          auto lastTap = [] (const juce::AudioBuffer<float>& audio)
          {
              int last = 0;
              for (int i = 0; i < audio.getNumSamples(); ++i)
                  if (std::abs (audio.getSample (0, i)) > 1.0e-2f)
                      last = i;
              return last;
          };
          EXPECT_GT (lastTap (many), lastTap (four) + 1000);
      } },
    { "SmoothModeActive_off_runs_the_main_line",
      [] (SoundBench& bench)
      {
          const auto smooth = bench.render (noise, { { ZRTParameters::DryWet, 1.0 } });
          const auto mainLine = bench.render (noise, { { ZRTParameters::DryWet, 1.0 } }, { { "SmoothModeActive", false } });
          EXPECT_GT (largestDifference (mainLine, smooth, 0, noise.getNumSamples()), 0.05f);
          EXPECT_LT (peakOf (mainLine), 4.0f);
      } },
    { "ModBypass_holds_the_voices_still_at_any_depth",
      [] (SoundBench& bench)
      {
          const auto output = bench.render (impulses (40000, { 10240, 30720 }),
                                            { { ZRTParameters::DryWet, 1.0 }, { ZRTParameters::ModDepth, 1.0 } },
                                            { { "ModBypass", true } });
          EXPECT_LT (largestDifference (output, output, 10240, 8192, 20480), 1.0e-5f);
      } },
};

std::string printCase (const ::testing::TestParamInfo<SoundCase>& info)
{
    return info.param.name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Parameters, HostSoundCases, ::testing::ValuesIn (soundCases), printCase);

class HostSoundProperties : public HostSoundCases
{
};

TEST_P (HostSoundProperties, ChangeTheOutputAsTheyShould)
{
    SoundBench bench (BundleFormat::vst3);

    if (! bench.stateCarriesNodeProperties())
        GTEST_SKIP() << "this build's state chunk does not carry node properties, a host's only way to set them";

    GetParam().check (bench);
}

INSTANTIATE_TEST_SUITE_P (Properties, HostSoundProperties, ::testing::ValuesIn (propertyCases), printCase);

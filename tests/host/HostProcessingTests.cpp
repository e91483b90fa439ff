// Processing through the built bundles at every common rate and block size, including blocks
// longer than the host prepared, and the reported latency against a measured impulse.
#include "host/HostFixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace pellix::test;
using pellix::host::PluginHostSession;
using pellix::host::RenderOptions;

namespace
{
struct ProcessingCase
{
    double sampleRate;
    int preparedBlockSize;
    int blockSize;
    int numInputChannels;
};

using ProcessingParam = std::tuple<BundleFormat, ProcessingCase>;

std::vector<ProcessingParam> makeProcessingCases()
{
    std::vector<ProcessingParam> cases;

    for (const auto format : { BundleFormat::vst3, BundleFormat::lv2 })
    {
        for (const auto rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
        {
            for (const auto block : { 1, 17, 64, 512, 4096 })
                cases.push_back ({ format, { rate, block, block, 2 } });

            if (format == BundleFormat::lv2)
            {
                // Blocks longer than prepared, which careless hosts send. LV2's wrapper hands
                // them on to the processor. (VST3 forbids them: JUCE's VST3 wrapper copies every
                // block into buffers of the prepared size, so such a host overruns the wrapper.)
                cases.push_back ({ format, { rate, 64, 4096, 2 } });
                cases.push_back ({ format, { rate, 17, 512, 2 } });
            }
            else
            {
                // Mono input (LV2 ports are stereo only).
                cases.push_back ({ format, { rate, 512, 512, 1 } });
            }
        }
    }

    return cases;
}

std::string printProcessingCase (const ::testing::TestParamInfo<ProcessingParam>& info)
{
    const auto& [format, c] = info.param;
    return formatName (format) + "_" + std::to_string ((int) c.sampleRate) + "Hz_prepared" + std::to_string (c.preparedBlockSize)
           + "_block" + std::to_string (c.blockSize) + (c.numInputChannels == 1 ? "_mono" : "_stereo");
}

class HostProcessing : public ::testing::TestWithParam<ProcessingParam>
{
};
} // namespace

TEST_P (HostProcessing, OutputStaysFiniteAndAudible)
{
    const auto& [format, c] = GetParam();

    HostedPlugin plugin (format);
    auto instance = plugin.load (c.sampleRate, c.preparedBlockSize);
    ASSERT_NE (instance, nullptr);

    RenderOptions options;
    options.sampleRate = c.sampleRate;
    options.preparedBlockSize = c.preparedBlockSize;
    options.blockSize = c.blockSize;
    options.numInputChannels = c.numInputChannels;

    // Loud noise, several blocks long, then a moment of silence.
    const auto length = juce::jmax (4 * c.blockSize, (int) (c.sampleRate / 8.0));
    const auto input = pellix::host::makeSignal ({ "noise", 11.0 }, c.numInputChannels, length, c.sampleRate);
    options.tailSamples = length / 4;

    const auto output = PluginHostSession::render (*instance, input, options);
    ASSERT_EQ (output.getNumSamples(), length + options.tailSamples) << "the layout was accepted";
    ASSERT_TRUE (pellix::host::isAllFinite (output));

    const auto levels = pellix::host::measureLevels (output);
    ASSERT_EQ (levels.size(), 2u);

    for (const auto& channel : levels)
    {
        EXPECT_LT (channel.peak, 8.0f) << "no runaway gain";
        EXPECT_GT (channel.rms, 1.0e-4f) << "noise in gives sound out";
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, HostProcessing, ::testing::ValuesIn (makeProcessingCases()), printProcessingCase);

namespace
{
class HostLatency : public ::testing::TestWithParam<std::tuple<BundleFormat, double>>
{
};

int firstIndexAbove (const juce::AudioBuffer<float>& audio, float threshold)
{
    for (int i = 0; i < audio.getNumSamples(); ++i)
        for (int c = 0; c < audio.getNumChannels(); ++c)
            if (std::abs (audio.getSample (c, i)) > threshold)
                return i;

    return -1;
}

std::string printLatencyCase (const ::testing::TestParamInfo<std::tuple<BundleFormat, double>>& info)
{
    return formatName (std::get<0> (info.param)) + "_" + std::to_string ((int) std::get<1> (info.param)) + "Hz";
}
} // namespace

TEST_P (HostLatency, ReportedLatencyMatchesTheMeasuredImpulse)
{
    const auto& [format, rate] = GetParam();
    constexpr int impulseAt = 100;
    constexpr int blockSize = 256;

    HostedPlugin plugin (format);
    auto instance = plugin.load (rate, blockSize);
    ASSERT_NE (instance, nullptr);

    RenderOptions options;
    options.sampleRate = rate;
    options.preparedBlockSize = blockSize;
    options.blockSize = blockSize;
    options.tailSamples = 0;

    juce::AudioBuffer<float> impulse (2, 8192);
    impulse.clear();
    impulse.setSample (0, impulseAt, 1.0f);
    impulse.setSample (1, impulseAt, 1.0f);

    const auto processed = PluginHostSession::render (*instance, impulse, options);
    const auto latency = instance->getLatencySamples();
    ASSERT_GE (latency, 0);
    ASSERT_TRUE (pellix::host::isAllFinite (processed));

    // Nothing comes out before the reported delay (beyond filter ringing far below the impulse).
    const auto first = firstIndexAbove (processed, 1.0e-3f);
    ASSERT_GE (first, 0) << "the impulse comes out";
    EXPECT_GE (first, impulseAt + latency - 1) << "latency " << latency;

    if (instance->getBypassParameter() == nullptr)
        return;

    // Bypassed, the dry signal comes out exactly as late as reported, so that a host's delay
    // compensation lines it up with the processed one.
    options.bypassed = true;
    const auto bypassed = PluginHostSession::render (*instance, impulse, options);
    ASSERT_EQ (bypassed.getNumSamples(), impulse.getNumSamples());

    for (int c = 0; c < 2; ++c)
    {
        juce::AudioBuffer<float> channel (1, bypassed.getNumSamples());
        channel.copyFrom (0, 0, bypassed, c, 0, bypassed.getNumSamples());
        const auto peakAt = channel.getMagnitude (0, 0, channel.getNumSamples()) > 0.5f
                                ? firstIndexAbove (channel, 0.5f) : -1;
        EXPECT_EQ (peakAt, impulseAt + instance->getLatencySamples()) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P (Rates, HostLatency,
                          ::testing::Combine (::testing::Values (BundleFormat::vst3, BundleFormat::lv2),
                                              ::testing::Values (44100.0, 48000.0, 96000.0)),
                          printLatencyCase);

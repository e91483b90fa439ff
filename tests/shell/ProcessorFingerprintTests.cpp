// The processor's output over a fixed signal, as one 64-bit hash per host block size: parameter
// automation every block, node property changes at fixed times, a playing transport. Work that
// only makes the block road cheaper must leave every sample bit-identical, and these hashes
// catch the smallest difference. A change that is meant to alter the sound updates them.
#include "ProcessorFingerprint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace
{
using namespace pellix::test;

constexpr double sampleRate = 48000.0;
constexpr int totalFrames = 24000;

struct FingerprintCase
{
    const char* name;
    int blockSize;
    int stages;
    std::uint64_t expected;
};

class ProcessorFingerprint : public ::testing::TestWithParam<FingerprintCase> {};

TEST_P (ProcessorFingerprint, OutputHashIsUnchanged)
{
    const auto& c = GetParam();
    FingerprintRig rig (c.stages, sampleRate, c.blockSize);
    auto& state = rig.nodeState();
    auto parameter = [&] (int id) -> ZRTParameter& { return rig.parameter (id); };

    const auto signal = makeFingerprintSignal (totalFrames, sampleRate);
    juce::AudioBuffer<float> block (2, c.blockSize);
    SampleHash hash;

    for (int start = 0; start < totalFrames; start += c.blockSize)
    {
        const int length = juce::jmin (c.blockSize, totalFrames - start);
        const auto position = (float) start / (float) totalFrames;

        // Automation: smooth sweeps, so that ramps are in progress most of the time.
        const auto wave = 0.5f + 0.5f * std::sin (6.0f * position);
        parameter (ZRTParameters::TimeNorm).setValue (0.2f + 0.6f * wave);
        parameter (ZRTParameters::ModDepth).setValue (0.3f + 0.6f * (1.0f - wave));
        parameter (ZRTParameters::DryWet).setValue (0.3f + 0.7f * wave);
        parameter (ZRTParameters::Width).setValue (1.0f - 0.5f * wave);
        parameter (ZRTParameters::LPFreq).setValue (0.5f + 0.4f * wave);
        parameter (ZRTParameters::HPFreq).setValue (0.1f + 0.3f * wave);
        parameter (ZRTParameters::InputGain).setValue (0.5f + 0.1f * wave);

        // Property changes at fixed times (and back), between blocks as the message thread does.
        state.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, position < 0.25f ? 1 : (position < 0.6f ? 3 : 5), nullptr);
        state.setProperty (ZRTPellixNodeInfo::SmoothModeActivePropertyIdentifier, position < 0.5f, nullptr);
        state.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, position < 0.3f || position > 0.8f, nullptr);
        state.setProperty (ZRTPellixNodeInfo::CrossoverModeActivePropertyIdentifier, position > 0.45f, nullptr);
        state.setProperty (ZRTPellixNodeInfo::ModBypassPropertyIdentifier, position > 0.7f && position < 0.75f, nullptr);
        state.setProperty (ZRTPellixNodeInfo::OutputLimiterModePropertyIdentifier, position > 0.4f ? 1 : 0, nullptr);
        state.setProperty (ZRTPellixNodeInfo::InputSendModePropertyIdentifier, position > 0.55f && position < 0.65f, nullptr);

        rig.seek (start, sampleRate);
        block.setSize (2, length, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, start, length);

        processLikeAWrapper (*rig.processor, block);

        hash.addFrames (block, length);
    }

    EXPECT_EQ (hash.value(), c.expected) << c.name << " 0x" << std::hex << hash.value();
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ProcessorFingerprint,
                          ::testing::Values (FingerprintCase { "block1", 1, 0, 0x4a65c45aed506086ull },
                                             FingerprintCase { "block3x2", 3, 1, 0xb17a399719c7a6f2ull },
                                             FingerprintCase { "block32", 32, 0, 0x202134a6eedd9d1cull },
                                             FingerprintCase { "block100", 100, 0, 0x18caf2351a5d9b0aull },
                                             FingerprintCase { "block512", 512, 0, 0x9ce0332a42db536eull },
                                             FingerprintCase { "block64x2", 64, 1, 0x1b3fbba81c461873ull }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace

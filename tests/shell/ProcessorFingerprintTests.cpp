// The processor's output over a fixed signal, as one 64-bit hash per host block size: parameter
// automation every block, node property changes at fixed times, a playing transport. Work that
// only makes the block road cheaper must leave every sample bit-identical, and these hashes
// catch the smallest difference. A change that is meant to alter the sound updates them.
#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
using namespace pellix::test;

constexpr double sampleRate = 48000.0;
constexpr int totalFrames = 24000;

/** FNV-1a over the bit patterns of every sample, frame by frame. */
class SampleHash
{
public:
    void add (float sample) noexcept
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &sample, sizeof (bits));

        for (int byte = 0; byte < 4; ++byte)
        {
            mHash ^= (bits >> (8 * byte)) & 0xffu;
            mHash *= 0x100000001b3ull;
        }
    }

    std::uint64_t value() const noexcept { return mHash; }

private:
    std::uint64_t mHash = 0xcbf29ce484222325ull;
};

/** A deterministic stereo test signal: two sines and a little seeded noise. */
juce::AudioBuffer<float> makeSignal()
{
    juce::AudioBuffer<float> signal (2, totalFrames);
    std::uint32_t state = 12345u;

    for (int i = 0; i < totalFrames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const auto noise = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.1f;
        const auto t = (float) i / (float) sampleRate;
        signal.setSample (0, i, 0.4f * std::sin (2.0f * 3.14159265f * 220.0f * t) + noise);
        signal.setSample (1, i, 0.3f * std::sin (2.0f * 3.14159265f * 331.0f * t) - noise);
    }

    return signal;
}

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
    auto processor = std::make_unique<PellixAudioProcessor>();
    processor->getProcessorSettings()->setOversamplingStages (c.stages);
    processor->setRateAndBufferSizeDetails (sampleRate, c.blockSize);
    processor->prepareToPlay (sampleRate, c.blockSize);

    auto& node = *dynamic_cast<ZRTPellixNode*> (processor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID));
    auto& state = node.mNodeState;
    auto parameter = [&] (int id) -> ZRTParameter& { return *processor->getParameterManagerInterface()->getParameterForID (id); };

    ScriptedPlayHead head;
    head.mInfo.setBpm (120.0);
    head.mInfo.setIsPlaying (true);
    processor->setPlayHead (&head);

    parameter (ZRTParameters::Feedback).setValue (0.4f);
    parameter (ZRTParameters::ModRandomize).setValue (0.0f); // its random draws are seeded per run

    const auto signal = makeSignal();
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

        head.mInfo.setTimeInSamples ((std::int64_t) start);
        head.mInfo.setPpqPosition ((double) start / sampleRate * 2.0);
        block.setSize (2, length, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, start, length);

        processLikeAWrapper (*processor, block);

        for (int i = 0; i < length; ++i)
        {
            hash.add (block.getSample (0, i));
            hash.add (block.getSample (1, i));
        }
    }

    processor->setPlayHead (nullptr);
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

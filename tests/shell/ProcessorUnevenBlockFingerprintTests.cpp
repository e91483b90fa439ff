// The processor's output, hashed, when the host prepares for 512 frames and then sends blocks of
// every length up to that (as a host does that splits its blocks at automation points): the
// internal graph then works on blocks shorter than it was prepared for, which it may run along a
// cheaper road than the general one only if every sample stays bit-identical.
#include "ProcessorFingerprint.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>

namespace unevenblocks
{
namespace
{
using namespace pellix::test;

constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 512;
constexpr int totalFrames = 12000;

struct UnevenCase
{
    const char* name;
    int stages;
    std::uint64_t expected;
};

class ProcessorUnevenBlockFingerprint : public ::testing::TestWithParam<UnevenCase> {};

TEST_P (ProcessorUnevenBlockFingerprint, OutputHashIsUnchanged)
{
    const auto& c = GetParam();
    FingerprintRig rig (c.stages, sampleRate, preparedBlockSize);
    auto& state = rig.nodeState();
    auto parameter = [&] (int id) -> ZRTParameter& { return rig.parameter (id); };

    // Lengths from a single frame to the whole prepared block, in an order that lands short
    // blocks after long ones and after each other.
    constexpr std::array<int, 9> lengths { 1, 512, 7, 3, 100, 511, 32, 1, 250 };
    juce::AudioBuffer<float> block (2, preparedBlockSize);
    const auto signal = makeFingerprintSignal (totalFrames, sampleRate);
    SampleHash hash;
    size_t step = 0;

    for (int start = 0; start < totalFrames; ++step)
    {
        const int length = juce::jmin (lengths[step % lengths.size()], totalFrames - start);
        const auto position = (float) start / (float) totalFrames;
        const auto wave = 0.5f + 0.5f * std::sin (6.0f * position);
        parameter (ZRTParameters::TimeNorm).setValue (0.2f + 0.6f * wave);
        parameter (ZRTParameters::DryWet).setValue (0.3f + 0.7f * wave);
        parameter (ZRTParameters::OutputGain).setValue (0.5f + 0.1f * wave);
        state.setProperty (ZRTPellixNodeInfo::FilterBypassPropertyIdentifier, position < 0.3f || position > 0.8f, nullptr);
        state.setProperty (ZRTPellixNodeInfo::VoiceCountOptionPropertyIdentifier, position < 0.5f ? 1 : 4, nullptr);

        rig.seek (start, sampleRate);
        block.setSize (2, length, false, false, true);

        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, signal, channel, start, length);

        processLikeAWrapper (*rig.processor, block);
        hash.addFrames (block, length);

        start += length;
    }

    EXPECT_EQ (hash.value(), c.expected) << c.name << " 0x" << std::hex << hash.value();
}

INSTANTIATE_TEST_SUITE_P (Stages, ProcessorUnevenBlockFingerprint,
                          ::testing::Values (UnevenCase { "stages0", 0, 0xea51c6d08cad64d6ull },
                                             UnevenCase { "stages1", 1, 0x6d954a2fd70ead61ull }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace unevenblocks

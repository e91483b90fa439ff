// The processor's output, hashed, when the host prepares for 512 frames and then sends blocks of
// every length up to that (as a host does that splits its blocks at automation points): the
// internal graph then works on blocks shorter than it was prepared for, which it may run along a
// cheaper road than the general one only if every sample stays bit-identical.
#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace unevenblocks
{
namespace
{
using namespace pellix::test;

constexpr double sampleRate = 48000.0;
constexpr int preparedBlockSize = 512;
constexpr int totalFrames = 12000;

/** FNV-1a over the bit patterns of every sample. */
std::uint64_t addToHash (std::uint64_t hash, float sample) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &sample, sizeof (bits));

    for (int byte = 0; byte < 4; ++byte)
    {
        hash ^= (bits >> (8 * byte)) & 0xffu;
        hash *= 0x100000001b3ull;
    }

    return hash;
}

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
    auto processor = std::make_unique<PellixAudioProcessor>();
    processor->getProcessorSettings()->setOversamplingStages (c.stages);
    processor->setRateAndBufferSizeDetails (sampleRate, preparedBlockSize);
    processor->prepareToPlay (sampleRate, preparedBlockSize);

    auto parameter = [&] (int id) -> ZRTParameter& { return *processor->getParameterManagerInterface()->getParameterForID (id); };
    auto& state = dynamic_cast<ZRTPellixNode*> (processor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID))->mNodeState;

    ScriptedPlayHead head;
    head.mInfo.setBpm (120.0);
    head.mInfo.setIsPlaying (true);
    processor->setPlayHead (&head);
    parameter (ZRTParameters::Feedback).setValue (0.4f);
    parameter (ZRTParameters::ModRandomize).setValue (0.0f); // its random draws are seeded per run

    // Lengths from a single frame to the whole prepared block, in an order that lands short
    // blocks after long ones and after each other.
    constexpr std::array<int, 9> lengths { 1, 512, 7, 3, 100, 511, 32, 1, 250 };
    juce::AudioBuffer<float> block (2, preparedBlockSize);
    std::uint64_t hash = 0xcbf29ce484222325ull;
    std::uint32_t noise = 12345u;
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

        head.mInfo.setTimeInSamples ((std::int64_t) start);
        head.mInfo.setPpqPosition ((double) start / sampleRate * 2.0);
        block.setSize (2, length, false, false, true);

        for (int i = 0; i < length; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const auto n = ((float) (noise >> 8) / 16777216.0f - 0.5f) * 0.1f;
            const auto t = (float) (start + i) / (float) sampleRate;
            block.setSample (0, i, 0.4f * std::sin (2.0f * 3.14159265f * 220.0f * t) + n);
            block.setSample (1, i, 0.3f * std::sin (2.0f * 3.14159265f * 331.0f * t) - n);
        }

        processLikeAWrapper (*processor, block);

        for (int i = 0; i < length; ++i)
        {
            hash = addToHash (hash, block.getSample (0, i));
            hash = addToHash (hash, block.getSample (1, i));
        }

        start += length;
    }

    processor->setPlayHead (nullptr);
    EXPECT_EQ (hash, c.expected) << c.name << " 0x" << std::hex << hash;
}

INSTANTIATE_TEST_SUITE_P (Stages, ProcessorUnevenBlockFingerprint,
                          ::testing::Values (UnevenCase { "stages0", 0, 0xea51c6d08cad64d6ull },
                                             UnevenCase { "stages1", 1, 0x6d954a2fd70ead61ull }),
                          [] (const auto& info) { return std::string (info.param.name); });
} // namespace
} // namespace unevenblocks

#pragma once

#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "ProcessorTestHost.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace pellix::test
{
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

    /** The first `length` frames of a stereo block, left then right in each frame. */
    void addFrames (const juce::AudioBuffer<float>& block, int length) noexcept
    {
        for (int i = 0; i < length; ++i)
        {
            add (block.getSample (0, i));
            add (block.getSample (1, i));
        }
    }

    std::uint64_t value() const noexcept { return mHash; }

private:
    std::uint64_t mHash = 0xcbf29ce484222325ull;
};

/** A deterministic stereo test signal: two sines and a little seeded noise. */
inline juce::AudioBuffer<float> makeFingerprintSignal (int frames, double sampleRate)
{
    juce::AudioBuffer<float> signal (2, frames);
    std::uint32_t state = 12345u;

    for (int i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const auto noise = ((float) (state >> 8) / 16777216.0f - 0.5f) * 0.1f;
        const auto t = (float) i / (float) sampleRate;
        signal.setSample (0, i, 0.4f * std::sin (2.0f * 3.14159265f * 220.0f * t) + noise);
        signal.setSample (1, i, 0.3f * std::sin (2.0f * 3.14159265f * 331.0f * t) - noise);
    }

    return signal;
}

/** A prepared processor on a playing 120 BPM transport, with feedback and without the random
    modulation (its draws are seeded per run). */
class FingerprintRig
{
public:
    FingerprintRig (int oversamplingStages, double sampleRate, int blockSize)
    {
        processor->getProcessorSettings()->setOversamplingStages (oversamplingStages);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);

        head.mInfo.setBpm (120.0);
        head.mInfo.setIsPlaying (true);
        processor->setPlayHead (&head);

        parameter (ZRTParameters::Feedback).setValue (0.4f);
        parameter (ZRTParameters::ModRandomize).setValue (0.0f);
    }

    ~FingerprintRig() { processor->setPlayHead (nullptr); }

    ZRTParameter& parameter (int id) { return *processor->getParameterManagerInterface()->getParameterForID (id); }

    juce::ValueTree& nodeState()
    {
        return dynamic_cast<ZRTPellixNode*> (processor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID))->mNodeState;
    }

    /** Moves the transport to `frame`. */
    void seek (int frame, double sampleRate)
    {
        head.mInfo.setTimeInSamples ((std::int64_t) frame);
        head.mInfo.setPpqPosition ((double) frame / sampleRate * 2.0);
    }

    std::unique_ptr<PellixAudioProcessor> processor = std::make_unique<PellixAudioProcessor>();
    ScriptedPlayHead head;

    FingerprintRig (const FingerprintRig&) = delete;
    FingerprintRig& operator= (const FingerprintRig&) = delete;
};
} // namespace pellix::test

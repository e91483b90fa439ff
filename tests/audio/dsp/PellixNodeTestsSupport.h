#pragma once

// The effect node inside a real, prepared processor (no oversampling), with its parameters and
// properties at hand, for the node tests.

#include "audio/dsp/ZRTPellixNode.h"
#include "audio/graph/ZRTAudioGraphManager.h"
#include "core/ZRTGlobalInfoInterface.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/ProcessorTestHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>

namespace pellix::test
{
class PellixNodeRig
{
public:
    explicit PellixNodeRig (double sampleRate = 44100.0, int blockSize = 512, int stages = 0)
        : mProcessor (makePreparedProcessor (sampleRate, blockSize, stages)), mSampleRate (sampleRate), mBlockSize (blockSize)
    {
        // The shared helper makes the mix dry for the block-road tests; these hear the chorus.
        auto& mix = parameter (ZRTParameters::DryWet);
        mix.setValue (mix.getDefaultValue());
        mNode = dynamic_cast<ZRTPellixNode*> (mProcessor->getAudioGraphManager()->getNodeProcessor (ZRTPellixNode::nodeID));
        EXPECT_NE (mNode, nullptr);
        EXPECT_TRUE (mNode != nullptr && mNode->isNodePrepared());
    }

    ZRTPellixNode& node() { return *mNode; }
    PellixAudioProcessor& processor() { return *mProcessor; }
    double sampleRate() const noexcept { return mSampleRate; }
    int blockSize() const noexcept { return mBlockSize; }

    ZRTParameter& parameter (int index) { return *mProcessor->getParameterManagerInterface()->getParameterForID (index); }

    /** Sets a parameter by its value in the active mapping's units. */
    void setMapped (int index, float mappedValue)
    {
        auto& p = parameter (index);
        p.setValue (p.convertMappedToNormalised (mappedValue));
    }

    void setProperty (const juce::Identifier& property, const juce::var& value)
    {
        mNode->mNodeState.setProperty (property, value, nullptr);
    }

    /** Runs a signal through the processor in host blocks of the prepared size. */
    juce::AudioBuffer<float> render (const juce::AudioBuffer<float>& input)
    {
        return renderInBlocks (*mProcessor, input, mBlockSize);
    }

private:
    std::unique_ptr<PellixAudioProcessor> mProcessor;
    ZRTPellixNode* mNode = nullptr;
    double mSampleRate;
    int mBlockSize;
};

/** Puts the node's two reset settings back to their defaults when a test ends (the settings file
    outlives the processor). */
class ResetSettingsRestorer
{
public:
    explicit ResetSettingsRestorer (ZRTGlobalInfoInterface& settings) : mSettings (settings) {}

    ~ResetSettingsRestorer()
    {
        mSettings.setSetting (ZRTPellixNodeInfo::NodeStartResetSetting, false);
        mSettings.setSetting (ZRTPellixNodeInfo::NodeStopResetSetting, true);
    }

private:
    ZRTGlobalInfoInterface& mSettings;
};

/** The textbook second-order Butterworth sections (bilinear transform with prewarping), as a
    closed-form reference for the node's band filters. */
inline std::complex<double> butterworthResponse (bool highpass, double cutoff, double frequency, double sampleRate)
{
    const double k = std::tan (juce::MathConstants<double>::pi * cutoff / sampleRate);
    const double q = 1.0 / std::sqrt (2.0);
    const double n = 1.0 / (1.0 + k / q + k * k);
    const double b0 = highpass ? n : k * k * n;
    const double b1 = highpass ? -2.0 * n : 2.0 * k * k * n;
    const double a1 = 2.0 * (k * k - 1.0) * n;
    const double a2 = (1.0 - k / q + k * k) * n;
    const auto z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * frequency / sampleRate);
    return (b0 + b1 * z1 + b0 * z1 * z1) / (1.0 + a1 * z1 + a2 * z1 * z1);
}
} // namespace pellix::test

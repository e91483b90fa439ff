#pragma once

#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "shell/PellixAudioProcessor.h"
#include "shell/ZRTProcessorSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace pellix::test
{
/** Calls a processor the way the plug-in wrappers do: under its callback lock, silence while it
    is suspended, processBlockBypassed while the host bypasses it. */
inline void processLikeAWrapper (juce::AudioProcessor& processor, juce::AudioBuffer<float>& buffer, bool bypassed = false)
{
    juce::MidiBuffer midi;
    const juce::ScopedLock lock (processor.getCallbackLock());

    if (processor.isSuspended())
    {
        buffer.clear();
        return;
    }

    if (bypassed)
        processor.processBlockBypassed (buffer, midi);
    else
        processor.processBlock (buffer, midi);
}

/** Runs `input` through the processor in blocks of `blockSize` frames (the last one shorter)
    and returns the output. */
inline juce::AudioBuffer<float> renderInBlocks (juce::AudioProcessor& processor, const juce::AudioBuffer<float>& input,
                                                int blockSize, bool bypassed = false)
{
    const int channels = juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> output (channels, input.getNumSamples());
    output.clear();
    juce::AudioBuffer<float> block (channels, blockSize);

    for (int start = 0; start < input.getNumSamples(); start += blockSize)
    {
        const int length = juce::jmin (blockSize, input.getNumSamples() - start);
        block.setSize (channels, length, false, false, true);
        block.clear();

        for (int channel = 0; channel < juce::jmin (channels, input.getNumChannels()); ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);

        processLikeAWrapper (processor, block, bypassed);

        for (int channel = 0; channel < channels; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    return output;
}

/** A fresh processor with the given processing settings, prepared for the rate and block size.
    Its mix is fully dry, so that the effect node passes the input through exactly and the tests
    hear the block road itself; tests of the chorus set the mix they need. */
inline std::unique_ptr<PellixAudioProcessor> makePreparedProcessor (double sampleRate, int blockSize, int stages = 0,
                                                                    int blockSizeIndex = 5)
{
    auto processor = std::make_unique<PellixAudioProcessor>();
    processor->getParameterManagerInterface()->getParameterForID (ZRTParameters::DryWet)->setValue (0.0f);
    processor->getProcessorSettings()->setOversamplingStages (stages);
    processor->getProcessorSettings()->setInternalBlockSizeIndex (blockSizeIndex);
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

/** A play head whose position the test sets. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! mHasPosition)
            return {};
        return mInfo;
    }

    PositionInfo mInfo;
    bool mHasPosition = true;
};
} // namespace pellix::test

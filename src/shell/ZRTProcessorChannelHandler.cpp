/*
 * Moves host input into a fixed two-channel work buffer. prepare sizes that buffer, and
 * findInputSources turns the current input bus layouts into a left and a right buffer channel
 * index. routeInput then copies each chunk through that pair on the audio thread without looking
 * at the buses itself.
 */
#include "shell/ZRTProcessorChannelHandler.h"

ZRTProcessorChannelHandler::ZRTProcessorChannelHandler (ZRTProcessorInterface* processorInterface,
                                                        juce::String inputBusName, juce::String sidechainBusName,
                                                        juce::String outputBusName)
    : ZRTProcessorAccess (processorInterface),
      mInputBusName (std::move (inputBusName)),
      mSidechainBusName (std::move (sidechainBusName)),
      mOutputBusName (std::move (outputBusName))
{
}

void ZRTProcessorChannelHandler::prepare (int blockSize)
{
    // A block size of 0 or less still gets one sample, so the work buffer always has room to
    // write.
    const int size = juce::jmax (1, blockSize);

    // A repeat prepare with the same size keeps the allocation; the clear below runs either way,
    // so each preparation starts from silence.
    if (mWorkBuffer.getNumChannels() != 2 || mWorkBuffer.getNumSamples() != size)
        mWorkBuffer.setSize (2, size);

    mWorkBuffer.clear();
}

ZRTProcessorChannelHandler::InputSources ZRTProcessorChannelHandler::findInputSources (const juce::AudioProcessor& processor)
{
    InputSources sources;

    for (int busIndex = 0; busIndex < processor.getBusCount (true); ++busIndex)
    {
        const auto* bus = processor.getBus (true, busIndex);
        if (bus == nullptr)
            continue;

        const auto layout = bus->getCurrentLayout();

        if (layout == juce::AudioChannelSet::mono())
        {
            const int channel = processor.getChannelIndexInProcessBlockBuffer (true, busIndex, 0);
            // Both sides read the same channel, which duplicates a mono input into the two work
            // channels.
            sources = { channel, channel };
        }
        else if (layout == juce::AudioChannelSet::stereo())
        {
            sources = { processor.getChannelIndexInProcessBlockBuffer (true, busIndex, 0),
                        processor.getChannelIndexInProcessBlockBuffer (true, busIndex, 1) };
        }
    }

    return sources;
}

void ZRTProcessorChannelHandler::routeInput (const juce::AudioBuffer<float>& buffer, int startSample, int numSamples,
                                             InputSources sources) noexcept
{
    // A chunk longer than the prepared size is cut, e.g. 600 samples into a 512-sample buffer
    // copies 512.
    const int count = juce::jmin (numSamples, mWorkBuffer.getNumSamples());
    const int sourceChannels[2] = { sources.mLeft, sources.mRight };

    for (int channel = 0; channel < 2; ++channel)
    {
        auto* destination = mWorkBuffer.getWritePointer (channel);
        const int source = sourceChannels[channel];

        if (source < 0 || source >= buffer.getNumChannels() || buffer.hasBeenCleared())
            juce::FloatVectorOperations::clear (destination, count);
        else
            juce::FloatVectorOperations::copy (destination, buffer.getReadPointer (source, startSample), count);
    }
}

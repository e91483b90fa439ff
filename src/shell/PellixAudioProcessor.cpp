#include "shell/PellixAudioProcessor.h"

PellixAudioProcessor::PellixAudioProcessor()
{
    startBackgroundWork();
}

PellixAudioProcessor::~PellixAudioProcessor()
{
    holdMessageThread();
    stopBackgroundWork();
}

juce::AudioProcessorEditor* PellixAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PellixAudioProcessor();
}

#include "shell/PellixAudioProcessor.h"

#include "editor/PellixAudioProcessorEditor.h"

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
    return new PellixAudioProcessorEditor (*this, this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PellixAudioProcessor();
}

#include "shell/PellixAudioProcessor.h"

#include "editor/PellixAudioProcessorEditor.h"
#include "editor/ZRTEffectPanelBackplate.h"

PellixAudioProcessor::PellixAudioProcessor()
{
    startBackgroundWork();

    // Decoding the editor's artwork takes longer than the rest of opening the editor; done in
    // the background now, the first open finds it ready.
    ZRTEffectPanelBackplate::preloadArtwork();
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

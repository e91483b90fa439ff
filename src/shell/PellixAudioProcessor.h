#pragma once

#include "shell/ZRTMessageThreadHold.h"
#include "shell/ZRTProcessorBase.h"

/** The product's processor: the class the host's wrapper creates for every plug-in instance.
    Its constructor completes the processor and only then starts the background work (health
    check, session-start actions); its destructor holds the message thread still (when it runs
    on another thread) and stops that work before anything else goes. */
class PellixAudioProcessor final : private ZRTMessageThreadHold,
                                   public ZRTProcessorBase
{
public:
    PellixAudioProcessor();
    ~PellixAudioProcessor() override;

    /** Message thread. Builds the product's editor; the host owns it and deletes it when it
        closes the window. */
    juce::AudioProcessorEditor* createEditor() override;
};

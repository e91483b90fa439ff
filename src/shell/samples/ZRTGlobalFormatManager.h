#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** The instance's audio format manager: the standard formats (WAV first, as the default) and
    the maker's two scrambled formats. Created with the processor's managers; lives as long as
    the instance. Construct and use on the message or a loading thread, never the audio thread. */
class ZRTGlobalFormatManager final : public juce::AudioFormatManager
{
public:
    ZRTGlobalFormatManager();
    ~ZRTGlobalFormatManager();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTGlobalFormatManager)
};

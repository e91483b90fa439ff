#include "shell/samples/ZRTGlobalFormatManager.h"

#include "shell/samples/ZRTQuorvelMP3Format.h"
#include "shell/samples/ZRTQuorvelWavFormat.h"

ZRTGlobalFormatManager::ZRTGlobalFormatManager()
{
    // The basic formats in a fixed order (no Core Audio on this platform), then ours.
    registerFormat (new juce::WavAudioFormat(), true);
    registerFormat (new juce::AiffAudioFormat(), false);
    registerFormat (new juce::FlacAudioFormat(), false);
    registerFormat (new juce::OggVorbisAudioFormat(), false);
    registerFormat (new juce::MP3AudioFormat(), false);
    registerFormat (new ZRTQuorvelWavFormat(), false);
    registerFormat (new ZRTQuorvelMP3Format(), false);
}

ZRTGlobalFormatManager::~ZRTGlobalFormatManager() = default;

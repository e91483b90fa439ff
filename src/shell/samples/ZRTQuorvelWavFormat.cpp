/*
 * Opens the scrambled Wav files under the extensions from the header. Each stream goes with a
 * plain WavAudioFormat to ZRTCipherStreamInput::createReader, and writing is refused.
 */
#include "shell/samples/ZRTQuorvelWavFormat.h"

#include "shell/samples/ZRTCipherStreamInput.h"

ZRTQuorvelWavFormat::ZRTQuorvelWavFormat()
    : juce::AudioFormat ("Quorvel Audio Wav", kQuorvelWavFileExtensions)
{
}

ZRTQuorvelWavFormat::~ZRTQuorvelWavFormat() = default;

// These lists describe the format only: createWriterFor returns null, so they never configure a
// writer here.
juce::Array<int> ZRTQuorvelWavFormat::getPossibleSampleRates()
{
    return { 8000, 11025, 12000, 16000, 22050, 32000, 44100, 48000, 88200, 96000, 176400, 192000, 352800, 384000 };
}

juce::Array<int> ZRTQuorvelWavFormat::getPossibleBitDepths()
{
    return { 8, 16, 24, 32 };
}

juce::AudioFormatReader* ZRTQuorvelWavFormat::createReaderFor (juce::InputStream* sourceStream,
                                                               bool deleteStreamIfOpeningFails)
{
    // The stream's ownership on failure follows deleteStreamIfOpeningFails, as passed through
    // unchanged.
    return ZRTCipherStreamInput::createReader (mPlainFormat, sourceStream, deleteStreamIfOpeningFails);
}

juce::AudioFormatWriter* ZRTQuorvelWavFormat::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                               const juce::StringPairArray&, int)
{
    return nullptr;
}

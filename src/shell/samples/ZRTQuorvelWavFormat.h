#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

/** File extensions of the scrambled Wav sample files. */
inline const juce::StringArray kQuorvelWavFileExtensions { ".qv_wav", ".qv_table" };

/** Reads the maker's scrambled Wav sample files: plain Wav data with every byte XORed
    with one key (see ZRTCipherStreamInput). Read-only: there is no writer. */
class ZRTQuorvelWavFormat final : public juce::AudioFormat
{
public:
    ZRTQuorvelWavFormat();
    ~ZRTQuorvelWavFormat() override;

    juce::Array<int> getPossibleSampleRates() override;
    juce::Array<int> getPossibleBitDepths() override;
    bool canDoStereo() override { return true; }
    bool canDoMono() override { return true; }

    /** Message or loading thread. On failure the stream is deleted only when asked. */
    juce::AudioFormatReader* createReaderFor (juce::InputStream* sourceStream,
                                              bool deleteStreamIfOpeningFails) override;

    using juce::AudioFormat::createWriterFor;
    /** Always null: scrambled files are never written. */
    juce::AudioFormatWriter* createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                              const juce::StringPairArray&, int) override;

private:
    juce::WavAudioFormat mPlainFormat;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTQuorvelWavFormat)
};

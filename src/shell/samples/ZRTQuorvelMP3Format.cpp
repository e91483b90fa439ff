/*
 * Opens the files named by kQuorvelMp3FileExtensions by handing each stream, with the held plain
 * format, to ZRTCipherStreamInput::createReader. It never offers a writer.
 */
#include "shell/samples/ZRTQuorvelMP3Format.h"

#include "shell/samples/ZRTCipherStreamInput.h"

ZRTQuorvelMP3Format::ZRTQuorvelMP3Format()
    : juce::AudioFormat ("Quorvel Audio Mp3", kQuorvelMp3FileExtensions)
{
}

ZRTQuorvelMP3Format::~ZRTQuorvelMP3Format() = default;

// Empty lists: no rate or bit depth is advertised, which fits a format whose createWriterFor
// always returns null.
juce::Array<int> ZRTQuorvelMP3Format::getPossibleSampleRates()
{
    return {};
}

juce::Array<int> ZRTQuorvelMP3Format::getPossibleBitDepths()
{
    return {};
}

juce::AudioFormatReader* ZRTQuorvelMP3Format::createReaderFor (juce::InputStream* sourceStream,
                                                               bool deleteStreamIfOpeningFails)
{
    return ZRTCipherStreamInput::createReader (mPlainFormat, sourceStream, deleteStreamIfOpeningFails);
}

juce::AudioFormatWriter* ZRTQuorvelMP3Format::createWriterFor (juce::OutputStream*, double, unsigned int, int,
                                                               const juce::StringPairArray&, int)
{
    return nullptr;
}

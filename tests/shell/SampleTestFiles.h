#pragma once

// Sample files made by the tests themselves: WAVs written with JUCE's writer into a temporary
// folder, scrambled copies of them, and hand-made damage.

#include "shell/samples/ZRTCipherStreamInput.h"
#include "support/TemporaryFolder.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

namespace pellix::test
{
/** A temporary folder of the test's own, deleted with the object. */
class SampleFolder : public TemporaryFolder
{
public:
    SampleFolder() : TemporaryFolder ("pellix-samples") {}
};

/** Writes `audio` as a WAV file (integer PCM, or 32-bit float when bits is 32). */
inline bool writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate, int bits = 16)
{
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bits, {}, 0));

    if (writer == nullptr)
        return false;

    stream.release(); // the writer owns it now
    return writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples());
}

inline juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline bool writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.deleteFile();

    if (bytes.isEmpty())
        return file.create().wasOk(); // replaceWithData deletes the file for no data

    return file.replaceWithData (bytes.getData(), bytes.getSize());
}

/** XORs every byte with the scramble key, byte by byte, independent of the production code. */
inline juce::MemoryBlock scrambled (const juce::MemoryBlock& plain)
{
    juce::MemoryBlock result (plain);
    auto* bytes = static_cast<std::uint8_t*> (result.getData());

    for (size_t i = 0; i < result.getSize(); ++i)
        bytes[i] ^= ZRTCipherStreamInput::kScrambleKey;

    return result;
}

/** Byte offset of a RIFF chunk's identifier, or -1. */
inline int findChunk (const juce::MemoryBlock& wav, const char* id)
{
    const auto* bytes = static_cast<const char*> (wav.getData());

    for (size_t i = 12; i + 8 <= wav.getSize(); ++i)
        if (std::memcmp (bytes + i, id, 4) == 0)
            return (int) i;

    return -1;
}

inline void putLittleEndian32 (juce::MemoryBlock& block, int offset, std::uint32_t value)
{
    auto* bytes = static_cast<std::uint8_t*> (block.getData()) + offset;

    for (int i = 0; i < 4; ++i)
        bytes[i] = (std::uint8_t) ((value >> (8 * i)) & 0xff);
}

/** Plain MPEG-1 layer III frames (44.1 kHz, 128 kbit/s, stereo) with empty side information:
    a valid stream of silence, enough for a reader to lock on. */
inline juce::MemoryBlock makeSilentMp3 (int numFrames)
{
    constexpr int frameBytes = 144 * 128000 / 44100; // 417, no padding
    juce::MemoryBlock block ((size_t) (frameBytes * numFrames), true);
    auto* bytes = static_cast<std::uint8_t*> (block.getData());

    for (int f = 0; f < numFrames; ++f)
    {
        auto* frame = bytes + f * frameBytes;
        frame[0] = 0xff;
        frame[1] = 0xfb; // MPEG-1, layer III, no CRC
        frame[2] = 0x90; // 128 kbit/s, 44.1 kHz, no padding
        frame[3] = 0x00; // stereo
    }

    return block;
}
} // namespace pellix::test

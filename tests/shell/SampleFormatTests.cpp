// The instance's format manager, the unscrambling stream and the scrambled formats, read
// through real files in a temporary folder.
#include "shell/samples/ZRTCipherStreamInput.h"
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "shell/samples/ZRTQuorvelMP3Format.h"
#include "shell/samples/ZRTQuorvelWavFormat.h"
#include "shell/SampleTestFiles.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

using namespace pellix::test;

namespace
{
/** A memory stream that records its own deletion. */
class TrackedStream final : public juce::MemoryInputStream
{
public:
    // The stream copies the data, because of the true flag, and clears the caller's flag so that
    // the flag means deleted since construction.
    TrackedStream (const juce::MemoryBlock& data, bool& deleted)
        : juce::MemoryInputStream (data, true), mDeleted (deleted) { mDeleted = false; }
    ~TrackedStream() override { mDeleted = true; }

private:
    // Refers to a flag owned by the test, which must outlive the stream.
    bool& mDeleted;
};

std::unique_ptr<juce::AudioFormatReader> openWith (juce::AudioFormat& format, const juce::File& file)
{
    // The stream is handed over raw with deleteStreamIfOpeningFails set to true, so a failed open
    // deletes it and the function returns null.
    return std::unique_ptr<juce::AudioFormatReader> (format.createReaderFor (file.createInputStream().release(), true));
}

juce::AudioBuffer<float> readAll (juce::AudioFormatReader& reader, juce::int64 start = 0)
{
    // Frames from start to the end of the file. The buffer's channel count follows the reader.
    juce::AudioBuffer<float> audio ((int) reader.numChannels, (int) (reader.lengthInSamples - start));
    EXPECT_TRUE (reader.read (&audio, 0, audio.getNumSamples(), start, true, true));
    return audio;
}

// Compares for exact float equality, not within a tolerance. ASSERT stops at the first differing
// sample and reports its channel and index.
void expectSameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
{
    ASSERT_EQ (a.getNumChannels(), b.getNumChannels());
    ASSERT_EQ (a.getNumSamples(), b.getNumSamples());

    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (c, i), b.getSample (c, i)) << "channel " << c << " sample " << i;
}
} // namespace

TEST (SampleFormats, ManagerRegistersStandardFormatsThenScrambledOnesWithWavAsDefault)
{
    ZRTGlobalFormatManager manager;

    // The five standard formats come first, in this order, followed by the two scrambled ones; the
    // count and the position of each are checked.
    const juce::StringArray expected { "WAV file", "AIFF file", "FLAC file", "Ogg-Vorbis file", "MP3 file",
                                       "Quorvel Audio Wav", "Quorvel Audio Mp3" };
    ASSERT_EQ (manager.getNumKnownFormats(), expected.size());

    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ (manager.getKnownFormat (i)->getFormatName(), expected[i]) << i;

    ASSERT_NE (manager.getDefaultFormat(), nullptr);
    EXPECT_EQ (manager.getDefaultFormat()->getFormatName(), "WAV file");

    // Both .qv_wav and .qv_table resolve to the scrambled WAV format.
    const struct { const char* extension; const char* format; } claims[] = {
        { ".wav", "WAV file" }, { ".mp3", "MP3 file" }, { ".qv_wav", "Quorvel Audio Wav" },
        { ".qv_table", "Quorvel Audio Wav" }, { ".qv_mp3", "Quorvel Audio Mp3" },
    };

    for (const auto& claim : claims)
    {
        auto* format = manager.findFormatForFileExtension (claim.extension);
        ASSERT_NE (format, nullptr) << claim.extension;
        EXPECT_EQ (format->getFormatName(), claim.format) << claim.extension;
    }

    // An extension that shares the .qv_ prefix but is not registered finds no format.
    EXPECT_EQ (manager.findFormatForFileExtension (".qv_other"), nullptr);
}

TEST (SampleFormats, ScrambledFormatsDescribeThemselvesAndNeverWrite)
{
    ZRTQuorvelWavFormat wav;
    ZRTQuorvelMP3Format mp3;

    EXPECT_EQ (wav.getFileExtensions(), kQuorvelWavFileExtensions);
    EXPECT_EQ (mp3.getFileExtensions(), kQuorvelMp3FileExtensions);
    EXPECT_EQ (wav.getPossibleBitDepths(), juce::Array<int> ({ 8, 16, 24, 32 }));
    // Only the count and one entry of the rate list are checked, not the full list.
    EXPECT_EQ (wav.getPossibleSampleRates().size(), 14);
    EXPECT_TRUE (wav.getPossibleSampleRates().contains (384000));
    EXPECT_TRUE (mp3.getPossibleSampleRates().isEmpty());
    EXPECT_TRUE (mp3.getPossibleBitDepths().isEmpty());

    for (juce::AudioFormat* format : { static_cast<juce::AudioFormat*> (&wav), static_cast<juce::AudioFormat*> (&mp3) })
    {
        EXPECT_TRUE (format->canDoMono());
        EXPECT_TRUE (format->canDoStereo());
        juce::MemoryOutputStream out;
        // Both formats refuse to write, so createWriterFor returns null for a valid stereo
        // request.
        EXPECT_EQ (format->createWriterFor (&out, 44100.0, 2, 16, {}, 0), nullptr) << format->getFormatName();
    }
}

TEST (SampleCipherStream, ReadsPlainBytesFromAnyPosition)
{
    juce::MemoryBlock plain (1000);
    // Each byte is (i × 7 + 3) truncated to char, so the bytes vary and a wrong offset shows up as
    // a mismatch.
    for (size_t i = 0; i < plain.getSize(); ++i)
        plain[i] = (char) (i * 7 + 3);

    const auto scrambledBytes = scrambled (plain);

    for (const juce::int64 position : { 0, 1, 17, 511, 999 })
    {
        // Each position gets a fresh stream, so every seek starts from a stream that has not been
        // read.
        ZRTCipherStreamInput stream (new juce::MemoryInputStream (scrambledBytes, true), true);
        // The reported length equals the plain length of 1000 bytes.
        EXPECT_EQ (stream.getTotalLength(), 1000);
        ASSERT_TRUE (stream.setPosition (position));
        EXPECT_EQ (stream.getPosition(), position);

        char bytes[64] = {};
        const auto numRead = stream.read (bytes, sizeof (bytes));
        // From 999 only one byte remains, so the read is capped at 1000 minus the position.
        EXPECT_EQ (numRead, (int) juce::jmin ((juce::int64) sizeof (bytes), 1000 - position));

        for (int i = 0; i < numRead; ++i)
            ASSERT_EQ (bytes[i], plain[(size_t) (position + i)]) << "from " << position << " byte " << i;

        // Reading moves the position forward by the number of bytes returned.
        EXPECT_EQ (stream.getPosition(), position + numRead);
    }

    ZRTCipherStreamInput atEnd (new juce::MemoryInputStream (scrambledBytes, true), true);
    // Seeking to exactly the length is allowed and leaves nothing to read.
    atEnd.setPosition (1000);
    char untouched[4] = { 1, 2, 3, 4 };
    EXPECT_EQ (atEnd.read (untouched, 4), 0);
    EXPECT_EQ (untouched[0], 1) << "bytes that were not read stay as they were";
    EXPECT_TRUE (atEnd.isExhausted());
}

TEST (SampleCipherStream, DeletesItsSourceOnlyWhenItOwnsIt)
{
    const juce::MemoryBlock data (16, true);

    for (const bool owns : { true, false })
    {
        bool deleted = false;
        auto* source = new TrackedStream (data, deleted);
        {
            // The second argument says whether the cipher stream owns its source. Leaving the
            // scope destroys the stream, which deletes the source only when it owns it.
            ZRTCipherStreamInput stream (source, owns);
        }
        EXPECT_EQ (deleted, owns);

        if (! owns)
            delete source;
    }
}

// juce::AudioFormat's promise: a reader owns the stream; a failed open deletes it only when asked.
TEST (SampleCipherStream, ScrambledReaderCreationKeepsTheStreamContract)
{
    SampleFolder folder;
    const auto plainFile = folder.file ("tone.wav");
    ASSERT_TRUE (writeWav (plainFile, makeSine (2, 500, 440.0, 44100.0), 44100.0));
    const auto goodData = scrambled (readBytes (plainFile));
    // 300 zero bytes, which the scrambled WAV format rejects.
    const juce::MemoryBlock badData (300, true);

    struct Case { const char* name; bool valid; bool deleteIfFails; };
    const Case cases[] = {
        { "valid, delete if fails", true, true },
        { "valid, keep if fails", true, false },
        { "invalid, delete if fails", false, true },
        { "invalid, keep if fails", false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZRTQuorvelWavFormat format;
        bool deleted = false;
        auto* source = new TrackedStream (c.valid ? goodData : badData, deleted);
        // The reader takes the raw stream; deleteIfFails only matters when the open fails.
        std::unique_ptr<juce::AudioFormatReader> reader (format.createReaderFor (source, c.deleteIfFails));

        EXPECT_EQ (reader != nullptr, c.valid);

        if (c.valid)
        {
            EXPECT_FALSE (deleted) << "the reader still reads through the source";
            reader.reset();
            EXPECT_TRUE (deleted) << "a reader owns the whole chain";
        }
        else if (c.deleteIfFails)
        {
            EXPECT_TRUE (deleted);
        }
        else
        {
            // ASSERT stops here, so the stream is not used after it has been deleted.
            ASSERT_FALSE (deleted);
            EXPECT_GE (source->getTotalLength(), 0) << "the caller's stream stays usable";
            delete source;
        }
    }
}

TEST (SampleScrambledWav, DecodesToTheSameSamplesAsThePlainFile)
{
    struct Case { int channels; int bits; const char* extension; };
    const Case cases[] = {
        { 1, 16, ".qv_wav" }, { 2, 16, ".qv_wav" }, { 2, 24, ".qv_table" }, { 1, 32, ".qv_table" }, { 2, 8, ".qv_wav" },
    };

    SampleFolder folder;
    ZRTGlobalFormatManager manager;
    juce::WavAudioFormat plainFormat;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.channels) + " ch, " + juce::String (c.bits) + " bit, " + c.extension);
        // The same two file names are written over in each case; the plain file is written first
        // and then scrambled byte for byte.
        const auto plainFile = folder.file ("plain.wav");
        const auto scrambledFile = folder.file (juce::String ("scrambled") + c.extension);
        ASSERT_TRUE (writeWav (plainFile, makeNoise (c.channels, 3000, 42u, 0.8f), 48000.0, c.bits));
        ASSERT_TRUE (writeBytes (scrambledFile, scrambled (readBytes (plainFile))));

        auto* format = manager.findFormatForFileExtension (scrambledFile.getFileExtension());
        ASSERT_NE (format, nullptr);
        EXPECT_EQ (format->getFormatName(), "Quorvel Audio Wav");

        auto plainReader = openWith (plainFormat, plainFile);
        auto scrambledReader = openWith (*format, scrambledFile);
        ASSERT_NE (plainReader, nullptr);
        ASSERT_NE (scrambledReader, nullptr);
        EXPECT_EQ (scrambledReader->sampleRate, 48000.0);
        EXPECT_EQ (scrambledReader->bitsPerSample, (unsigned int) c.bits);

        expectSameAudio (readAll (*plainReader), readAll (*scrambledReader));
        // Reading from the middle seeks inside the scrambled stream.
        expectSameAudio (readAll (*plainReader, 1234), readAll (*scrambledReader, 1234));
        // An offset of 7 is not a round number of blocks, so the scrambled stream must seek to an
        // arbitrary byte.
        expectSameAudio (readAll (*plainReader, 7), readAll (*scrambledReader, 7));

        // A plain WAV is not a scrambled one.
        EXPECT_EQ (openWith (*format, plainFile), nullptr);
    }
}

TEST (SampleScrambledMp3, DecodesLikeThePlainStream)
{
    SampleFolder folder;
    ZRTGlobalFormatManager manager;
    // The same bytes are written plainly and scrambled, so any difference in decoding comes from
    // the cipher stream.
    const auto plain = makeSilentMp3 (40);
    const auto plainFile = folder.file ("silence.mp3");
    const auto scrambledFile = folder.file ("silence.qv_mp3");
    ASSERT_TRUE (writeBytes (plainFile, plain));
    ASSERT_TRUE (writeBytes (scrambledFile, scrambled (plain)));

    juce::MP3AudioFormat mp3;
    auto plainReader = openWith (mp3, plainFile);
    auto scrambledReader = openWith (*manager.findFormatForFileExtension (".qv_mp3"), scrambledFile);
    ASSERT_NE (plainReader, nullptr);
    ASSERT_NE (scrambledReader, nullptr);
    EXPECT_EQ (scrambledReader->sampleRate, 44100.0);
    EXPECT_EQ (scrambledReader->numChannels, plainReader->numChannels);
    EXPECT_EQ (scrambledReader->lengthInSamples, plainReader->lengthInSamples);
    // The length is checked to be above zero so that the sample comparison is not run on empty
    // buffers.
    EXPECT_GT (scrambledReader->lengthInSamples, 0);
    expectSameAudio (readAll (*plainReader), readAll (*scrambledReader));
}

// Loading whole samples from real files: result codes, damaged headers, kept audio on failure.
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "shell/samples/ZRTInMemorySample.h"
#include "shell/SampleTestFiles.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace pellix::test;

namespace
{
// Each test gets a fresh temporary folder and its own format manager, and every ZRTInMemorySample
// built in these tests is given that manager.
class SampleLoad : public ::testing::Test
{
protected:
    /** Writes a 16-bit WAV of noise and returns its bytes. */
    juce::MemoryBlock makeWavBytes (int channels, int length, double rate = 44100.0)
    {
        // Every call writes and reads back the same "source.wav", so callers keep the returned
        // bytes, not the file; seed 7 and level 0.5 let a test rebuild the exact noise with
        // makeNoise to compare against.
        const auto file = mFolder.file ("source.wav");
        EXPECT_TRUE (writeWav (file, makeNoise (channels, length, 7u, 0.5f), rate, 16));
        return readBytes (file);
    }

    juce::File put (const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const auto file = mFolder.file (name);
        // EXPECT rather than ASSERT lets the helper still return the file when writing failed; the
        // load that follows then reports the problem.
        EXPECT_TRUE (writeBytes (file, bytes));
        return file;
    }

    SampleFolder mFolder;
    ZRTGlobalFormatManager mManager;
};

/** Damage done to a good 16-bit stereo WAV of 1000 frames. */
using Damage = std::function<void (juce::MemoryBlock&)>;

// Overwrites the 32-bit size field that follows the four-byte "data" identifier, so the header
// claims a different amount of audio than the file holds.
void setDataLength (juce::MemoryBlock& wav, std::uint32_t bytes)
{
    const auto data = findChunk (wav, "data");
    // findChunk gives -1 when the chunk is absent; an ASSERT here returns from this helper only,
    // and the calling test goes on with the bytes unchanged.
    ASSERT_GT (data, 0);
    putLittleEndian32 (wav, data + 4, bytes);
}

// The sample rate sits 12 bytes after the "fmt " identifier: 4 bytes of identifier, 4 of chunk
// size, 2 of format tag and 2 of channel count.
void setSampleRate (juce::MemoryBlock& wav, std::uint32_t rate)
{
    const auto fmt = findChunk (wav, "fmt ");
    ASSERT_GT (fmt, 0);
    putLittleEndian32 (wav, fmt + 12, rate);
}
} // namespace

TEST_F (SampleLoad, GoodFilesLoadInEveryVariant)
{
    // scramble marks cases whose bytes go through scrambled(); they are the ones with the ".qv_"
    // extensions, so the loader is expected to undo the scrambling for those extensions.
    struct Case { const char* name; int channels; bool scramble; };
    const Case cases[] = {
        { "mono.wav", 1, false }, { "stereo.wav", 2, false }, { "stereo.qv_wav", 2, true },
        { "mono.qv_table", 1, true }, { "quad.wav", 4, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto plain = makeWavBytes (c.channels, 1000, 48000.0);
        const auto file = put (c.name, c.scramble ? scrambled (plain) : plain);

        ZRTInMemorySample sample (&mManager);
        EXPECT_FALSE (sample.isLoaded());
        EXPECT_EQ (sample.getLeft(), nullptr);

        // ASSERT stops the test on the first case that fails to load, since the checks after it
        // read the loaded buffers.
        ASSERT_EQ (sample.loadFile (file), ZRTSampleBase::kLoaded);
        EXPECT_TRUE (sample.isLoaded());
        EXPECT_TRUE (sample.holdsAudio());
        EXPECT_EQ (sample.getLength(), 1000);
        EXPECT_EQ (sample.getNumChannels(), c.channels);
        EXPECT_EQ (sample.getSampleRate(), 48000.0f);
        EXPECT_EQ (sample.getFile(), file);
        ASSERT_NE (sample.getReader(), nullptr);

        // The audio is what the plain file holds.
        const auto expected = makeNoise (c.channels, 1000, 7u, 0.5f);
        // The tolerance covers 16-bit quantisation: one step is 1/32768, about 3.1e-5, well inside
        // 1e-4.
        EXPECT_NEAR (sample.getLeft()[500], expected.getSample (0, 500), 1.0e-4f);

        if (c.channels == 2)
        {
            EXPECT_NE (sample.getLeft(), sample.getRight());
            EXPECT_NEAR (sample.getRight()[999], expected.getSample (1, 999), 1.0e-4f);
        }
        else
        {
            EXPECT_EQ (sample.getLeft(), sample.getRight()) << "the first channel plays on both sides";
        }
    }
}

TEST_F (SampleLoad, ResultCodesForFilesThatCannotBeLoaded)
{
    // Every damaged variant below starts from this stereo 16-bit file of 1000 frames, at 4 bytes
    // per frame.
    const auto goodWav = makeWavBytes (2, 1000);
    const auto dataOffset = findChunk (goodWav, "data");
    ASSERT_GT (dataOffset, 0);

    auto truncatedInHeader = goodWav;
    // 30 bytes end the file inside the header, well before any audio.
    truncatedInHeader.setSize (30);
    auto truncatedInData = goodWav;
    // Keeps the 8-byte data chunk header plus 400 × 4 bytes, so only 400 of the 1000 frames remain
    // while the header still claims 1000.
    truncatedInData.setSize ((size_t) dataOffset + 8 + 400 * 4);
    auto absurdLength = goodWav;
    setDataLength (absurdLength, 0xfffffff0u);
    auto lengthBeyondFile = goodWav;
    // 4000 frames × 4 bytes = 16000 bytes, four times the audio the file actually holds.
    setDataLength (lengthBeyondFile, 4000 * 4);
    auto zeroRate = goodWav;
    setSampleRate (zeroRate, 0);
    auto tinyRate = goodWav;
    setSampleRate (tinyRate, 10);
    auto hugeRate = goodWav;
    setSampleRate (hugeRate, 4000000000u);
    // A fixed byte pattern rather than random data keeps the case repeatable.
    juce::MemoryBlock garbage (2000);
    for (size_t i = 0; i < garbage.getSize(); ++i)
        garbage[i] = (char) (i * 31 + 5);

    struct Case { const char* name; juce::File file; int expected; };
    // Missing files, a folder and an empty path share one code; a wrong or absent extension is
    // refused even when the bytes are good WAV; every file that exists with a known extension but
    // can't be decoded gives kUnreadableWritable, as these files are writable.
    const Case cases[] = {
        { "empty path", juce::File(), ZRTSampleBase::kFileMissing },
        { "no such file", mFolder.file ("missing.wav"), ZRTSampleBase::kFileMissing },
        { "a folder", mFolder.getRoot(), ZRTSampleBase::kFileMissing },
        { "valid audio, unknown extension", put ("good.xyz", goodWav), ZRTSampleBase::kUnknownExtension },
        { "valid audio, no extension", put ("good", goodWav), ZRTSampleBase::kUnknownExtension },
        { "empty file", put ("empty.wav", {}), ZRTSampleBase::kUnreadableWritable },
        { "garbage", put ("garbage.wav", garbage), ZRTSampleBase::kUnreadableWritable },
        { "plain WAV with a scrambled extension", put ("plain.qv_wav", goodWav), ZRTSampleBase::kUnreadableWritable },
        { "truncated in the header", put ("cut-header.wav", truncatedInHeader), ZRTSampleBase::kUnreadableWritable },
        { "truncated in the audio", put ("cut-data.wav", truncatedInData), ZRTSampleBase::kUnreadableWritable },
        { "scrambled and truncated", put ("cut-data.qv_wav", scrambled (truncatedInData)), ZRTSampleBase::kUnreadableWritable },
        { "absurd data length", put ("absurd.wav", absurdLength), ZRTSampleBase::kUnreadableWritable },
        { "data length beyond the file", put ("long.wav", lengthBeyondFile), ZRTSampleBase::kUnreadableWritable },
        { "sample rate 0", put ("rate0.wav", zeroRate), ZRTSampleBase::kUnreadableWritable },
        { "sample rate 10 Hz", put ("rate10.wav", tinyRate), ZRTSampleBase::kUnreadableWritable },
        { "sample rate 4 GHz", put ("rate4g.wav", hugeRate), ZRTSampleBase::kUnreadableWritable },
        { "MP3 without frames", put ("nothing.mp3", garbage), ZRTSampleBase::kUnreadableWritable },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ZRTInMemorySample sample (&mManager);
        // Each case uses a fresh sample, so the checks below see only what a refused load leaves
        // behind, with no audio kept from an earlier load.
        EXPECT_EQ (sample.loadFile (c.file), c.expected);
        EXPECT_FALSE (sample.isLoaded());
        EXPECT_FALSE (sample.holdsAudio());
        EXPECT_EQ (sample.getReader(), nullptr);
        EXPECT_EQ (sample.getLength(), 0) << "nothing was taken from a refused header";
        EXPECT_EQ (sample.getLeft(), nullptr);
    }
}

TEST_F (SampleLoad, UnreadableFileWithoutWriteAccessGivesItsOwnCode)
{
    // 500 zero bytes are no audio file, so the load fails at decoding.
    juce::MemoryBlock garbage (500, true);
    const auto file = put ("locked.wav", garbage);
    // The file loses write access for everyone, while the folder keeps 0755; what differs from the
    // writable cases is the file's own permission.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0444), 0);
    ASSERT_EQ (::chmod (mFolder.getRoot().getFullPathName().toRawUTF8(), 0755), 0);

    // Permission bits bind only a non-root user, so without root the load runs here directly.
    if (::geteuid() != 0)
    {
        ZRTInMemorySample sample (&mManager);
        EXPECT_EQ (sample.loadFile (file), ZRTSampleBase::kUnreadableReadOnly);
        return;
    }

    // Root may write anything, so the load runs in a child that has given up root.
    const auto child = ::fork();
    ASSERT_GE (child, 0);

    if (child == 0)
    {
        // The child drops to a non-zero group and user id, group first, because after setuid it
        // may no longer change its group.
        if (::setgid (65534) != 0 || ::setuid (65534) != 0)
            ::_exit (100);

        // _exit skips the test framework's exit handlers in the child; the load result becomes the
        // exit status, of which only the low eight bits reach the parent.
        ZRTInMemorySample sample (&mManager);
        ::_exit (sample.loadFile (file));
    }

    int status = 0;
    ASSERT_EQ (::waitpid (child, &status, 0), child);
    // A child ended by a signal fails here instead of yielding a meaningless status.
    ASSERT_TRUE (WIFEXITED (status));
    EXPECT_EQ (WEXITSTATUS (status), ZRTSampleBase::kUnreadableReadOnly);
}

TEST_F (SampleLoad, FailedLoadKeepsTheAudioOfTheLastGoodOne)
{
    const auto good = put ("good.wav", makeWavBytes (2, 800, 44100.0));
    juce::MemoryBlock garbage (700, true);
    const auto bad = put ("bad.wav", garbage);

    ZRTInMemorySample sample (&mManager);
    ASSERT_EQ (sample.loadFile (good), ZRTSampleBase::kLoaded);
    // Saved to show that a failed load leaves the buffer's contents untouched, not just its size.
    const auto firstValue = sample.getLeft()[100];

    // The test expects a failed load to clear the loaded flag and the reader but keep the buffer,
    // length and channel count of the last good file consistent with each other.
    EXPECT_EQ (sample.loadFile (bad), ZRTSampleBase::kUnreadableWritable);
    EXPECT_FALSE (sample.isLoaded());
    EXPECT_EQ (sample.getReader(), nullptr);
    EXPECT_EQ (sample.getLength(), 800) << "the description still matches the audio kept";
    EXPECT_EQ (sample.getNumChannels(), 2);
    EXPECT_EQ (sample.getBuffer().getNumSamples(), 800);
    EXPECT_EQ (sample.getLeft()[100], firstValue);

    // A missing file leaves the kept audio in place as well.
    EXPECT_EQ (sample.loadFile (mFolder.file ("missing.wav")), ZRTSampleBase::kFileMissing);
    EXPECT_EQ (sample.getBuffer().getNumSamples(), 800);

    // A later good load still succeeds, so the failures left nothing that blocks it.
    ASSERT_EQ (sample.loadFile (good), ZRTSampleBase::kLoaded);
    EXPECT_TRUE (sample.isLoaded());
}

TEST_F (SampleLoad, EmptyAudioLoadsButHoldsNothing)
{
    const auto file = mFolder.file ("empty-audio.wav");
    // Writes a stereo WAV with no frames, at the default 16 bits.
    ASSERT_TRUE (writeWav (file, juce::AudioBuffer<float> (2, 0), 44100.0));

    ZRTInMemorySample sample (&mManager);
    const auto result = sample.loadFile (file);

    // JUCE may refuse a WAV without frames; either way nothing plays.
    EXPECT_TRUE (result == ZRTSampleBase::kLoaded || result == ZRTSampleBase::kUnreadableWritable) << result;
    EXPECT_FALSE (sample.holdsAudio());
    // Resampling with no audio held still reports success and leaves the length at 0.
    EXPECT_TRUE (sample.resampleInternal (48000.0f));
    EXPECT_EQ (sample.getLength(), 0);
}

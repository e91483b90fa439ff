// Converting loaded samples to the processing rate: length, frequency, timing and bad rates.
#include "shell/samples/ZRTGlobalFormatManager.h"
#include "shell/samples/ZRTInMemorySample.h"
#include "shell/SampleTestFiles.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pellix::test;

namespace
{
// Each test gets its own temporary folder and format manager for the samples it loads.
class SampleResample : public ::testing::Test
{
protected:
    /** Loads `audio` written as a 32-bit float WAV (so the values survive exactly). */
    void load (ZRTInMemorySample& sample, const juce::AudioBuffer<float>& audio, double rate)
    {
        const auto file = mFolder.file ("source.wav");
        // An ASSERT here returns from load only; the calling test then continues with an unloaded
        // sample, and its own checks fail.
        ASSERT_TRUE (writeWav (file, audio, rate, 32));
        ASSERT_EQ (sample.loadFile (file), ZRTSampleBase::kLoaded);
    }

    SampleFolder mFolder;
    ZRTGlobalFormatManager mManager;
};

/** Frequency from the rising zero crossings of a channel, ignoring `margin` samples at each end. */
double measureFrequency (const float* data, int length, double rate, int margin)
{
    // first and last hold interpolated crossing positions in samples; -1 means none found yet, as
    // real positions are never negative.
    double first = -1.0, last = -1.0;
    int crossings = 0;

    // Skips margin samples at both ends and keeps i + 1 inside the range read.
    for (int i = margin; i + 1 < length - margin; ++i)
    {
        if (data[i] < 0.0f && data[i + 1] >= 0.0f)
        {
            // Linear interpolation between the two samples: for -0.2 then 0.6 the crossing lies
            // 0.25 past i.
            const auto t = i + (double) -data[i] / (double) (data[i + 1] - data[i]);
            if (first < 0.0)
                first = t;
            last = t;
            ++crossings;
        }
    }

    // crossings - 1 whole cycles span last - first samples; a 1000 Hz sine at 48000 Hz crosses
    // every 48 samples, so 11 crossings over 480 samples give 10 × 48000 / 480 = 1000 Hz. Fewer
    // than two crossings give 0.
    return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0.0;
}
} // namespace

TEST_F (SampleResample, LengthIsTheCeilingOfTheScaledLength)
{
    struct Case { juce::int64 length; double from, to; juce::int64 expected; };
    // Worked cases: 1000 × 48000 / 44100 = 1088.4, rounded up to 1089; 7 × 44100 / 96000 = 3.2, to
    // 4; 1 × 44100 / 48000 = 0.92, to 1; a source rate of 0 is expected to give length 0.
    const Case cases[] = {
        { 44100, 44100.0, 48000.0, 48000 }, { 48000, 48000.0, 44100.0, 44100 }, { 1000, 44100.0, 48000.0, 1089 },
        { 1, 48000.0, 44100.0, 1 }, { 44100, 44100.0, 192000.0, 192000 }, { 7, 96000.0, 44100.0, 4 },
        { 0, 44100.0, 48000.0, 0 }, { 100, 0.0, 48000.0, 0 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ZRTInMemorySample::getResampledLength (c.length, c.from, c.to), c.expected)
            << c.length << " from " << c.from << " to " << c.to;
}

TEST_F (SampleResample, SineKeepsItsFrequencyAndTheSampleGetsThePredictedLength)
{
    struct Case { double from, to; int length; int channels; };
    const Case cases[] = {
        { 44100.0, 48000.0, 44100, 2 }, { 48000.0, 44100.0, 48000, 1 }, { 44100.0, 96000.0, 22050, 2 },
        { 96000.0, 44100.0, 48000, 2 }, { 22050.0, 192000.0, 11025, 1 },
    };
    constexpr double frequency = 1000.0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to));
        ZRTInMemorySample sample (&mManager);
        // The sine is generated at the source rate, so its 1000 Hz must survive the conversion.
        load (sample, makeSine (c.channels, c.length, frequency, c.from, 0.5f), c.from);

        ASSERT_TRUE (sample.resampleInternal ((float) c.to));
        const auto expectedLength = ZRTInMemorySample::getResampledLength (c.length, c.from, c.to);
        EXPECT_EQ (sample.getLength(), expectedLength);
        EXPECT_EQ (sample.getBuffer().getNumSamples(), expectedLength);
        EXPECT_EQ (sample.getSampleRate(), (float) c.to);
        EXPECT_TRUE (allFinite (sample.getBuffer()));

        // One hundredth of the target rate, i.e. 10 ms: 480 samples at 48000 Hz are left out of
        // both measurements.
        const auto margin = (int) (c.to / 100.0); // filter edges
        const auto measured = measureFrequency (sample.getLeft(), sample.getLength(), c.to, margin);
        // 1e-4 of 1000 Hz allows 0.1 Hz of error.
        EXPECT_NEAR (measured, frequency, frequency * 1.0e-4) << "0.01 % frequency tolerance";

        // Level in the middle stays that of a 0.5 sine (RMS 0.354) within 0.1 dB.
        juce::AudioBuffer<float> middle (1, sample.getLength() - 2 * margin);
        middle.copyFrom (0, 0, sample.getLeft() + margin, middle.getNumSamples());
        // Compared in decibels over the middle only; a 0.5-amplitude sine has RMS 0.354, about
        // -9.03 dB.
        EXPECT_NEAR (juce::Decibels::gainToDecibels (rmsOf (middle, 0)), juce::Decibels::gainToDecibels (0.5f / std::sqrt (2.0f)), 0.1);

        if (c.channels == 2)
            EXPECT_NE (sample.getLeft(), sample.getRight());
        else
            EXPECT_EQ (sample.getLeft(), sample.getRight());
    }
}

TEST_F (SampleResample, ImpulsesLandWhereTheRatioPutsThem)
{
    struct Case { double from, to; int position; };
    const Case cases[] = {
        { 44100.0, 48000.0, 0 }, { 44100.0, 48000.0, 441 }, { 48000.0, 44100.0, 4800 }, { 44100.0, 88200.0, 1000 },
        { 96000.0, 48000.0, 3000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " -> " + juce::String (c.to) + " at " + juce::String (c.position));
        ZRTInMemorySample sample (&mManager);
        load (sample, makeImpulse (1, 8000, c.position), c.from);
        ASSERT_TRUE (sample.resampleInternal ((float) c.to));

        juce::AudioBuffer<float> out (1, sample.getLength());
        out.copyFrom (0, 0, sample.getLeft(), sample.getLength());
        // 441 at 44100 Hz lands at 480 at 48000 Hz; 4800 at 48000 Hz lands at 4410 at 44100 Hz;
        // 3000 at 96000 Hz lands at 1500 at 48000 Hz.
        const auto expected = c.position * c.to / c.from;
        EXPECT_NEAR (indexOfPeak (out, 0), expected, 1.0) << "no delay: one sample of tolerance";
    }
}

TEST_F (SampleResample, SameRateUnloadedAndEmptySamplesStayUnchanged)
{
    ZRTInMemorySample unloaded (&mManager);
    // An unloaded sample has rate 0, and the test expects resampling it to succeed without
    // changing anything.
    EXPECT_TRUE (unloaded.resampleInternal (48000.0f));
    EXPECT_EQ (unloaded.getLength(), 0);
    EXPECT_EQ (unloaded.getSampleRate(), 0.0f);

    ZRTInMemorySample sample (&mManager);
    const auto audio = makeNoise (2, 500, 3u, 0.5f);
    load (sample, audio, 44100.0);
    const auto* before = sample.getLeft();

    EXPECT_TRUE (sample.resampleInternal (44100.0f));
    // Pointer equality shows the buffer was not replaced, and the value check below shows it was
    // not altered.
    EXPECT_EQ (sample.getLeft(), before) << "the same rate converts nothing";
    EXPECT_EQ (sample.getLength(), 500);
    // Exact equality holds because load wrote 32-bit floats.
    EXPECT_EQ (sample.getLeft()[123], audio.getSample (0, 123));
}

TEST_F (SampleResample, UnusableRatesAreRefusedAndChangeNothing)
{
    // Besides zero, negative, NaN and infinity, the test expects 10 Hz, 1e9 Hz and 2e6 Hz to be
    // refused as well.
    const float rates[] = { 0.0f, -44100.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            10.0f, 1.0e9f, 2.0e6f };

    for (const auto rate : rates)
    {
        SCOPED_TRACE (rate);
        ZRTInMemorySample sample (&mManager);
        load (sample, makeNoise (2, 500, 3u, 0.5f), 44100.0);
        const auto* before = sample.getLeft();

        // Each refusal must leave rate, length, buffer pointer and held audio as they were.
        EXPECT_FALSE (sample.resampleInternal (rate));
        EXPECT_EQ (sample.getSampleRate(), 44100.0f);
        EXPECT_EQ (sample.getLength(), 500);
        EXPECT_EQ (sample.getLeft(), before);
        EXPECT_TRUE (sample.holdsAudio());
    }
}

TEST_F (SampleResample, ChannelsBeyondTheSecondBecomeSilent)
{
    ZRTInMemorySample sample (&mManager);
    load (sample, makeNoise (4, 2000, 9u, 0.5f), 48000.0);
    ASSERT_TRUE (sample.resampleInternal (44100.0f));

    const auto& buffer = sample.getBuffer();
    // The buffer keeps all four channels; only the first two carry converted audio, and the rest
    // are expected to be exactly zero.
    ASSERT_EQ (buffer.getNumChannels(), 4);
    EXPECT_GT (rmsOf (buffer, 0), 0.1f);
    EXPECT_GT (rmsOf (buffer, 1), 0.1f);
    EXPECT_EQ (rmsOf (buffer, 2), 0.0f);
    EXPECT_EQ (rmsOf (buffer, 3), 0.0f);
}

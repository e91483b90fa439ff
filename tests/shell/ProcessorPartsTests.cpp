// The processor's small parts on their own: accepted bus layouts, the AAX parameter identifier,
// the dry path of a host bypass, the oversampler's latency, input routing and the audible-output
// test.
#include "audio/dsp/ZRTNoDenormalsGuard.h"
#include "shell/ZRTProcessorBase.h"
#include "shell/ZRTProcessorBypassDelay.h"
#include "shell/ZRTProcessorChannelHandler.h"
#include "shell/ZRTProcessorOverrides.h"
#include "shell/ZRTProcessorOversampling.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <utility>

namespace
{
using Set = juce::AudioChannelSet;

struct LayoutCase
{
    const char* name;
    Set input;
    Set output;
    bool accepted;
};

class BusLayouts : public ::testing::TestWithParam<LayoutCase> {};

// The table below pins this down: mono or stereo input with stereo output only. Two discrete
// channels are rejected, even though they have the same count as stereo.
TEST_P (BusLayouts, AcceptMonoOrStereoInAndStereoOutOnly)
{
    const auto& c = GetParam();
    EXPECT_EQ (ZRTProcessorOverrides::isMainLayoutSupported (c.input, c.output), c.accepted) << c.name;
}

INSTANTIATE_TEST_SUITE_P (Table, BusLayouts,
                          ::testing::Values (LayoutCase { "monoToStereo", Set::mono(), Set::stereo(), true },
                                             LayoutCase { "stereoToStereo", Set::stereo(), Set::stereo(), true },
                                             LayoutCase { "stereoToMono", Set::stereo(), Set::mono(), false },
                                             LayoutCase { "monoToMono", Set::mono(), Set::mono(), false },
                                             LayoutCase { "noInput", Set::disabled(), Set::stereo(), false },
                                             LayoutCase { "noOutput", Set::stereo(), Set::disabled(), false },
                                             LayoutCase { "lcrInput", Set::createLCR(), Set::stereo(), false },
                                             LayoutCase { "surroundOut", Set::stereo(), Set::create5point1(), false },
                                             LayoutCase { "discreteTwoIn", Set::discreteChannels (2), Set::stereo(), false }),
                          [] (const auto& info) { return std::string (info.param.name); });

struct AAXCase
{
    const char* name;
    juce::String identifier;
    juce::String expected;
};

class AAXParameterID : public ::testing::TestWithParam<AAXCase> {};

TEST_P (AAXParameterID, IsReversedThenCutTo31)
{
    const auto& c = GetParam();
    // The identifier is reversed, then the first 31 characters of the result are kept. For a
    // 35-character input "abc…012345678", the reversal begins "876543210zyx…" and is cut after
    // "e", dropping "dcba", which are the input's first four characters.
    const auto result = ZRTProcessorOverrides::toAAXParameterID (c.identifier);
    EXPECT_EQ (result, c.expected) << c.name;
    EXPECT_LE (result.length(), 31);
}

INSTANTIATE_TEST_SUITE_P (
    Table, AAXParameterID,
    ::testing::Values (AAXCase { "empty", "", "" }, AAXCase { "short", "abc", "cba" },
                       AAXCase { "twenty", "abcdefghijklmnopqrst", "tsrqponmlkjihgfedcba" },
                       AAXCase { "exactly31", "abcdefghijklmnopqrstuvwxyz01234", "43210zyxwvutsrqponmlkjihgfedcba" },
                       AAXCase { "thirtyFiveKeepsLast31", "abcdefghijklmnopqrstuvwxyz012345678",
                                 "876543210zyxwvutsrqponmlkjihgfe" },
                       AAXCase { "product", "ZRTPellixNode_Main_Feedback", "kcabdeeF_niaM_edoNxillePTRZ" },
                       AAXCase { "longProduct", "ZRTPellixNode_Main_ModulationRate", "etaRnoitaludoM_niaM_edoNxillePT" },
                       AAXCase { "unicode", juce::String::fromUTF8 ("ab\xc3\xa9" "cd"),
                                 juce::String::fromUTF8 ("dc\xc3\xa9" "ba") }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
struct DelayCase
{
    int delay;
    int channels;
    int blockSize;
};

class BypassDelay : public ::testing::TestWithParam<DelayCase> {};

// An impulse comes out exactly `delay` samples later, however the blocks are cut; a mono input
// is copied to the second output channel.
TEST_P (BypassDelay, DelaysExactlyByTheLatency)
{
    const auto& c = GetParam();
    ZRTProcessorBypassDelay delay;
    // The second argument is the room reserved for delay, here 16 more samples than needed.
    delay.prepare (c.delay, c.delay + 16);

    // The total length reaches past the delayed impulse at 7 + delay. For delay 4000 and blocks of
    // 512 that is 4000 + 1536 + 50 = 5586 samples, beyond index 4007.
    const int total = c.delay + 3 * c.blockSize + 50;
    auto input = pellix::test::makeImpulse (2, total, 7);
    juce::AudioBuffer<float> output (2, total);
    output.clear();

    for (int start = 0; start < total; start += c.blockSize)
    {
        const int length = juce::jmin (c.blockSize, total - start);
        juce::AudioBuffer<float> block (2, length);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, length);
        // For mono input the second channel is cleared, so an impulse on output channel 1 can only
        // come from channel 0 being copied across.
        if (c.channels == 1)
            block.clear (1, 0, length);

        // The call takes the block together with its input and output channel counts.
        delay.process (block, c.channels, 2);

        for (int channel = 0; channel < 2; ++channel)
            output.copyFrom (channel, start, block, channel, 0, length);
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        EXPECT_EQ (pellix::test::indexOfPeak (output, channel), 7 + c.delay) << "channel " << channel;
        EXPECT_FLOAT_EQ (output.getSample (channel, 7 + c.delay), 1.0f);
        // A magnitude of 1 over the whole output means no other sample is louder than the single
        // delayed impulse.
        EXPECT_FLOAT_EQ (output.getMagnitude (channel, 0, total), 1.0f);
    }
}

INSTANTIATE_TEST_SUITE_P (Table, BypassDelay,
                          ::testing::Values (DelayCase { 0, 2, 64 }, DelayCase { 1, 2, 1 }, DelayCase { 100, 2, 17 },
                                             DelayCase { 100, 1, 64 }, DelayCase { 37, 2, 4096 },
                                             DelayCase { 4000, 1, 512 }));

TEST (BypassDelayRoom, ALargerLatencyThanReservedIsClampedNotGrown)
{
    ZRTProcessorBypassDelay delay;
    // 100 samples are reserved. A later setDelay above that is clamped to 100 without growing the
    // buffer, and a negative one is clamped to 0.
    delay.prepare (10, 100);
    delay.setDelay (5000);
    EXPECT_EQ (delay.getDelay(), 100);
    delay.setDelay (-3);
    EXPECT_EQ (delay.getDelay(), 0);
}

//==============================================================================
struct OversamplingCase
{
    int stages;
    double rate;
};

class OversamplingRoundTrip : public ::testing::TestWithParam<OversamplingCase> {};

// Up and down again: the impulse's peak sits exactly at the (whole) latency.
TEST_P (OversamplingRoundTrip, LatencyIsWholeAndMatchesTheImpulse)
{
    const auto& c = GetParam();
    ZRTProcessorOversampling oversampling (nullptr, 2, 2);
    const int blockSize = 64;
    oversampling.prepare (c.rate, blockSize, c.stages);

    // The factor is 2 to the power of the stages, so 2 stages give 4.
    EXPECT_EQ (oversampling.getFactor(), 1 << c.stages);
    const double latency = oversampling.getLatencyInSamples();
    // The latency must be a whole number of samples, so the peak can land exactly on an index.
    EXPECT_EQ (latency, std::floor (latency));
    if (c.stages == 0)
    {
        EXPECT_EQ (latency, 0.0);
    }

    // 1024 samples are exactly 16 blocks of 64, so every copy below is a full block.
    const int total = 1024;
    auto signal = pellix::test::makeImpulse (2, total, 100);
    juce::AudioBuffer<float> work (2, blockSize);

    for (int start = 0; start < total; start += blockSize)
    {
        for (int channel = 0; channel < 2; ++channel)
            work.copyFrom (channel, 0, signal, channel, start, blockSize);

        auto up = oversampling.processSamplesUp (work.getArrayOfWritePointers(), blockSize);
        EXPECT_EQ ((int) up.getNumSamples(), blockSize * oversampling.getFactor());

        // Downsampled output is written back into the range it was read from. Later blocks read
        // samples that have not yet been overwritten, and the peak check below reads the processed
        // signal.
        float* outputs[2] = { signal.getWritePointer (0, start), signal.getWritePointer (1, start) };
        oversampling.processSamplesDown (outputs, 2, blockSize);
    }

    for (int channel = 0; channel < 2; ++channel)
        EXPECT_EQ (pellix::test::indexOfPeak (signal, channel), 100 + (int) latency);
}

INSTANTIATE_TEST_SUITE_P (Table, OversamplingRoundTrip,
                          ::testing::Values (OversamplingCase { 0, 44100.0 }, OversamplingCase { 1, 44100.0 },
                                             OversamplingCase { 2, 44100.0 }, OversamplingCase { 1, 96000.0 },
                                             OversamplingCase { 2, 192000.0 }));

TEST (OversamplingSwitch, AllConfigurationsArePreparedUpFront)
{
    ZRTProcessorOversampling oversampling (nullptr, 2, 2);
    // Preparing with 0 stages must still prepare 1 and 2 stages, whose latencies are read next.
    oversampling.prepare (48000.0, 128, 0);

    EXPECT_EQ (oversampling.getLatencyInSamplesForStages (0), 0.0);
    EXPECT_GT (oversampling.getLatencyInSamplesForStages (1), 0.0);
    EXPECT_GT (oversampling.getLatencyInSamplesForStages (2), oversampling.getLatencyInSamplesForStages (1));

    // Out-of-range requests are clamped to 0..2, so 5 selects 2 and -1 selects 0.
    for (int stages : { 2, 1, 0, 5, -1 })
    {
        oversampling.selectStages (stages);
        EXPECT_EQ (oversampling.getStages(), juce::jlimit (0, 2, stages));
        // The rate and block size scale with the selected factor; 2 stages at 48000 give 192000
        // and 512.
        EXPECT_EQ (oversampling.getOversampledSampleRate(), 48000.0 * oversampling.getFactor());
        EXPECT_EQ (oversampling.getOversampledBlockSize(), 128 * oversampling.getFactor());
    }
}

// MIDI reaches the graph at the oversampled time and comes back at the host time.
TEST (OversamplingMidi, EventTimesFollowTheFactor)
{
    ZRTProcessorOversampling oversampling (nullptr, 2, 2);
    // One stage gives a factor of 2.
    oversampling.prepare (44100.0, 64, 1);
    const int up = oversampling.getUpsamplingLatency();
    EXPECT_GT (up, 0);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    host.addEvent (juce::MidiMessage::noteOn (1, 61, 0.5f), 63);

    auto& graphMidi = oversampling.prepareGraphMidi (host, 0, 64, 128);
    std::vector<int> times;
    for (const auto metadata : graphMidi)
        times.push_back (metadata.samplePosition);

    ASSERT_FALSE (times.empty());
    // The event at host sample 3 is shifted by the upsampling latency in host samples, then scaled
    // by the factor of 2.
    EXPECT_EQ (times.front(), (3 + up) * 2);

    // A later chunk starting at 64 sees none of the first chunk's events but the held one.
    auto& nextMidi = oversampling.prepareGraphMidi (host, 64, 64, 128);
    int held = 0;
    for (const auto metadata : nextMidi)
    {
        juce::ignoreUnused (metadata);
        ++held;
    }
    // Across the two chunks the two notes appear exactly once in total, whichever chunk the note
    // at 63, once pushed later by the latency, falls into.
    EXPECT_EQ ((int) times.size() + held, 2);
}

//==============================================================================
TEST (ChannelHandler, MissingSourcesGiveSilenceAndMonoFeedsBoth)
{
    ZRTProcessorChannelHandler handler (nullptr, "Input", "Sidechain", "Output");
    handler.prepare (32);
    auto input = pellix::test::makeNoise (2, 32, 42);

    // Both work channels take input channel 0, which is how mono feeds both sides.
    handler.routeInput (input, 0, 32, { 0, 0 });
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 32; ++i)
            ASSERT_EQ (handler.getWorkBuffer().getSample (channel, i), input.getSample (0, i));

    // Channel 0 reads input channel 1 from offset 8. Source 5 does not exist in a two-channel
    // input, so work channel 1 is silent.
    handler.routeInput (input, 8, 16, { 1, 5 });
    for (int i = 0; i < 16; ++i)
    {
        ASSERT_EQ (handler.getWorkBuffer().getSample (0, i), input.getSample (1, 8 + i));
        ASSERT_EQ (handler.getWorkBuffer().getSample (1, i), 0.0f);
    }

    // Negative sources give silence on both channels.
    handler.routeInput (input, 0, 32, { -1, -1 });
    EXPECT_EQ (handler.getWorkBuffer().getMagnitude (0, 32), 0.0f);
}

//==============================================================================
// The audible test must answer exactly as the magnitude does, whatever the samples hold and
// wherever the odd ones sit (in the vector body or the tail of a range), in both flush modes.
struct AudibleCase
{
    const char* name;
    float value;      // placed at each position in turn over a background
    float background; // every other sample
};

class AudibleSamples : public ::testing::TestWithParam<AudibleCase> {};

TEST_P (AudibleSamples, AnswerAsTheMagnitudeDoes)
{
    const auto& c = GetParam();
    // With 37 samples and the ranges 0+37, 5+27 and 3+1 below, the odd value falls both inside and
    // outside the range. Positions 0–4 and 32–36 lie outside 5+27, where the expected answer is
    // false, as the magnitude's is.
    constexpr int channels = 3, length = 37;

    for (const bool flushDenormals : { false, true })
    {
        // The guard lives only for this pass of the loop, so the first pass runs without flushing.
        std::optional<ZRTNoDenormalsGuard> guard;
        if (flushDenormals)
            guard.emplace();

        for (int channel = 0; channel < channels; ++channel)
        {
            for (int position = 0; position < length; ++position)
            {
                // A fresh buffer for each position, so only one sample ever differs from the
                // background.
                juce::AudioBuffer<float> buffer (channels, length);
                for (int ch = 0; ch < channels; ++ch)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), c.background, length);
                buffer.setSample (channel, position, c.value);

                for (const auto& [start, count] : { std::pair { 0, length }, std::pair { 5, 27 }, std::pair { 3, 1 } })
                    ASSERT_EQ (ZRTProcessorBase::hasAudibleSamples (buffer, start, count),
                               buffer.getMagnitude (start, count) > 0.0f)
                        << c.name << ": channel " << channel << ", position " << position << ", range " << start << "+"
                        << count << (flushDenormals ? ", flushing" : "");
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P (
    ProcessorBase, AudibleSamples,
    ::testing::Values (AudibleCase { "one sample in silence", 0.25f, 0.0f },
                       AudibleCase { "negative zero", -0.0f, 0.0f },
                       AudibleCase { "smallest normal", std::numeric_limits<float>::min(), 0.0f },
                       AudibleCase { "negative denormal", -std::numeric_limits<float>::denorm_min(), 0.0f },
                       AudibleCase { "denormal", 1.0e-40f, -0.0f },
                       AudibleCase { "infinity", -std::numeric_limits<float>::infinity(), 0.0f },
                       AudibleCase { "NaN in silence", std::numeric_limits<float>::quiet_NaN(), 0.0f },
                       AudibleCase { "NaN in signal", -std::numeric_limits<float>::quiet_NaN(), 0.5f },
                       AudibleCase { "NaN among denormals", std::numeric_limits<float>::quiet_NaN(), 1.0e-39f },
                       AudibleCase { "silence in signal", 0.0f, -0.125f }),
    [] (const auto& info)
    {
        // gtest names may hold only letters, digits and underscores; removing spaces turns "one
        // sample in silence" into "onesampleinsilence".
        auto name = juce::String (info.param.name).retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        return name.toStdString();
    });

TEST (AudibleSamples, AClearedBufferIsSilentWhateverItHolds)
{
    juce::AudioBuffer<float> buffer (2, 16);
    buffer.clear();
    // Writing through the read pointer leaves the buffer's clear flag set. getMagnitude then
    // reports 0, and hasAudibleSamples must agree with it, not with the stored 1.0.
    const_cast<float*> (buffer.getReadPointer (0))[3] = 1.0f; // behind the buffer's back: still flagged clear
    EXPECT_EQ (ZRTProcessorBase::hasAudibleSamples (buffer, 0, 16), buffer.getMagnitude (0, 16) > 0.0f);
    // An empty range is never audible.
    EXPECT_FALSE (ZRTProcessorBase::hasAudibleSamples (buffer, 0, 0));
}
} // namespace

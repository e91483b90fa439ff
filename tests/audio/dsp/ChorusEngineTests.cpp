#include "audio/dsp/ZRTChorusVoiceLaw.h"
#include "audio/dsp/ZRTPellix.h"

#include "support/AllocationCounter.h"
#include "support/SignalHelpers.h"
#include "support/VectorArchitectures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>

#include <sys/resource.h>
#include <memory>
#include <vector>
#include <numbers>

namespace
{

/** The engine as the node holds it: prepared, configured by the law. */
std::unique_ptr<ZRTPellix> makeEngine (float sampleRate, int blockSize = 512)
{
    auto engine = std::make_unique<ZRTPellix>();
    for (auto& voice : engine->mVoices)
    {
        voice.mLfoLeft.mRandom.setSeed (1);
        voice.mLfoRight.mRandom.setSeed (2);
    }
    engine->prepareToPlay (sampleRate, (float) blockSize);
    return engine;
}

ZRTChorusLawInputs staticInputs (int voiceOption, bool smooth, float feedback, float width = 1.0f, float time = 0.5f)
{
    ZRTChorusLawInputs in;
    in.timeNorm = time;
    in.modDepth = 0.0f;
    in.modRandomize = 0.0f;
    in.width = width;
    in.feedback = feedback;
    in.lfoRateHz = 1.0f;
    in.voiceCountOption = voiceOption;
    in.smoothModeActive = smooth;
    return in;
}

/** Voice delays in seconds from the delay law in closed form (depth 0: static positions). */
struct LawDelays
{
    std::vector<double> left, right;
    double D;
};

LawDelays closedFormDelays (std::size_t N, bool smooth, double time, double width)
{
    LawDelays d;
    d.D = (time * 0.071 + 0.002) * std::sqrt (N * 0.5);
    const double W2 = width * width;

    auto curve = [] (double p) { const double e = 2.0 * std::clamp (p, 0.0, 1.0) - 1.0; return 0.5 * (1.0 + e * std::abs (e)); };

    for (std::size_t v = 0; v < N; ++v)
    {
        const double p0 = (double) v / N + 1.0 / (8.0 * N), p1 = (double) v / N + 3.0 / (8.0 * N);
        const double a = (std::sin (std::numbers::pi * (p0 + (double) v / N)) * 0.5 + 0.5) * 0.5;
        const double b = (std::cos (std::numbers::pi * (p1 + (double) v / N)) * 0.5 + 0.5) * 0.5;
        const double m = (a + b) * 0.5 * (1.0 - W2);
        double l = m + a * W2, r = m + b * W2;
        if (smooth)
        {
            l = curve (l);
            r = curve (r);
        }
        d.left.push_back (l * d.D + 0.002);
        d.right.push_back (r * d.D + 0.002);
    }
    return d;
}

/** Impulse response of the bilinear first-order highpass at fc: h[0] = b0,
    h[n] = -b0 (1 + a1) (-a1)^(n-1). */
std::vector<double> highpassImpulse (double fc, double fs, int length)
{
    const double K = std::tan (std::numbers::pi * fc / fs);
    const double b0 = 1.0 / (K + 1.0), a1 = (K - 1.0) / (K + 1.0);
    std::vector<double> h ((size_t) length);
    h[0] = b0;
    for (int n = 1; n < length; ++n)
        h[(size_t) n] = -b0 * (1.0 + a1) * std::pow (-a1, n - 1);
    return h;
}

/** A signal read ds samples late with the engine's linear interpolation. */
double tapOf (const std::vector<double>& x, int n, double ds)
{
    const int whole = (int) std::floor (ds);
    const double part = ds - whole;
    auto at = [&] (int k) { return k >= 0 && k < (int) x.size() ? x[(size_t) k] : 0.0; };
    return at (n - whole) * (1.0 - part) + at (n - whole - 1) * part;
}

std::vector<float> weightsFor (std::size_t N)
{
    std::vector<float> w;
    for (std::size_t k = 0; k < N / 2; ++k)
    {
        w.push_back ((float) std::cos (k * std::numbers::pi / N));
        w.push_back ((float) std::sin (k * std::numbers::pi / N));
    }
    return w;
}

juce::AudioBuffer<float> runImpulse (ZRTPellix& engine, const ZRTChorusLawInputs& in, int length, int blockSize)
{
    auto buffer = pellix::test::makeImpulse (2, length, 0, 1.0f);
    ZRTChorusVoiceLaw::apply (engine, in, true, 0);
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        ZRTChorusVoiceLaw::apply (engine, in, false, n);
        engine.processBlock (buffer.getWritePointer (0) + start, buffer.getWritePointer (1) + start, n);
    }
    return buffer;
}

TEST (ChorusEngine, PreparedSizesAndRampLengths)
{
    struct Case { float rate; int length; int mainRamp; int feedbackRamp; int voiceRamp; };
    const Case cases[] = {
        { 44100.0f, 38632, 2205, 255, 441 }, { 48000.0f, 42049, 2400, 278, 480 }, { 96000.0f, 84097, 4800, 557, 960 },
    };
    for (const auto& c : cases)
    {
        auto engine = makeEngine (c.rate);
        EXPECT_EQ (engine->getDelayLength(), c.length) << c.rate;
        EXPECT_EQ (engine->getMainDelaySmoother().getRampLength(), c.mainRamp) << c.rate;
        EXPECT_EQ (engine->getFeedbackSmoother().getRampLength(), c.feedbackRamp) << c.rate;
        EXPECT_EQ (engine->getVoiceRampLength(), c.voiceRamp) << c.rate;
        EXPECT_EQ (engine->getMainDelaySmoother().getCurrentValue(), 0.015f);
        EXPECT_EQ (engine->getFeedbackSmoother().getCurrentValue(), 0.0f);
        EXPECT_EQ (engine->getVoiceDelayValue (7, 1), 0.002f);
        EXPECT_EQ (engine->mNumVoices, 0u);
        EXPECT_EQ (engine->mInputFilter.getMode(), ZRTFilterMode::Lowpass);
    }
}

TEST (ChorusEngine, PrepareReusesArenaAtLowerRates)
{
    ZRTPellix engine;
    engine.reserveForSampleRate (192000.0f);
    const auto capacity = engine.getArenaCapacity();
    engine.prepareToPlay (44100.0f, 512.0f);
    engine.prepareToPlay (96000.0f, 512.0f);
    EXPECT_EQ (engine.getArenaCapacity(), capacity);
    engine.prepareToPlay (0.0f, 512.0f); // a zero rate must not divide by zero
    std::vector<float> l (64, 0.5f), r (64, 0.5f);
    engine.processBlock (l.data(), r.data(), 64);
    for (auto v : l)
        EXPECT_TRUE (std::isfinite (v));
}

TEST (ChorusEngine, ReadLineInterpolatesBehindTheWriteIndex)
{
    // A line holding its own index: a read d samples behind write index w is w - d (mod L).
    std::vector<float> line (100);
    for (int i = 0; i < 100; ++i)
        line[(size_t) i] = (float) i;

    struct Case { int write; float delay; float expected; };
    const Case cases[] = {
        { 50, 0.0f, 50.0f },       // delay 0 reads the sample written in the same frame
        { 50, 1.0f, 49.0f }, { 50, 10.25f, 39.75f }, { 50, 0.5f, 49.5f },
        { 3, 5.0f, 98.0f },        // wraps behind the line start
        { 0, 0.5f, 49.5f },        // between the last and the first sample: 99 * 0.5 + 0 * 0.5
        { 10, -3.0f, 10.0f },      // a negative delay is limited to 0
        { 10, 500.0f, 12.0f },     // beyond the line: limited to length - 2
        { 10, std::nanf (""), 10.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (ZRTPellix::readLine (line.data(), 100, c.write, c.delay), c.expected) << c.write << " " << c.delay;
}

TEST (ChorusEngine, FractionKeepsResolutionAtHighRates)
{
    // At 192 kHz the line is 168193 samples; a read position of write + length - delay as one
    // float would keep only 1/64 sample. Split, the fraction is exact for a float delay.
    std::vector<float> line (168193);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = (float) (i % 1000);
    const auto write = 168000;
    const auto value = ZRTPellix::readLine (line.data(), 168193, write, 3.0078125f);
    EXPECT_NEAR (value, (float) ((write - 3) % 1000) - 0.0078125f, 1.0e-5f);
}

/** The engine keeps delays as float seconds times the rate, so a read position carries the
    rounding of a float of up to ~10^4 samples (a few 1e-4 samples). An impulse split between two
    samples moves by as much, hence 5e-4 absolute per sample: a misplacement by one sample would
    be an error near 1. */
constexpr double impulseTolerance = 5.0e-4;

/** Impulse through the engine with depth 0: each voice's tap is the highpassed impulse at the
    law's delay, summed with the law's weights (smooth mode) or unweighted through the main line
    (main-line mode), times the output gain. */
TEST (ChorusEngine, ImpulseAppearsWhereTheDelayLawPutsIt)
{
    struct Case { int option; bool smooth; float width; float time; float rate; };
    const Case cases[] = {
        { 0, true, 1.0f, 0.5f, 48000.0f }, { 1, true, 1.0f, 0.2f, 44100.0f }, { 2, true, 0.6f, 0.8f, 48000.0f },
        { 5, true, 1.0f, 0.5f, 96000.0f }, { 5, true, 0.0f, 0.3f, 48000.0f },
        { 0, false, 1.0f, 0.5f, 48000.0f }, { 3, false, 0.5f, 0.7f, 44100.0f }, { 5, false, 1.0f, 1.0f, 48000.0f },
    };
    for (const auto& c : cases)
    {
        auto engine = makeEngine (c.rate);
        const auto in = staticInputs (c.option, c.smooth, 0.0f, c.width, c.time);
        const auto N = ZRTChorusVoiceLaw::voiceCountFor (c.option);
        const auto law = closedFormDelays (N, c.smooth, c.time, c.width);
        const int length = (int) (c.rate * 0.45f);
        const auto out = runImpulse (*engine, in, length, 512);

        const auto fs = (double) c.rate;
        const auto h = highpassImpulse (std::sqrt (N * 0.5) / law.D, fs, length);
        const auto weights = weightsFor (N);
        const double count = c.smooth ? (double) N : N / 0.70710677;
        const double gain = 1.0 / std::sqrt ((count + 1.0) * 0.5);
        const double mainDelay = (0.25 * law.D + 0.002) * fs;

        std::vector<double> sumsL ((size_t) length), sumsR ((size_t) length);
        for (int n = 0; n < length; ++n)
            for (std::size_t v = 0; v < N; ++v)
            {
                const double w = c.smooth ? weights[v] : 1.0;
                sumsL[(size_t) n] += w * tapOf (h, n, law.left[v] * fs);
                sumsR[(size_t) n] += w * tapOf (h, n, law.right[v] * fs);
            }

        double worst = 0.0;
        for (int n = 0; n < length; ++n)
        {
            double l = sumsL[(size_t) n], r = sumsR[(size_t) n];
            if (! c.smooth)
            {
                l -= 0.70710677 * tapOf (sumsL, n, mainDelay);
                r -= 0.70710677 * tapOf (sumsR, n, mainDelay);
            }
            worst = std::max ({ worst, std::abs (out.getSample (0, n) - gain * l), std::abs (out.getSample (1, n) - gain * r) });
        }
        EXPECT_LT (worst, impulseTolerance) << "option " << c.option << " smooth " << c.smooth << " width " << c.width << " rate " << c.rate;

        // The first voice's left tap peaks at its delay.
        if (c.smooth && c.option == 0)
        {
            const auto peak = pellix::test::indexOfPeak (out, 0);
            EXPECT_NEAR (peak, law.left[0] * fs, 1.0) << c.rate;
        }
    }
}

TEST (ChorusEngine, TwoVoicesSmoothIsVoiceZeroTimesGain)
{
    auto engine = makeEngine (48000.0f);
    auto in = staticInputs (0, true, 0.4f);
    in.modDepth = 0.8f;
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    for (int block = 0; block < 20; ++block)
    {
        auto noise = pellix::test::makeNoise (2, 512, 9u + (std::uint32_t) block);
        ZRTChorusVoiceLaw::apply (*engine, in, false, 512);
        engine->processBlock (noise.getWritePointer (0), noise.getWritePointer (1), 512);
        EXPECT_FLOAT_EQ (noise.getSample (0, 511), engine->getVoiceLastOutput (0, 0) * engine->mOutputGain);
        EXPECT_FLOAT_EQ (noise.getSample (1, 511), engine->getVoiceLastOutput (0, 1) * engine->mOutputGain);
        if (block > 2)
        {
            EXPECT_NE (engine->getVoiceLastOutput (1, 0), 0.0f) << "voice 1 is computed, only weighted 0";
        }
    }
}

/** A per-frame model of one smooth-mode voice with constant delay: the line holds the input
    minus the previous tap times the feedback. */
std::vector<double> smoothVoiceModel (const std::vector<double>& x, double ds, double fb)
{
    std::vector<double> line (x.size()), y (x.size());
    double last = 0.0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        line[n] = x[n] - last * fb;
        y[n] = last = tapOf (line, (int) n, ds);
    }
    return y;
}

TEST (ChorusEngine, FeedbackPathShapesTheOutput)
{
    const float fs = 48000.0f;
    const int length = 24000;

    for (float feedback : { 0.0f, 0.5f, 0.99f })
    {
        auto engine = makeEngine (fs);
        const auto in = staticInputs (0, true, feedback, 1.0f, 0.1f);
        const auto out = runImpulse (*engine, in, length, 256);
        const auto law = closedFormDelays (2, true, 0.1, 1.0);
        const auto h = highpassImpulse (1.0 / law.D, fs, length);
        const auto model = smoothVoiceModel (h, law.left[0] * fs, 0.95 * feedback);
        const auto gain = 1.0 / std::sqrt (1.5);

        double worst = 0.0;
        for (int n = 0; n < length; ++n)
            worst = std::max (worst, std::abs (out.getSample (0, n) - gain * model[(size_t) n]));
        EXPECT_LT (worst, impulseTolerance) << feedback;

        // The second echo, at twice the delay, carries -fb' times the first: it exists only
        // while the feedback path is connected.
        const auto echo = (int) std::lround (2.0 * law.left[0] * fs);
        float peak = 0.0f;
        for (int n = echo - 3; n <= echo + 3; ++n)
            peak = std::max (peak, std::abs (out.getSample (0, n)));
        if (feedback == 0.0f)
            EXPECT_LT (peak, 1.0e-3f);
        else
            EXPECT_GT (peak, 0.2f * feedback);
    }
}

/** Lines run eight frames at a time (AVX2), four (SSE2) or one: every width must give the same
    samples, bit for bit, whatever the delays do within a group (fast modulation crosses sample
    boundaries inside groups, a jump of the time makes the ramps move several samples per frame,
    odd block sizes put groups across the line end). */
TEST (ChorusEngine, GroupWidthsRoundDownToOnesThereIsCodeFor)
{
    auto engine = makeEngine (48000.0f);
    const auto widest = engine->getGroupWidth();
    struct Case { int asked, expected; };
    const Case cases[] = { { 0, 1 }, { 3, 1 }, { 5, 4 }, { 12, 8 }, { 16, 16 }, { 100, 16 } };

    for (const auto& c : cases)
    {
        engine->limitGroupWidth (c.asked);
        EXPECT_EQ (engine->getGroupWidth(), std::min (c.expected, widest)) << c.asked;
    }
}

/** Each group width the engine has code for against frame by frame (width 1); the widths of
    architectures the machine lacks are skipped, saying so. */
class ChorusGroupWidths : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        const auto arch = ZRTVectorDispatch::archForLanes (GetParam());
        if (! ZRTVectorDispatch::machineOffers (arch))
            GTEST_SKIP() << pellix::test::lacksMessage (arch);

        std::cout << "[ widths   ] frame by frame against " << GetParam() << " frames a group ("
                  << ZRTVectorDispatch::nameOf (arch) << "); this machine runs " << pellix::test::vectorArchitecturesOfMachine() << "\n";
    }
};

INSTANTIATE_TEST_SUITE_P (Widths, ChorusGroupWidths, ::testing::Values (4, 8, 16),
                          [] (const auto& info) { return "Frames" + std::to_string (info.param); });

TEST_P (ChorusGroupWidths, GiveTheSamplesOfFrameByFrame)
{
    struct Case { float rate; int option; bool smooth; int block; float depth; float lfoHz; };
    const Case cases[] = {
        { 44100.0f, 5, true, 333, 1.0f, 20.0f }, { 48000.0f, 3, true, 512, 0.7f, 2.0f },
        { 96000.0f, 5, false, 257, 1.0f, 12.0f }, { 22050.0f, 1, true, 61, 1.0f, 40.0f },
    };

    for (const auto& c : cases)
    {
        std::vector<std::vector<float>> outputs;

        for (int width : { 1, GetParam() })
        {
            auto engine = makeEngine (c.rate, c.block);
            engine->limitGroupWidth (width);
            ZRTChorusLawInputs in;
            in.voiceCountOption = c.option;
            in.smoothModeActive = c.smooth;
            in.timeNorm = 0.3f;
            in.modDepth = c.depth;
            in.modRandomize = 0.5f;
            in.width = 0.8f;
            in.feedback = 0.7f;
            in.lfoRateHz = c.lfoHz;
            ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

            // Past one wrap of the lines.
            const auto blocks = engine->getDelayLength() / c.block + 40;
            auto signal = pellix::test::makeNoise (2, c.block * blocks, 99, 0.5f);
            std::vector<float> out;

            for (int b = 0; b < blocks; ++b)
            {
                // Every 50 blocks the time jumps, and the delays ramp fast to the new place.
                in.timeNorm = (b / 50) % 2 == 0 ? 0.3f : 0.9f;
                ZRTChorusVoiceLaw::apply (*engine, in, false, c.block);
                auto* l = signal.getWritePointer (0, b * c.block);
                auto* r = signal.getWritePointer (1, b * c.block);
                engine->processBlock (l, r, c.block);
                out.insert (out.end(), l, l + c.block);
                out.insert (out.end(), r, r + c.block);
            }

            outputs.push_back (std::move (out));
        }

        for (std::size_t w = 1; w < outputs.size(); ++w)
        {
            ASSERT_EQ (outputs[w].size(), outputs[0].size());
            std::size_t firstDifference = outputs[0].size();
            for (std::size_t i = 0; i < outputs[0].size() && firstDifference == outputs[0].size(); ++i)
                if (std::memcmp (&outputs[w][i], &outputs[0][i], sizeof (float)) != 0)
                    firstDifference = i;
            EXPECT_EQ (firstDifference, outputs[0].size()) << "rate " << c.rate << ", width index " << w;
        }
    }
}

/** Delays set straight on the engine, so that ramps end inside chunks, carry over several of
    them, sit below a group's length or beyond the longest delay, and some lines rest while
    others ramp: every width (width 1 plans and runs each line on its own) gives the same
    samples and the same ramp state. */
TEST_P (ChorusGroupWidths, GiveTheSamplesOfFrameByFrameWithDelaysSetDirectly)
{
    struct Case { int option; bool smooth; };
    const Case cases[] = { { 5, true }, { 3, true }, { 0, true }, { 1, false } };
    const int chunkSizes[] = { 32, 7, 64, 200, 16, 512, 45, 33, 480 };

    for (const auto& c : cases)
    {
        std::vector<std::vector<std::uint32_t>> results;

        for (int width : { 1, GetParam() })
        {
            auto engine = makeEngine (48000.0f, 512);
            engine->limitGroupWidth (width);
            auto in = staticInputs (c.option, c.smooth, 0.6f);
            ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

            const auto voices = engine->mNumVoices;
            const auto longest = (float) (engine->getDelayLength() - 2) / 48000.0f;
            const float delays[] = { 0.0f, 3.0f / 48000.0f, 17.5f / 48000.0f, 0.004f, 0.0123f, 0.031f, longest - 1.5f / 48000.0f, longest,
                                     longest + 0.01f, 0.02f };
            auto signal = pellix::test::makeNoise (2, 40000, 5, 0.5f);
            std::vector<std::uint32_t> bits;
            int at = 0;

            for (int chunk = 0; at + 512 <= signal.getNumSamples(); ++chunk)
            {
                const auto frames = chunkSizes[chunk % std::size (chunkSizes)];

                for (std::size_t v = 0; v < voices; ++v)
                {
                    if ((chunk + (int) v) % ((int) v % 5 + 1) != 0)
                        continue;

                    for (int side = 0; side < 2; ++side)
                    {
                        const auto delay = delays[(std::size_t) (chunk * 3 + (int) v * 7 + side) % std::size (delays)];
                        if ((chunk + (int) v) % 11 == 0)
                            engine->setVoiceDelayNow (v, side, delay);
                        else
                            engine->setVoiceDelayTarget (v, side, delay);
                    }
                }

                auto* l = signal.getWritePointer (0, at);
                auto* r = signal.getWritePointer (1, at);
                engine->processBlock (l, r, frames);

                for (int i = 0; i < frames; ++i)
                {
                    bits.push_back (pellix::test::bitsOf (l[i]));
                    bits.push_back (pellix::test::bitsOf (r[i]));
                }

                for (std::size_t v = 0; v < voices; ++v)
                {
                    for (int side = 0; side < 2; ++side)
                    {
                        bits.push_back (pellix::test::bitsOf (engine->getVoiceDelayValue (v, side)));
                        bits.push_back (engine->isVoiceDelayRamping (v, side) ? 1u : 0u);
                    }
                    bits.push_back (pellix::test::bitsOf (engine->getDisplayState().voiceDelayLeft[v].load()));
                    bits.push_back (pellix::test::bitsOf (engine->getDisplayState().voiceDelayRight[v].load()));
                }

                at += frames;
            }

            results.push_back (std::move (bits));
        }

        for (std::size_t w = 1; w < results.size(); ++w)
        {
            ASSERT_EQ (results[w].size(), results[0].size());
            const auto mismatch = std::mismatch (results[w].begin(), results[w].end(), results[0].begin());
            EXPECT_EQ (mismatch.first, results[w].end()) << "option " << c.option << ", width index " << w << ", at "
                                                         << (mismatch.first - results[w].begin());
        }
    }
}

/** The main line: the voices' sum S runs through the main line with feedback:
    line = S + m, m = -fb tap, out = S - 0.70710677 (tap + fb/1.4142135 m). */
TEST (ChorusEngine, MainLineFollowsItsFormula)
{
    const float fs = 44100.0f;
    const int length = 20000;

    for (float feedback : { 0.0f, 0.6f })
    {
        auto engine = makeEngine (fs);
        const auto in = staticInputs (1, false, feedback, 1.0f, 0.4f);
        const auto out = runImpulse (*engine, in, length, 512);
        const auto law = closedFormDelays (4, false, 0.4, 1.0);
        const auto h = highpassImpulse (std::sqrt (2.0) / law.D, fs, length);
        const double dm = (0.25 * law.D + 0.002) * fs;
        const double gain = 1.0 / std::sqrt ((4.0 / 0.70710677 + 1.0) * 0.5);

        std::vector<double> S ((size_t) length), line ((size_t) length);
        for (int n = 0; n < length; ++n)
            for (std::size_t v = 0; v < 4; ++v)
                S[(size_t) n] += tapOf (h, n, law.left[v] * fs);

        double worst = 0.0;
        for (int n = 0; n < length; ++n)
        {
            line[(size_t) n] = S[(size_t) n];
            const double tap = tapOf (line, n, dm);
            const double m = -feedback * tap;
            line[(size_t) n] = S[(size_t) n] + m;
            const double expected = S[(size_t) n] - 0.70710677 * (tap + feedback / 1.4142135 * m);
            worst = std::max (worst, std::abs (out.getSample (0, n) - gain * expected));
        }
        EXPECT_LT (worst, impulseTolerance) << feedback;
        EXPECT_NEAR (engine->mMainDelaySeconds, 0.25 * law.D + 0.002, 1.0e-7);
    }
}

TEST (ChorusEngine, ResetClearsAudioButNotRampsOrPhases)
{
    auto engine = makeEngine (48000.0f);
    auto in = staticInputs (2, true, 0.5f);
    in.modDepth = 1.0f;
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    auto noise = pellix::test::makeNoise (2, 512, 4u);
    engine->processBlock (noise.getWritePointer (0), noise.getWritePointer (1), 512);

    in.timeNorm = 0.9f;
    ZRTChorusVoiceLaw::apply (*engine, in, false, 512); // voice ramps start moving
    ASSERT_TRUE (engine->isVoiceDelayRamping (3, 0));
    const auto phase = engine->mVoices[3].mLfoLeft.mPhase;
    const auto rampValue = engine->getVoiceDelayValue (3, 0);

    engine->reset();
    EXPECT_EQ (engine->mVoices[3].mLfoLeft.mPhase, phase);
    EXPECT_EQ (engine->getVoiceDelayValue (3, 0), rampValue);
    EXPECT_TRUE (engine->isVoiceDelayRamping (3, 0));
    EXPECT_EQ (engine->getVoiceLastOutput (3, 0), 0.0f);
    EXPECT_EQ (engine->getWriteIndex(), 0);

    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    engine->processBlock (silence.getWritePointer (0), silence.getWritePointer (1), 512);
    EXPECT_EQ (pellix::test::peakOf (silence), 0.0f);
    EXPECT_NE (engine->getVoiceDelayValue (3, 0), rampValue) << "the ramp keeps moving after a reset";
}

TEST (ChorusEngine, SetTimeInSamplesPlacesPhases)
{
    auto engine = makeEngine (48000.0f);
    auto in = staticInputs (0, true, 0.0f);
    in.lfoRateHz = 3.0f; // voices: 2 x 3 / 2 = 3 Hz, period 16000 samples
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

    struct Case { double time; double phase; };
    const Case cases[] = { { 0.0, 0.0 }, { 16000.0, 0.0 }, { 48000.0, 0.0 }, { 4000.0, 0.25 }, { 20000.0, 0.25 } };
    for (const auto& c : cases)
    {
        engine->setTimeInSamples (c.time);
        for (const auto& voice : engine->mVoices)
        {
            EXPECT_NEAR (voice.mLfoLeft.mPhase, c.phase, 1.0e-12) << c.time;
            EXPECT_NEAR (voice.mLfoRight.mPhase, c.phase, 1.0e-12) << c.time;
        }
        // The display LFOs take the phase of x1 although their rate is the node's (3 Hz here too).
        EXPECT_NEAR (engine->mDisplayLfoA.mPhase, c.phase, 1.0e-12);
    }

    // One-shot LFOs at a whole number of periods other than 0 sit at their end.
    for (auto& voice : engine->mVoices)
        voice.mLfoLeft.mPhaseMode = ZRTMorphingLFO::oneShot;
    engine->setTimeInSamples (16000.0);
    EXPECT_EQ (engine->mVoices[0].mLfoLeft.mPhase, 0.0) << "fmod gives 0 before the mode is applied";
}

TEST (ChorusEngine, ResyncBeforeRatesAreSetWaitsForTheLaw)
{
    // After a fresh prepare the LFOs still have their default 1 Hz: phases computed from them
    // would be wrong. The time is kept and applied once the law has set the rates.
    auto engine = makeEngine (48000.0f);
    engine->setTimeInSamples (6000.0);
    EXPECT_EQ (engine->mVoices[0].mLfoLeft.mPhase, 0.0);

    auto in = staticInputs (0, true, 0.0f);
    in.lfoRateHz = 2.0f; // voice rate 2 Hz, period 24000: 6000 samples is a quarter
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    EXPECT_NEAR (engine->mVoices[5].mLfoRight.mPhase, 0.25, 1.0e-12);
}

TEST (ChorusEngine, SteadyProcessingAllocatesNothing)
{
#if defined(PELLIX_SANITIZED_BUILD)
    GTEST_SKIP() << "allocation counting is off under sanitizers";
#endif
    for (bool smooth : { true, false })
    {
        auto engine = makeEngine (48000.0f);
        auto in = staticInputs (5, smooth, 0.7f);
        in.modDepth = 0.8f;
        in.modRandomize = 0.5f;
        auto buffer = pellix::test::makeNoise (2, 512, 5u);
        ZRTChorusVoiceLaw::apply (*engine, in, true, 0);

        pellix::test::AllocationCounter counter;
        for (int block = 0; block < 200; ++block)
        {
            in.voiceCountOption = (block / 50) % 6; // rebuilds too
            in.timeNorm = 0.3f + 0.001f * (float) block;
            ZRTChorusVoiceLaw::apply (*engine, in, false, 512);
            engine->processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), 512);
            engine->setTimeInSamples (512.0 * block);
            engine->reset();
        }
        EXPECT_EQ (counter.count(), 0u) << "smooth " << smooth;
    }
}

/** The lines span most of a second: memory handed out untouched would fault its pages in on
    the audio thread during the first pass through them. Preparing touches it all. */
TEST (ChorusEngine, FirstPassThroughTheLinesFaultsInNoPages)
{
#if defined(PELLIX_SANITIZED_BUILD)
    GTEST_SKIP() << "the sanitizers' shadow memory faults in pages of its own";
#endif
    constexpr float rate = 192000.0f;
    constexpr int block = 512;
    auto engine = makeEngine (rate, block);
    auto in = staticInputs (5, true, 0.7f);
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    auto buffer = pellix::test::makeNoise (2, block, 8u);
    const auto blocks = engine->getDelayLength() / block + 2;

    rusage before {}, after {};
    getrusage (RUSAGE_THREAD, &before);
    for (int b = 0; b < blocks; ++b)
    {
        ZRTChorusVoiceLaw::apply (*engine, in, false, block);
        engine->processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), block);
    }
    getrusage (RUSAGE_THREAD, &after);

    // A fault or two may come from the stack; an untouched arena costs thousands.
    EXPECT_LE (after.ru_minflt - before.ru_minflt, 4) << "over " << blocks << " blocks";
}

TEST (ChorusEngine, DisplayValuesArePublished)
{
    auto engine = makeEngine (44100.0f);
    auto in = staticInputs (4, true, 0.5f);
    ZRTChorusVoiceLaw::apply (*engine, in, true, 0);
    auto noise = pellix::test::makeNoise (2, 300, 2u);
    engine->processBlock (noise.getWritePointer (0), noise.getWritePointer (1), 300);
    const auto& display = engine->getDisplayState();
    EXPECT_EQ (display.numVoices.load(), 16u);
    EXPECT_EQ (display.smoothMode.load(), 1);
    EXPECT_FLOAT_EQ (display.feedbackAmount.load(), 0.475f);
    EXPECT_FLOAT_EQ (display.voiceDelayLeft[3].load(), engine->getVoiceDelayValue (3, 0));
    EXPECT_FLOAT_EQ (display.maxDelay.load(), std::sqrt (8.0f) * 0.073f + 0.002f);
}
} // namespace

TEST (ChorusEngine, VoiceDelayTargetsSetTogetherAsOneByOne)
{
    // Targets that move, stay, move by less than the comparison's tolerance, or are not
    // finite, for every voice count, with and without a ramp length (a rate of 0 has none).
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const auto sameBits = [] (float a, float b) { return pellix::test::bitsOf (a) == pellix::test::bitsOf (b); };

    for (const auto rate : { 48000.0f, 0.0f })
    {
        for (std::size_t count = 1; count <= ZRTPellix::maxVoices; ++count)
        {
            auto together = makeEngine (rate), apart = makeEngine (rate);

            const auto expectSameRamps = [&] (const char* when)
            {
                for (std::size_t v = 0; v < ZRTPellix::maxVoices; ++v)
                    for (int side = 0; side < 2; ++side)
                    {
                        SCOPED_TRACE (testing::Message() << when << ": rate " << rate << " count " << count << " voice " << v << " side " << side);
                        ASSERT_TRUE (sameBits (together->getVoiceDelayTarget (v, side), apart->getVoiceDelayTarget (v, side)));
                        ASSERT_TRUE (sameBits (together->getVoiceDelayValue (v, side), apart->getVoiceDelayValue (v, side)));
                        ASSERT_EQ (together->isVoiceDelayRamping (v, side), apart->isVoiceDelayRamping (v, side));
                    }
            };

            for (int round = 0; round < 6; ++round)
            {
                const auto side = round % 2;
                float seconds[ZRTPellix::maxVoices];

                for (std::size_t v = 0; v < count; ++v)
                {
                    const auto previous = apart->getVoiceDelayTarget (v, side);
                    switch ((v + (std::size_t) round) % 6)
                    {
                        case 0:  seconds[v] = 0.002f + 0.001f * (float) (v + 1) * (float) (round + 1); break;
                        case 1:  seconds[v] = previous; break;
                        case 2:  seconds[v] = previous * (1.0f + 0.5f * std::numeric_limits<float>::epsilon()); break;
                        case 3:  seconds[v] = round == 3 ? nan : inf; break;
                        case 4:  seconds[v] = -0.0f; break;
                        default: seconds[v] = 0.03f; break;
                    }
                }

                together->setVoiceDelayTargets (side, seconds, count);
                for (std::size_t v = 0; v < count; ++v)
                    apart->setVoiceDelayTarget (v, side, seconds[v]);
                expectSameRamps ("set");

                // The ramps' steps show in the values after a chunk.
                float left[64] {}, right[64] {};
                together->processBlock (left, right, 64);
                apart->processBlock (left, right, 64);
                expectSameRamps ("processed");
            }
        }
    }
}

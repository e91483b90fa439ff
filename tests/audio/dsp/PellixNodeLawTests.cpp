// The voice law as it sounds through the node: with two voices in smooth mode the output is voice
// 0's taps alone, so impulses show each tap's delay, which the law gives in closed form. Every
// parameter and property of the chorus is checked against what it must do to those delays.
#include "PellixNodeTestsSupport.h"

#include "parameters/ZRTMappingHelpers.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <numbers>

using namespace pellix::test;
namespace Ids = ZRTPellixNodeInfo;

namespace
{
constexpr double rate = 44100.0;
const double twoVoiceGain = 1.0 / std::sqrt (1.5); // 1 / sqrt((N + 1) / 2), N = 2

double positionCurve (double p)
{
    const auto e = 2.0 * std::clamp (p, 0.0, 1.0) - 1.0;
    return 0.5 * (1.0 + e * std::abs (e));
}

/** D for two voices (delay scale 1), seconds. */
double delayRange (double timeNorm)
{
    return timeNorm * 0.071 + 0.002;
}

/** Voice 0's static positions for two voices: phase offsets 1/16 and 3/16. */
double staticLeft() { return (std::sin (std::numbers::pi * 0.0625) * 0.5 + 0.5) * 0.5; }
double staticRight() { return (std::cos (std::numbers::pi * 0.1875) * 0.5 + 0.5) * 0.5; }

/** b0 of the engine's input highpass, a one-pole at 1 / D Hz for two voices. */
double inputHighpassB0 (double timeNorm)
{
    const auto k = std::tan (std::numbers::pi * (1.0 / delayRange (timeNorm)) / rate);
    return 1.0 / (k + 1.0);
}

/** A two-voice, fully wet node with the given chorus settings. */
std::unique_ptr<PellixNodeRig> makeTwoVoiceRig (float timeNorm, float depth, float width)
{
    auto rig = std::make_unique<PellixNodeRig> (rate, 512);
    rig->setProperty (Ids::VoiceCountOptionPropertyIdentifier, 0);
    rig->setMapped (ZRTParameters::DryWet, 1.0f);
    rig->setMapped (ZRTParameters::TimeNorm, timeNorm);
    rig->setMapped (ZRTParameters::ModDepth, depth);
    rig->setMapped (ZRTParameters::Width, width);
    return rig;
}

/** The delay in samples of the first tap of an impulse at `position`, when nothing reached the
    output before it: the tap's first sample is (1 - f) g b0 for a delay of whole + f. */
double firstTapDelay (const juce::AudioBuffer<float>& output, int channel, int position, double b0)
{
    for (int n = position; n < output.getNumSamples(); ++n)
    {
        const auto y = (double) output.getSample (channel, n);

        if (std::abs (y) > 1.0e-7)
            return (n - position) + 1.0 - y / (twoVoiceGain * b0);
    }

    return -1.0;
}

/** The delay of the tap of an impulse that arrives within [from, to): the largest sample and its
    larger neighbour form the interpolated pair. */
double tapDelayWithin (const juce::AudioBuffer<float>& output, int channel, int position, int from, int to)
{
    const auto* y = output.getReadPointer (channel);
    int peak = from;

    for (int n = from; n < to; ++n)
        if (std::abs (y[n]) > std::abs (y[peak]))
            peak = n;

    const auto first = std::abs (y[peak - 1]) > std::abs (y[peak + 1]) ? peak - 1 : peak;
    const auto a = (double) y[first], b = (double) y[first + 1];
    return (first - position) + b / (a + b);
}

juce::AudioBuffer<float> impulseTrain (int length, int first, int spacing)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();

    for (int n = first; n < length; n += spacing)
    {
        buffer.setSample (0, n, 1.0f);
        buffer.setSample (1, n, 1.0f);
    }

    return buffer;
}
} // namespace

//==============================================================================
// Without modulation (depth 0, or any depth with ModBypass) each tap sits at its static position:
// d = curve(p) D + 0.002 s with p spread by the width, for left and right.
struct StaticCase
{
    const char* name;
    float timeNorm, depth, width;
    bool modBypass;
};

class PellixNodeStaticTaps : public ::testing::TestWithParam<StaticCase> {};

TEST_P (PellixNodeStaticTaps, SitAtTheLawsDelays)
{
    const auto& c = GetParam();
    auto rig = makeTwoVoiceRig (c.timeNorm, c.depth, c.width);
    rig->setProperty (Ids::ModBypassPropertyIdentifier, c.modBypass);

    const auto output = rig->render (makeImpulse (2, 8192, 3000));
    const auto& node = rig->node();
    const double timeNorm = node.getParameterValue (ZRTParameters::TimeNorm);
    const double w2 = std::pow ((double) node.getParameterValue (ZRTParameters::Width), 2.0);
    const auto D = delayRange (timeNorm);

    const auto mid = (staticLeft() + staticRight()) * 0.5 * (1.0 - w2);
    const double expected[2] = { (positionCurve (mid + staticLeft() * w2) * D + 0.002) * rate,
                                 (positionCurve (mid + staticRight() * w2) * D + 0.002) * rate };

    for (int ch = 0; ch < 2; ++ch)
        EXPECT_NEAR (firstTapDelay (output, ch, 3000, inputHighpassB0 (timeNorm)), expected[ch], 0.01) << "channel " << ch;

    EXPECT_EQ (rig->node().getEngine().mNumVoices, 2u);
    EXPECT_FLOAT_EQ (rig->node().getEngine().mModDepth, c.modBypass ? 0.0f : node.getParameterValue (ZRTParameters::ModDepth));
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PellixNodeStaticTaps,
    ::testing::Values (StaticCase { "short_time_full_width", 0.2f, 0.0f, 1.0f, false },
                       StaticCase { "long_time_full_width", 1.0f, 0.0f, 1.0f, false },
                       StaticCase { "half_width", 0.6f, 0.0f, 0.5f, false },
                       StaticCase { "mono_width", 0.6f, 0.0f, 0.0f, false },
                       StaticCase { "mod_bypass_ignores_depth", 0.4f, 0.9f, 1.0f, true }),
    [] (const auto& info) { return std::string (info.param.name); });

// Width 0 makes left and right identical for an identical input; full width sets them apart.
TEST (PellixNodeLaw, WidthZeroIsMono)
{
    for (const auto width : { 0.0f, 1.0f })
    {
        auto rig = makeTwoVoiceRig (0.5f, 0.7f, width);
        auto input = makeNoise (1, 8192, 17, 0.5f);
        juce::AudioBuffer<float> stereo (2, 8192);
        stereo.copyFrom (0, 0, input, 0, 0, 8192);
        stereo.copyFrom (1, 0, input, 0, 0, 8192);
        const auto output = rig->render (stereo);

        float largestDifference = 0.0f;
        for (int i = 0; i < 8192; ++i)
            largestDifference = std::max (largestDifference, std::abs (output.getSample (0, i) - output.getSample (1, i)));

        if (width == 0.0f)
            EXPECT_EQ (largestDifference, 0.0f);
        else
            EXPECT_GT (largestDifference, 0.05f);
    }
}

//==============================================================================
// Feedback: each voice feeds back its own previous tap with -0.95 x Feedback in smooth mode, so
// each echo (one delay plus one sample later) is the previous one times -0.95 Feedback.
TEST (PellixNodeLaw, FeedbackEchoesDecayByTheSmoothModeFactor)
{
    for (const auto feedback : { 0.5f, 0.9f })
    {
        auto rig = makeTwoVoiceRig (0.5f, 0.0f, 1.0f);
        rig->setMapped (ZRTParameters::Feedback, feedback);
        const auto output = rig->render (makeImpulse (2, 44100, 1000));
        const double fb = rig->node().getParameterValue (ZRTParameters::Feedback) * 0.95f;

        const auto delay = firstTapDelay (output, 0, 1000, inputHighpassB0 (0.5));
        ASSERT_GT (delay, 0.0);
        const auto whole = (int) delay;

        auto echoSum = [&] (int echo)
        {
            const auto start = 1000 + whole + echo * (whole + 1);
            double sum = 0.0;
            for (int n = start - 2; n < start + 3 + 2 * echo; ++n)
                sum += output.getSample (0, n);
            return sum;
        };

        for (int echo = 1; echo < 4; ++echo)
            EXPECT_NEAR (echoSum (echo) / echoSum (echo - 1), -fb, 0.01 * fb) << "feedback " << feedback << ", echo " << echo;
    }

    // Without feedback there is a single tap.
    auto rig = makeTwoVoiceRig (0.5f, 0.0f, 1.0f);
    auto output = rig->render (makeImpulse (2, 8192, 1000));
    const auto whole = (int) firstTapDelay (output, 0, 1000, inputHighpassB0 (0.5));
    EXPECT_LT (peakOf (juce::AudioBuffer<float> (output.getArrayOfWritePointers(), 1, 1000 + 2 * whole, 1000)), 1.0e-3f);
}

//==============================================================================
// Modulated, the taps follow the voice LFO: a sine between 0 and 1 through the position curve, so
// the delay swings over depth x D (full depth: from 2 ms to D + 2 ms; half depth: half of it),
// with the voice LFO's period N / (2 ModRate), here 1 / ModRate. With ModRandomize every cycle
// takes another random shape within the same bounds, so the taps no longer repeat.
struct SwingCase
{
    const char* name;
    float depth, randomize;
    double expectedSwing; // in units of D (not checked for random shapes)
};

class PellixNodeModulation : public ::testing::TestWithParam<SwingCase> {};

TEST_P (PellixNodeModulation, TapsSwingWithDepthAndRepeatWithTheRate)
{
    const auto& c = GetParam();
    constexpr float timeNorm = 0.2f;
    constexpr int spacing = 1024;       // longer than the longest delay (18 ms)
    constexpr int impulsesPerCycle = 43; // the LFO period: 43 x 1024 = 44032 samples
    auto rig = makeTwoVoiceRig (timeNorm, c.depth, 1.0f);
    rig->setMapped (ZRTParameters::ModRate, (float) (rate / (impulsesPerCycle * spacing)));
    rig->setMapped (ZRTParameters::ModRandomize, c.randomize);

    const auto length = spacing * impulsesPerCycle * 4;
    const auto output = rig->render (impulseTrain (length, 0, spacing));
    const auto D = delayRange (rig->node().getParameterValue (ZRTParameters::TimeNorm)) * rate;

    std::vector<double> delays;
    for (int m = spacing * impulsesPerCycle; m + spacing < length; m += spacing)
        delays.push_back (tapDelayWithin (output, 0, m, m + 60, m + (int) D + 140));

    ASSERT_GE (delays.size(), (size_t) (2 * impulsesPerCycle + 1));

    const auto [low, high] = std::minmax_element (delays.begin(), delays.end());
    EXPECT_GE (*low, 0.002 * rate - 0.1);
    EXPECT_LE (*high, D + 0.002 * rate + 0.1);

    if (c.randomize == 0.0f)
    {
        const auto [cycleLow, cycleHigh] = std::minmax_element (delays.begin(), delays.begin() + impulsesPerCycle);
        EXPECT_NEAR (*cycleHigh - *cycleLow, c.expectedSwing * D, 0.015 * D + 0.05) << "swing in samples";
    }

    double cycleDifference = 0.0, halfCycleDifference = 0.0;
    for (size_t k = 0; k + impulsesPerCycle < delays.size(); ++k)
    {
        cycleDifference = std::max (cycleDifference, std::abs (delays[k] - delays[k + impulsesPerCycle]));
        halfCycleDifference = std::max (halfCycleDifference, std::abs (delays[k] - delays[k + impulsesPerCycle / 2]));
    }

    if (c.randomize == 0.0f)
    {
        EXPECT_LT (cycleDifference, 0.05) << "one LFO period later the taps are where they were";
        EXPECT_GT (halfCycleDifference, 0.3 * c.expectedSwing * D);
    }
    else
    {
        EXPECT_GT (cycleDifference, 1.0) << "random shapes do not repeat";
    }
}

INSTANTIATE_TEST_SUITE_P (Cases, PellixNodeModulation,
                          ::testing::Values (SwingCase { "full_depth", 1.0f, 0.0f, 1.0 },
                                             SwingCase { "half_depth", 0.5f, 0.0f, 0.5 },
                                             SwingCase { "randomized", 1.0f, 0.8f, 1.0 }),
                          [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Tempo sync: under the division mapping the rate is one cycle per division at the block's tempo
// (the host's, else 120 BPM) times the session's tempo scalar; each voice LFO runs at 2 R / N.
struct SyncCase
{
    const char* name;
    bool hasPosition, hasBpm;
    double bpm, scalar;
};

class PellixNodeTempoSync : public ::testing::TestWithParam<SyncCase> {};

TEST_P (PellixNodeTempoSync, RateFollowsTempoAndScalar)
{
    const auto& c = GetParam();
    PellixNodeRig rig (rate, 512);
    rig.setProperty (Ids::ModRateCurrentMappingPropertyIdentifier, 1);
    ASSERT_EQ (rig.parameter (ZRTParameters::ModRate).getActiveMappingIndex(), 1);
    rig.setMapped (ZRTParameters::ModRate, 7.0f); // inverted index 7: two bars
    rig.processor().getSessionInfo()->getTree().setProperty (ZRTSessionInfoDefines::GlobalBPMScalar, c.scalar, nullptr);

    ScriptedPlayHead head;
    head.mHasPosition = c.hasPosition;
    if (c.hasBpm)
        head.mInfo.setBpm (c.bpm);
    rig.processor().setPlayHead (&head);
    rig.render (makeNoise (2, 2048, 1, 0.5f));
    rig.processor().setPlayHead (nullptr);

    ASSERT_EQ (rig.node().getParameterValue (ZRTParameters::ModRate), 7.0f);
    const auto tempo = (float) ((c.hasPosition && c.hasBpm ? c.bpm : 120.0) * c.scalar);
    const auto samples = ZRTMappingHelpers::samples_per_time_division_inverted (rate, (ZRTTimeDivisionInverted) 7, (double) tempo);
    ASSERT_NEAR (samples, rate * 60.0 / tempo * 8.0, 1.0e-6) << "two bars";
    const auto lfoRate = (float) (1.0 / (samples / rate));

    const auto& engine = rig.node().getEngine();
    EXPECT_NEAR (engine.mDisplayLfoA.mRate, lfoRate, 1.0e-6);
    EXPECT_NEAR (engine.mVoices[3].mLfoLeft.mRate, (double) (2.0f * lfoRate / (float) engine.mNumVoices), 1.0e-7);
}

INSTANTIATE_TEST_SUITE_P (
    Cases, PellixNodeTempoSync,
    ::testing::Values (SyncCase { "no_play_head_120", false, false, 0.0, 1.0 },
                       SyncCase { "no_play_head_scaled", false, false, 0.0, 2.0 },
                       SyncCase { "host_tempo", true, true, 90.0, 1.0 },
                       SyncCase { "host_tempo_scaled", true, true, 90.0, 1.5 },
                       SyncCase { "position_without_tempo", true, false, 0.0, 1.0 }),
    [] (const auto& info) { return std::string (info.param.name); });

//==============================================================================
// Voice count and mode reach the engine: the count table (out-of-range options limited), smooth
// or main-line mode and the output compensation 1 / sqrt((n' + 1) / 2), n' = N or N / 0.70710677.
struct VoiceCase
{
    int option;
    bool smooth;
    size_t voices;
};

class PellixNodeVoices : public ::testing::TestWithParam<VoiceCase> {};

TEST_P (PellixNodeVoices, CountAndModeReachTheEngine)
{
    const auto& c = GetParam();
    PellixNodeRig rig;
    rig.setProperty (Ids::VoiceCountOptionPropertyIdentifier, c.option);
    rig.setProperty (Ids::SmoothModeActivePropertyIdentifier, c.smooth);
    const auto output = rig.render (makeNoise (2, 4096, 5, 0.5f));
    ASSERT_TRUE (allFinite (output));

    const auto& engine = rig.node().getEngine();
    EXPECT_EQ (engine.mNumVoices, c.voices);
    EXPECT_EQ (engine.mSmoothMode, c.smooth ? 1 : 0);
    const auto effective = c.smooth ? (double) c.voices : (double) c.voices / 0.70710677;
    EXPECT_NEAR (engine.mOutputGain, 1.0 / std::sqrt ((effective + 1.0) * 0.5), 1.0e-6);
    EXPECT_EQ (engine.getDisplayState().numVoices.load(), c.voices) << "what the editor sees";
}

INSTANTIATE_TEST_SUITE_P (Cases, PellixNodeVoices,
                          ::testing::Values (VoiceCase { 0, true, 2 }, VoiceCase { 1, true, 4 }, VoiceCase { 2, false, 8 },
                                             VoiceCase { 3, true, 12 }, VoiceCase { 4, false, 16 }, VoiceCase { 5, true, 24 },
                                             VoiceCase { -3, true, 2 }, VoiceCase { 9, false, 24 }));

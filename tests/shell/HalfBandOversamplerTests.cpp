// The fast half-band oversampler against the framework's: the same samples bit for bit, the same
// latency, and no allocation while processing.
#include "shell/ZRTHalfBandOversampler.h"
#include "support/AllocationCounter.h"
#include "support/SignalHelpers.h"
#include "support/VectorArchitectures.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace pellix::test;

namespace
{
// Both oversamplers are always built for two channels; the mono cases narrow only the output block
// handed to processSamplesDown.
constexpr int CHANNELS = 2;
// Both oversamplers are prepared for this size, and no block sequence below goes past it ("mixed"
// tops out at 512), so no input block outgrows what initProcessing set up.
constexpr int MAXIMUM_BLOCK = 512;
constexpr double RATE = 96000.0;

using FrameworkOversampler = juce::dsp::Oversampling<float>;

// `stages` is the count of 2x stages, so 0 gives factor 1, 1 gives 2 and 2 gives 4. The JUCE
// oversampler uses the equiripple half-band FIR, with max quality off and the integer-latency mode
// chosen by `integerLatency`.
std::unique_ptr<FrameworkOversampler> makeFramework (int stages, bool integerLatency)
{
    return std::make_unique<FrameworkOversampler> (static_cast<size_t> (CHANNELS), static_cast<size_t> (stages),
                                                   FrameworkOversampler::filterHalfBandFIREquiripple, false,
                                                   integerLatency);
}

/** Index of the first sample whose bits differ, or -1. */
int firstDifference (const float* a, const float* b, int numSamples)
{
    // memcmp compares bits, not values. A NaN then matches a NaN with the same bits, and -0.0f
    // differs from +0.0f; operator== would get both of these wrong for a bit-for-bit check.
    for (int i = 0; i < numSamples; ++i)
        if (std::memcmp (a + i, b + i, sizeof (float)) != 0)
            return i;

    return -1;
}

/** What the graph might do to the oversampled samples, the same for both oversamplers, so that
    down-sampling does not only see what up-sampling made. */
void shapeInPlace (juce::dsp::AudioBlock<float>& block)
{
    for (size_t channel = 0; channel < block.getNumChannels(); ++channel)
    {
        auto* samples = block.getChannelPointer (channel);

        // Example: 0.4 becomes 0.31 and -0.4 becomes -0.32. A NaN fails the `> 0` test and stays
        // NaN through the multiply, so both sides must carry it the same way.
        for (size_t i = 0; i < block.getNumSamples(); ++i)
            samples[i] = samples[i] * 0.75f + (samples[i] > 0.0f ? 0.01f : -0.02f);
    }
}

/** Noise with the values a host may send by mistake: infinities, NaN, denormals, huge values,
    and negative zero. */
juce::AudioBuffer<float> makeHostileSignal (int numSamples)
{
    // A fixed seed makes the noise the same on every run and for both oversamplers.
    auto signal = makeNoise (CHANNELS, numSamples, 99u);
    auto* left = signal.getWritePointer (0);
    auto* right = signal.getWritePointer (1);
    // For the 6000-sample signals these land at 2000 and 2001 on the left and at 1500 and 1505 on
    // the right, all before the reset at the halfway point.
    left[numSamples / 3] = std::numeric_limits<float>::denorm_min();
    left[numSamples / 3 + 1] = -0.0f;
    // Close to the float maximum, so the filter sums can overflow to infinity; both
    // implementations must overflow identically.
    right[numSamples / 4] = 3.0e38f;
    right[numSamples / 4 + 5] = -3.0e38f;
    // Past the reset in the middle, so that the first half stays finite.
    left[numSamples - 700] = std::numeric_limits<float>::quiet_NaN();
    // At 5400, also past the reset, like the NaN at 5300.
    right[numSamples - 600] = std::numeric_limits<float>::infinity();
    return signal;
}

// One parameter set for the identity suite.
struct IdentityCase
{
    const char* mName;
    int mStages;
    std::vector<int> mBlockSizes; // used in turn until the signal ends
    int mOutputChannels;
    bool mIntegerLatency;
    /** The widest vector code the oversampler may run: the machine's widest by default; the
        narrower ones (and the scalar reference) as the machines that lack the wider run them. */
    ZRTVectorArch mArch = ZRTVectorArch::avx512;
    // When true, the case is skipped on machines without mArch, and its name gets the architecture
    // suffix.
    bool mOnlyThisArch = false;
};

std::string caseName (const IdentityCase& c)
{
    // Indexed by (int) mArch, in the order scalar, SSE2, AVX2, AVX512. Example: { "mixed", 2, ...,
    // 1, true } is named "mixed_stages2_out1".
    static const char* const archNames[] = { "_scalar", "_SSE2", "_AVX2", "_AVX512" };
    return std::string (c.mName) + "_stages" + std::to_string (c.mStages) + "_out" + std::to_string (c.mOutputChannels)
         + (c.mIntegerLatency ? "" : "_fractional") + (c.mOnlyThisArch ? archNames[(int) c.mArch] : "");
}

std::vector<IdentityCase> identityCases()
{
    const std::vector<std::pair<const char*, std::vector<int>>> sequences {
        { "ones", { 1 } },
        { "sevens", { 7 } },
        { "blocks64", { 64 } },
        { "blocks512", { 512 } },
        { "mixed", { 1, 7, 64, 512, 3, 511, 2, 100 } },
        { "maximum", { MAXIMUM_BLOCK } },
    };

    std::vector<IdentityCase> cases;

    // 3 stage counts times 6 sequences gives 18 cases. The 0-stage cases check the factor-1
    // pass-through.
    for (int stages = 0; stages <= 2; ++stages)
        for (const auto& [name, sizes] : sequences)
            cases.push_back ({ name, stages, sizes, CHANNELS, true });

    // A mono output (the first stage then runs on one channel only) and the framework's
    // fractional-latency mode.
    for (int stages = 1; stages <= 2; ++stages)
    {
        // The mono and fractional cases use "mixed" without its last two sizes. Their "_out1" and
        // "_fractional" suffixes keep the names apart from the first loop's.
        cases.push_back ({ "mixed", stages, { 1, 7, 64, 512, 3, 511 }, 1, true });
        cases.push_back ({ "mixed", stages, { 1, 7, 64, 512, 3, 511 }, CHANNELS, false });
    }

    // Each architecture's sums on their own, as machines without the wider ones run them.
    for (const auto arch : { ZRTVectorArch::scalar, ZRTVectorArch::sse2, ZRTVectorArch::avx2, ZRTVectorArch::avx512 })
        for (int stages = 1; stages <= 2; ++stages)
            for (const auto& [name, sizes] : sequences)
                cases.push_back ({ name, stages, sizes, CHANNELS, true, arch, true });

    return cases;
}

class HalfBandOversamplerIdentity : public ::testing::TestWithParam<IdentityCase>
{
protected:
    // GTEST_SKIP in SetUp keeps every test body from running on a machine that lacks the
    // architecture the case pins.
    void SetUp() override
    {
        const auto arch = GetParam().mArch;
        if (GetParam().mOnlyThisArch && ! ZRTVectorDispatch::machineOffers (arch))
            GTEST_SKIP() << lacksMessage (arch);
    }

    /** Runs both oversamplers over `signal` block by block (reset in the middle) and expects
        the same bits in every oversampled and every output sample. */
    void expectIdentical (const juce::AudioBuffer<float>& signal)
    {
        const auto& param = GetParam();
        auto framework = makeFramework (param.mStages, param.mIntegerLatency);
        ZRTHalfBandOversampler ours (CHANNELS, param.mStages, param.mIntegerLatency);
        // Caps the dispatch at the case's architecture, so narrower code runs even on a machine
        // that offers the wider code.
        ours.limitVectorArchitecture (param.mArch);
        framework->initProcessing (MAXIMUM_BLOCK);
        ours.initProcessing (MAXIMUM_BLOCK);

        const int total = signal.getNumSamples();
        juce::AudioBuffer<float> frameworkOut (CHANNELS, MAXIMUM_BLOCK), oursOut (CHANNELS, MAXIMUM_BLOCK);
        bool resetDone = false;
        int blockIndex = 0;

        // Sizes repeat cyclically via blockIndex modulo the sequence length. The last block is cut
        // to what remains: with "sevens", 6000 samples end in a block of 1.
        for (int start = 0; start < total; ++blockIndex)
        {
            const int length = juce::jmin (param.mBlockSizes[static_cast<size_t> (blockIndex) % param.mBlockSizes.size()],
                                           total - start);

            // The reset falls before the first block that starts at or past sample 3000. With
            // blocks of 512 that is the block at 3072; with "ones" it is exactly 3000.
            if (! resetDone && start >= total / 2)
            {
                framework->reset();
                ours.reset();
                resetDone = true;
            }

            const juce::dsp::AudioBlock<const float> input (signal.getArrayOfReadPointers(), CHANNELS,
                                                            static_cast<size_t> (start), static_cast<size_t> (length));
            auto frameworkUp = framework->processSamplesUp (input);
            auto oursUp = ours.processSamplesUp (input);

            // ASSERT_ returns from expectIdentical on the first mismatch, so the sample loops
            // never read past a shorter block.
            ASSERT_EQ (frameworkUp.getNumChannels(), oursUp.getNumChannels());
            ASSERT_EQ (frameworkUp.getNumSamples(), oursUp.getNumSamples());

            for (size_t channel = 0; channel < oursUp.getNumChannels(); ++channel)
                ASSERT_EQ (firstDifference (frameworkUp.getChannelPointer (channel), oursUp.getChannelPointer (channel),
                                            static_cast<int> (oursUp.getNumSamples())),
                           -1)
                    << "up, channel " << channel << ", block at " << start;

            // Both oversampled blocks get the same change, so down-sampling is tested on data that
            // up-sampling did not produce.
            shapeInPlace (frameworkUp);
            shapeInPlace (oursUp);

            // Only mOutputChannels channels are handed down. For the mono cases channel 1 of the
            // output buffers is neither written nor compared.
            juce::dsp::AudioBlock<float> frameworkBlock (frameworkOut.getArrayOfWritePointers(),
                                                         static_cast<size_t> (param.mOutputChannels),
                                                         static_cast<size_t> (length));
            juce::dsp::AudioBlock<float> oursBlock (oursOut.getArrayOfWritePointers(),
                                                    static_cast<size_t> (param.mOutputChannels),
                                                    static_cast<size_t> (length));
            framework->processSamplesDown (frameworkBlock);
            ours.processSamplesDown (oursBlock);

            for (int channel = 0; channel < param.mOutputChannels; ++channel)
                ASSERT_EQ (firstDifference (frameworkOut.getReadPointer (channel), oursOut.getReadPointer (channel), length),
                           -1)
                    << "down, channel " << channel << ", block at " << start;

            start += length;
        }

        // Each signal is 6000 samples long, so the reset branch must have run.
        EXPECT_TRUE (resetDone);
    }
};

TEST_P (HalfBandOversamplerIdentity, NoiseGivesTheFrameworksSamples)
{
    expectIdentical (makeNoise (CHANNELS, 6000, 17u));
}

TEST_P (HalfBandOversamplerIdentity, SineGivesTheFrameworksSamples)
{
    expectIdentical (makeSine (CHANNELS, 6000, 997.0, RATE, 0.8f));
}

TEST_P (HalfBandOversamplerIdentity, HostileValuesGiveTheFrameworksSamples)
{
    expectIdentical (makeHostileSignal (6000));
}

// The name generator turns each case into a readable, unique test name through caseName.
INSTANTIATE_TEST_SUITE_P (BlockSequences, HalfBandOversamplerIdentity, ::testing::ValuesIn (identityCases()),
                          [] (const auto& info) { return caseName (info.param); });

// Every stage count in both latency modes, with no audio processed.
TEST (HalfBandOversampler, LatencyAndFactorAreTheFrameworks)
{
    for (int stages = 0; stages <= 2; ++stages)
    {
        for (const bool integerLatency : { true, false })
        {
            auto framework = makeFramework (stages, integerLatency);
            ZRTHalfBandOversampler ours (CHANNELS, stages, integerLatency);
            framework->initProcessing (MAXIMUM_BLOCK);
            ours.initProcessing (MAXIMUM_BLOCK);

            EXPECT_EQ (ours.getLatencyInSamples(), framework->getLatencyInSamples())
                << "stages " << stages << ", integer latency " << integerLatency;
            EXPECT_EQ (static_cast<size_t> (ours.getOversamplingFactor()), framework->getOversamplingFactor());

            if (integerLatency)
            {
                // In integer mode the reported latency must be a whole number of samples.
                EXPECT_EQ (ours.getLatencyInSamples(), std::floor (ours.getLatencyInSamples()));
            }
        }
    }
}

TEST (HalfBandOversampler, ProcessingAndResetNeverAllocate)
{
    for (int stages = 0; stages <= 2; ++stages)
    {
        ZRTHalfBandOversampler ours (CHANNELS, stages);
        ours.initProcessing (MAXIMUM_BLOCK);
        const auto signal = makeNoise (CHANNELS, MAXIMUM_BLOCK, 5u);
        juce::AudioBuffer<float> output (CHANNELS, MAXIMUM_BLOCK);

        // The counter starts only after construction, initProcessing and the buffer setup, so only
        // processing and reset are counted.
        AllocationCounter counter;

        for (const int length : { 1, 7, 64, MAXIMUM_BLOCK, 3 })
        {
            const juce::dsp::AudioBlock<const float> input (signal.getArrayOfReadPointers(), CHANNELS,
                                                            static_cast<size_t> (length));
            auto up = ours.processSamplesUp (input);
            // Example: a 64-sample block at 2 stages gives 64 << 2 = 256 oversampled samples.
            EXPECT_EQ (up.getNumSamples(), static_cast<size_t> (length << stages));
            juce::dsp::AudioBlock<float> block (output.getArrayOfWritePointers(), CHANNELS, static_cast<size_t> (length));
            ours.processSamplesDown (block);
            // Reset runs inside the counted region, so it is held to the same no-allocation rule.
            ours.reset();
        }

        EXPECT_EQ (counter.count(), 0u) << "stages " << stages;
    }
}
} // namespace

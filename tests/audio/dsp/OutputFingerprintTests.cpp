// Bit-exact fingerprints of the per-sample stages (filters, limiter chain, gain, dry/wet) over a
// fixed signal with parameters that change every block. Their arithmetic, its order and precision
// are the sound: any optimisation of these stages must leave every output bit where it was. The
// golden values were taken from the straightforward per-sample implementations, built for the
// x86-64 baseline (SSE2 doubles, no fused multiply-add) with glibc's libm for the test signal.
#include "audio/dsp/ZRTDryWet.h"
#include "audio/dsp/ZRTDynamicsLegacy.h"
#include "audio/dsp/ZRTGain.h"
#include "audio/dsp/ZRTMultiFilter.h"
#include "audio/dsp/ZRTSoftClipLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Every stage runs at each of these block sizes, and each size gets its own golden value because
// the automation is set once per block. 6000 is not a multiple of 7, 32 or 512, so the last block
// is short: 1, 16 and 368 samples.
constexpr int blockSizes[] = { 1, 7, 32, 512 };
constexpr int signalLength = 6000;

/** FNV-1a over the bit patterns of every value fed in. */
class Fingerprint
{
public:
    // The float's four-byte pattern is copied out with memcpy, so values of equal size but
    // different bits, such as 0.0 and -0.0, hash differently.
    void add (float v) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        addBits (bits, 4);
    }

    // A double feeds eight bytes, so the same number added as float or as double gives a different
    // hash. Which overload a call picks is part of the golden value.
    void add (double v) noexcept
    {
        std::uint64_t bits;
        std::memcpy (&bits, &v, sizeof bits);
        addBits (bits, 8);
    }

    // Samples are hashed in order; a count of zero leaves the hash unchanged.
    void add (const float* values, int count) noexcept
    {
        for (int i = 0; i < count; ++i)
            add (values[i]);
    }

    std::uint64_t value() const noexcept { return mHash; }

private:
    // Bytes go in least significant first. Each byte is XORed in and then multiplied by the 64-bit
    // FNV prime, so the order of every add call matters.
    void addBits (std::uint64_t bits, int bytes) noexcept
    {
        for (int b = 0; b < bytes; ++b)
        {
            mHash ^= (bits >> (8 * b)) & 0xffu;
            mHash *= 0x100000001b3ull;
        }
    }

    // This is the 64-bit FNV offset basis, the starting state before any value is added.
    std::uint64_t mHash = 0xcbf29ce484222325ull;
};

// The output matches the golden tables' spelling, for example 0x00000000000000ffull, so a failing
// value can be pasted in as it stands.
std::string hex (std::uint64_t v)
{
    std::ostringstream s;
    s << "0x" << std::hex << std::setw (16) << std::setfill ('0') << v << "ull";
    return s.str();
}

/** A stereo test signal: two detuned sweeps, noise from a fixed generator and a slow swell of the
    level from -40 dB to +16 dB; amplitude scales the whole. */
std::vector<float> makeSignal (int channel, float amplitude)
{
    std::vector<float> out ((size_t) signalLength);
    // The two channels start from different seeds, 12345 and 13122, so their noise differs.
    std::uint32_t seed = 12345u + (std::uint32_t) channel * 777u;
    double phase = 0.0;

    for (int i = 0; i < signalLength; ++i)
    {
        seed = seed * 1664525u + 1013904223u;
        // The top 24 bits of the state, divided by 2^23 and shifted down by 1, give noise in [-1,
        // 1).
        const auto noise = (double) (seed >> 8) / 8388608.0 - 1.0;
        // The phase step grows with i, so the tone sweeps upward. The right channel's extra 0.0003
        // per sample detunes it.
        phase += 0.002 + 0.00004 * i + 0.0003 * channel;
        // The level in dB runs from -40 at i = 0 (cosine 1) to +16 where the cosine is -1, near i
        // = 1496. That is a gain of 0.01 up to about 6.3, with two swells in 6000 samples.
        const auto swell = std::pow (10.0, (-40.0 + 56.0 * (0.5 - 0.5 * std::cos (i * 0.0021))) / 20.0);
        // At the top of a swell the samples exceed full scale, which drives the limiter and the
        // filters hard. The value is rounded to float once, at the end.
        out[(size_t) i] = (float) (amplitude * swell * (0.7 * std::sin (phase) + 0.3 * noise));
    }

    return out;
}

/** Runs one stage over the fixed stereo signal in blocks; the callback gets the position and
    length of each block and the two channel pointers, and feeds the fingerprint. */
template <typename ProcessBlock>
void runInBlocks (int blockSize, float amplitude, ProcessBlock&& process)
{
    // The signal is rebuilt on every run because the stages process in place.
    auto left = makeSignal (0, amplitude);
    auto right = makeSignal (1, amplitude);

    for (int position = 0, block = 0; position < signalLength; position += blockSize, ++block)
    {
        // Only the last block can be shorter than blockSize.
        const auto n = std::min (blockSize, signalLength - position);
        // These pointers point into the vectors, so the callback reads back the processed samples
        // the stage wrote in place.
        process (block, position, n, left.data() + position, right.data() + position);
    }
}

//==============================================================================
struct FilterScenario
{
    float sampleRate;
    ZRTFilterMode first, second;  // the mode switches at sample 1000
    // The spread set each block is this value times a sine, so a spread of 0 keeps it at zero.
    float spread;
    float qLow;                   // the Q target sweeps between qLow and 2
};

// Each scenario pairs a first and second mode with a rate, a spread and a Q floor, and has its own
// row of golden values.
const FilterScenario filterScenarios[] = {
    { 384000.0f, ZRTFilterMode::Lowpass, ZRTFilterMode::Highpass, 0.0f, 0.5f },
    { 384000.0f, ZRTFilterMode::Lowpass, ZRTFilterMode::OnePoleHighpass, 0.6f, 0.7f },
    { 48000.0f, ZRTFilterMode::Peak, ZRTFilterMode::LowShelf, -0.4f, 0.3f },
    { 96000.0f, ZRTFilterMode::HighShelf, ZRTFilterMode::Bandpass, 0.3f, 0.4f },
    { 44100.0f, ZRTFilterMode::Notch, ZRTFilterMode::Allpass, -1.0f, 0.6f },
    { 48000.0f, ZRTFilterMode::OnePoleAllpass, ZRTFilterMode::BandpassUnityPeak, 0.25f, 1.0f },
    // Q ramps through zero: sets with a Q that is not positive stay as they were.
    { 384000.0f, ZRTFilterMode::OnePoleLowpass, ZRTFilterMode::Lowpass, 0.5f, -0.8f },
};

std::uint64_t filterFingerprint (const FilterScenario& s, int blockSize)
{
    ZRTMultiFilter<> filter;
    // One filter serves all blocks of a run, so its ramps and state carry from block to block.
    filter.prepareToPlay (s.sampleRate, 512.0f);
    Fingerprint print;

    runInBlocks (blockSize, 1.0f, [&] (int block, int position, int n, float* left, float* right)
    {
        // Automation: new targets every block, held still from 2500 to 5500 so the ramps end.
        const auto t = (float) std::min (position, 2500);
        // The frequency target ranges over 300 × 2^0..5, that is 300 to 9600 Hz.
        const auto frequency = 300.0f * std::pow (2.0f, 5.0f * (0.5f + 0.5f * std::sin (t * 0.003f)));
        // For example, a qLow of -0.8 sweeps Q over -0.8..2, passing through zero.
        const auto q = s.qLow + (2.0f - s.qLow) * (0.5f + 0.5f * std::sin (t * 0.0011f));
        // The gain target ranges over 2^-3..2^3, that is 0.125 to 8.
        const auto gain = std::pow (2.0f, 3.0f * std::sin (t * 0.002f));
        const auto spread = s.spread * std::sin (t * 0.0017f);
        // The switch happens at the first block starting at or after 1000. With 512-sample blocks
        // that block starts at 1024.
        const auto mode = position < 1000 ? s.first : s.second;
        // This is true for exactly one block, the first one starting at or after 1500. With
        // 7-sample blocks that block starts at 1505.
        const auto immediate = position >= 1500 && position < 1500 + blockSize;
        // After the hold, the target drops to half the frequency in one step.
        const auto to = position >= 5500 ? 0.5f * frequency : frequency;

        filter.setParameters (mode, to, q, gain, spread, immediate);
        // Block 5 passes a null left channel and block 9 a null right channel. The fingerprint
        // still hashes those channels' samples as they were left.
        filter.processBlock (block == 5 ? nullptr : left, block == 9 ? nullptr : right, n);

        print.add (left, n);
        print.add (right, n);

        for (int channel = 0; channel < 2; ++channel)
        {
            // Each channel's coefficients and order are hashed every block, so ramp progress is
            // checked even where the output hides it.
            const auto k = filter.getCoefficients (channel);
            print.add (k.b0); print.add (k.b1); print.add (k.b2); print.add (k.a1); print.add (k.a2);
            print.add ((double) k.order);
        }

        print.add (filter.isDirty() ? 1.0f : 0.0f);
    });

    return print.value();
}

TEST (OutputFingerprint, MultiFilter)
{
    // [scenario][block size 1, 7, 32, 512]
    const std::uint64_t golden[][4] = {
        { 0xaf5156b93fccb009ull, 0x7108e6491383f7d1ull, 0x1e53fc1a78adc774ull, 0x7e1bfe7a07dc0949ull },
        { 0x0ef75c61ecdace11ull, 0xa51a7fd459f09235ull, 0x61a7f852c3b5c1ebull, 0x5d3fd3f815cbc093ull },
        { 0xf36f2d767ce16a99ull, 0x9ae017220028d1f6ull, 0xf718fa29fad96b6cull, 0xd050799fcd1e1e05ull },
        { 0x5c1f8cf0466e23bcull, 0x395bc2a59d70c839ull, 0x9ea3a8b394b10b94ull, 0x127c59ad6796dae9ull },
        { 0xdd9574629c98f352ull, 0x6fd3c0db6e291438ull, 0xc33b23300b556884ull, 0xf4407165e43d2bd3ull },
        { 0xd39d3b2812cae261ull, 0x3f4e3215dbe1b29eull, 0x28c816e0a9ad626bull, 0x1bc65c836be86d59ull },
        { 0x1564788d92e4e64eull, 0xbb655ce83a477f91ull, 0x48235e635313bc0full, 0x9bba6a9b4250f62full },
    };

    // gtest evaluates the streamed message only on failure, so the second fingerprint run that
    // prints the actual value happens only then.
    for (size_t s = 0; s < std::size (filterScenarios); ++s)
        for (size_t b = 0; b < std::size (blockSizes); ++b)
            EXPECT_EQ (filterFingerprint (filterScenarios[s], blockSizes[b]), golden[s][b])
                << "scenario " << s << ", block size " << blockSizes[b] << ": "
                << hex (filterFingerprint (filterScenarios[s], blockSizes[b]));
}

TEST (OutputFingerprint, MultiFilterFrameByFrameMatchesBlocks)
{
    // The per-frame entry runs the same steps as the block one.
    for (const auto& s : filterScenarios)
    {
        ZRTMultiFilter<> byBlock, byFrame;
        // Both filters step in 64-sample blocks, so they receive the same parameter sets at the
        // same samples.
        byBlock.prepareToPlay (s.sampleRate, 64.0f);
        byFrame.prepareToPlay (s.sampleRate, 64.0f);
        auto left = makeSignal (0, 1.0f), right = makeSignal (1, 1.0f);
        // These copies give the per-frame path the same input the block path modifies in place.
        auto frameLeft = left, frameRight = right;

        for (int position = 0; position < signalLength; position += 64)
        {
            // The frequency repeats every 640 samples, that is every 10 blocks.
            const auto f = 200.0f + 40.0f * (float) (position % 640);
            // The mode changes at the first block starting at or after 3000, which begins at 3008.
            const auto mode = position < 3000 ? s.first : s.second;
            byBlock.setParameters (mode, f, 0.9f, 1.5f, s.spread, false);
            byFrame.setParameters (mode, f, 0.9f, 1.5f, s.spread, false);
            const auto n = std::min (64, signalLength - position);
            byBlock.processBlock (left.data() + position, right.data() + position, n);

            for (int i = position; i < position + n; ++i)
                byFrame.processFrame (frameLeft[(size_t) i], frameRight[(size_t) i]);
        }

        // memcmp requires bit-for-bit equality of every sample, not closeness.
        ASSERT_EQ (std::memcmp (left.data(), frameLeft.data(), left.size() * sizeof (float)), 0);
        ASSERT_EQ (std::memcmp (right.data(), frameRight.data(), right.size() * sizeof (float)), 0);
    }
}

//==============================================================================
std::uint64_t limiterFingerprint (float sampleRate, int blockSize)
{
    ZRTSoftClipLimiter limiter;
    limiter.prepareToPlay (sampleRate, 512.0f);
    Fingerprint print;

    runInBlocks (blockSize, 1.0f, [&] (int block, int position, int n, float* left, float* right)
    {
        // Mode 2, then mode 1, briefly untouched (mode 0), then mode 1 again.
        limiter.setMode (position < 2000 ? 2 : (position < 2300 ? 0 : 1));

        // Non-finite samples must neither escape nor poison the followers.
        if (block == 40) left[0] = std::numeric_limits<float>::quiet_NaN();
        if (block == 60) right[0] = std::numeric_limits<float>::infinity();
        if (block == 61) left[0] = -std::numeric_limits<float>::infinity();

        limiter.processBlock (left, right, n);

        print.add (left, n);
        print.add (right, n);
        // The level, gain and envelope readings are hashed after every block, so a follower
        // disturbed by a non-finite input changes the fingerprint even if the output stays finite.
        auto& dynamics = limiter.getDynamics();
        print.add (dynamics.getLevelLeft());
        print.add (dynamics.getLevelRight());
        print.add (dynamics.getGainLeft());
        print.add (dynamics.getGainRight());
        print.add (dynamics.getFollower (0).getEnvelope());
        print.add (dynamics.getFollower (1).getEnvelope());
    });

    return print.value();
}

TEST (OutputFingerprint, SoftClipLimiter)
{
    // Each row of golden values belongs to one of these rates.
    const float rates[] = { 48000.0f, 384000.0f };
    const std::uint64_t golden[][4] = {
        { 0x4fcd4be147d4f58eull, 0x0e5dbdb004ecc800ull, 0x09745f0bce861ff4ull, 0x5dff4d1201b47825ull },
        { 0x0a3f3d2718735a3cull, 0xe5fb8ce04362f26eull, 0x849e43683ac44f46ull, 0x9d20c0ff3d3cada1ull },
    };

    for (size_t r = 0; r < std::size (rates); ++r)
        for (size_t b = 0; b < std::size (blockSizes); ++b)
            EXPECT_EQ (limiterFingerprint (rates[r], blockSizes[b]), golden[r][b])
                << rates[r] << " Hz, block size " << blockSizes[b] << ": " << hex (limiterFingerprint (rates[r], blockSizes[b]));
}

TEST (OutputFingerprint, DynamicsCurveTypesAndFollowerModes)
{
    // Every curve type, linked and unlinked, over every follower mode.
    Fingerprint print;
    auto left = makeSignal (0, 1.0f), right = makeSignal (1, 1.0f);

    // There are 5 × 2 × 4 = 40 configurations, each on a fresh dynamics object and all feeding one
    // fingerprint, so the order of these loops is part of the golden value.
    for (int type = 0; type <= 4; ++type)
        for (bool link : { false, true })
            for (int followerMode = 0; followerMode <= 3; ++followerMode)
            {
                ZRTDynamicsLegacy dynamics;
                dynamics.setCurve (-20.0f, 4.0f, 6.0f, 12.0f);
                dynamics.setCurveType (type);
                dynamics.setStereoLink (link);

                for (int c = 0; c < 2; ++c)
                {
                    auto& follower = dynamics.getFollower (c);
                    // At 48 kHz, 480 and 2400 samples are 10 ms and 50 ms.
                    follower.prepare (48000.0f);
                    follower.setMode (followerMode);
                    follower.setAttackSamples (480.0f);
                    follower.setReleaseSamples (2400.0f);
                }

                // processSample works on the copies l and r, so every configuration sees the same
                // unmodified signal.
                for (size_t i = 0; i < left.size(); ++i)
                {
                    auto l = left[i], r = right[i];
                    dynamics.processSample (l, r);
                    print.add (l);
                    print.add (r);
                    // The levels are sampled at i = 0, 97, 194 and so on, 62 readings per
                    // configuration.
                    if (i % 97 == 0)
                    {
                        print.add (dynamics.getLevelLeft());
                        print.add (dynamics.getLevelRight());
                    }
                }
            }

    EXPECT_EQ (print.value(), 0x8899531b7f8601f7ull) << hex (print.value());
}

//==============================================================================
std::uint64_t gainFingerprint (int blockSize)
{
    ZRTGain gain;
    gain.prepareToPlay (96000.0f, 512.0f);
    Fingerprint print;

    runInBlocks (blockSize, 1.0f, [&] (int block, int position, int n, float* left, float* right)
    {
        // Down through the fade to silence and back, then held; smoothing off for a stretch.
        const auto t = (float) std::min (position, 4000);
        // Smoothing is off for blocks starting in [3000, 3500). With 512-sample blocks that is
        // only the block at 3072.
        gain.setSmoothingEnabled (position < 3000 || position >= 3500);
        // The target runs from +6 dB (cosine 1) down to -72 dB near t = 1366, then back up.
        gain.setTargetDecibels (-33.0f + 39.0f * std::cos (t * 0.0023f));
        // The left channel is null in block 3 only.
        gain.processBlock (block == 3 ? nullptr : left, right, n);
        print.add (left, n);
        print.add (right, n);
        // The current gain is hashed too, so smoothing state shows even in silent stretches.
        print.add (gain.getGain());
    });

    return print.value();
}

std::uint64_t dryWetFingerprint (int law, int blockSize)
{
    ZRTDryWet mix;
    mix.prepareToPlay (96000.0f, 300.0f);  // blocks of 512 have frames without a dry copy
    mix.setMixLaw (law);
    Fingerprint print;
    // The dry signal is independent of the wet input: channel 1's signal at half amplitude.
    const auto drySignal = makeSignal (1, 0.5f);

    runInBlocks (blockSize, 1.0f, [&] (int block, int position, int n, float* left, float* right)
    {
        juce::AudioBuffer<float> dry (2, n);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                dry.setSample (c, i, drySignal[(size_t) (position + i)] * (c == 0 ? 1.0f : -0.5f));

        // Both ends, the middle, and held still from 4000.
        const auto t = (float) std::min (position, 4000);
        // 0.5 ± 0.7 passes beyond both ends, so the clamp holds the mix at fully dry and fully wet
        // for stretches.
        mix.setTargetWet (std::clamp (0.5f + 0.7f * std::sin (t * 0.004f), 0.0f, 1.0f));
        // The dry copy for each block is taken before that block's wet processing.
        mix.copyDry (dry, n);
        // The right channel is null in block 7 only.
        mix.processBlock (left, block == 7 ? nullptr : right, n);
        print.add (left, n);
        print.add (right, n);
        print.add (mix.getMix());
    });

    return print.value();
}

TEST (OutputFingerprint, GainAndDryWet)
{
    // There is one golden value per block size, in the order of blockSizes.
    const std::uint64_t gainGolden[4] = { 0x3837ba603b4187d3ull, 0x4b196d1c09544466ull, 0x3645030b96d43d06ull, 0x066477923c9d4c9bull };
    // [law 0, 1, 2 (unknown: leaves the wet signal)][block size]
    const std::uint64_t dryWetGolden[3][4] = {
        { 0x6965fcc2f823f7f2ull, 0x0b87a4b1710827f8ull, 0xb8834075f58eee11ull, 0x974ae79464d483b9ull },
        { 0xaabff052de1f6c13ull, 0x9e3759e2aab1a405ull, 0x416c75bdaabe35a7ull, 0x1f824f321d093523ull },
        { 0x7ee1c03ad0ff5026ull, 0xb4e3609e38764386ull, 0x62d06e13e9075d0eull, 0x03b162964e10a432ull },
    };

    for (size_t b = 0; b < std::size (blockSizes); ++b)
    {
        EXPECT_EQ (gainFingerprint (blockSizes[b]), gainGolden[b]) << blockSizes[b] << ": " << hex (gainFingerprint (blockSizes[b]));

        // Law 2 is included so the unknown-law path is pinned as well.
        for (int law = 0; law < 3; ++law)
            EXPECT_EQ (dryWetFingerprint (law, blockSizes[b]), dryWetGolden[law][b])
                << "law " << law << ", block size " << blockSizes[b] << ": " << hex (dryWetFingerprint (law, blockSizes[b]));
    }
}
} // namespace

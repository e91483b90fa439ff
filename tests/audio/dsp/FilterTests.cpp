/*
 * Tests ZRTIIRCoefficients against a double-precision cookbook reference and against closed-form
 * Butterworth magnitudes, and checks its magnitude-array write modes and its rejection of bad
 * input. It then tests ZRTMultiFilter's prepared defaults, frequency clamping, dirty flag,
 * geometric frequency ramp, stereo spread, state handling when the filter order changes, and
 * steady-state sine gain. cookbook builds reference coefficients with library trigonometry.
 * magnitudeOf evaluates the transfer function directly, without using the class's own magnitude
 * methods.
 */
#include "audio/dsp/ZRTMultiFilter.h"

#include "support/SignalHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>
#include <numbers>

namespace
{

// The coefficients are normalised so that a0 = 1, giving a denominator of 1 + a1·z⁻¹ + a2·z⁻².
struct Biquad { double b0, b1, b2, a1, a2; };

/** The audio-EQ cookbook sections with library trigonometry, normalised by a0. */
Biquad cookbook (ZRTFilterMode mode, double fs, double f, double q, double gain)
{
    // At fs 44100 and f 1000, w0 ≈ 0.1425 rad.
    const double w0 = 2.0 * std::numbers::pi * f / fs, c = std::cos (w0), s = std::sin (w0), alpha = s / (2.0 * q);
    // The linear gain's square root is the cookbook's A; for example, a gain of 4 gives A = 2.
    const double A = std::sqrt (gain);
    double b0 = 0, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (mode)
    {
        case ZRTFilterMode::Lowpass:  b0 = (1 - c) / 2; b1 = 1 - c; b2 = b0; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::Highpass: b0 = (1 + c) / 2; b1 = -(1 + c); b2 = b0; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::Bandpass: b0 = s / 2; b1 = 0; b2 = -s / 2; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::BandpassUnityPeak: b0 = alpha; b1 = 0; b2 = -alpha; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::Notch:    b0 = 1; b1 = -2 * c; b2 = 1; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::Allpass:  b0 = 1 - alpha; b1 = -2 * c; b2 = 1 + alpha; a0 = 1 + alpha; a1 = -2 * c; a2 = 1 - alpha; break;
        case ZRTFilterMode::Peak:     b0 = 1 + alpha * A; b1 = -2 * c; b2 = 1 - alpha * A; a0 = 1 + alpha / A; a1 = -2 * c; a2 = 1 - alpha / A; break;
        case ZRTFilterMode::LowShelf:
        {
            // beta equals 2·√A·alpha, which is the shelf slope term with q taking the place of the
            // slope setting.
            const double beta = s * std::sqrt (A) / q;
            b0 = A * ((A + 1) - (A - 1) * c + beta); b1 = 2 * A * ((A - 1) - (A + 1) * c); b2 = A * ((A + 1) - (A - 1) * c - beta);
            a0 = (A + 1) + (A - 1) * c + beta; a1 = -2 * ((A - 1) + (A + 1) * c); a2 = (A + 1) + (A - 1) * c - beta;
            break;
        }
        case ZRTFilterMode::HighShelf:
        {
            const double beta = s * std::sqrt (A) / q;
            b0 = A * ((A + 1) + (A - 1) * c + beta); b1 = -2 * A * ((A - 1) + (A + 1) * c); b2 = A * ((A + 1) + (A - 1) * c - beta);
            a0 = (A + 1) - (A - 1) * c + beta; a1 = 2 * ((A - 1) - (A + 1) * c); a2 = (A + 1) - (A - 1) * c - beta;
            break;
        }
        case ZRTFilterMode::OnePoleLowpass:
        case ZRTFilterMode::OnePoleHighpass:
        case ZRTFilterMode::OnePoleAllpass:
        {
            // This is the bilinear one-pole section. For example, f = fs/4 gives K = 1, so a1 = 0
            // and the lowpass has b0 = b1 = 0.5.
            const double K = std::tan (std::numbers::pi * f / fs);
            if (mode == ZRTFilterMode::OnePoleLowpass)  return { K / (K + 1), K / (K + 1), 0, (K - 1) / (K + 1), 0 };
            if (mode == ZRTFilterMode::OnePoleHighpass) return { 1 / (K + 1), -1 / (K + 1), 0, (K - 1) / (K + 1), 0 };
            // The allpass has b0 = a1 and b1 = 1, so the numerator mirrors the denominator and the
            // magnitude is 1 at every frequency.
            return { (K - 1) / (K + 1), 1, 0, (K - 1) / (K + 1), 0 };
        }
    }
    // Only the biquad modes reach this line; the one-pole cases have already returned with a0
    // already equal to 1.
    return { b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0 };
}

double magnitudeOf (const ZRTIIRCoefficients& k, double f, double fs)
{
    // z1 is z⁻¹ on the unit circle at frequency f.
    const auto z1 = std::polar (1.0, -2.0 * std::numbers::pi * f / fs);
    const auto h = (k.b0 + k.b1 * z1 + k.b2 * z1 * z1) / (1.0 + k.a1 * z1 + k.a2 * z1 * z1);
    return std::abs (h);
}

TEST (IIRCoefficients, AllModesMatchTheCookbook)
{
    // The rational tan, sin and cos stay within 1e-6 of library trigonometry below 0.4 fs, so
    // the coefficients agree with the cookbook to 1e-5 absolute.
    const ZRTFilterMode modes[] = {
        ZRTFilterMode::Lowpass, ZRTFilterMode::Bandpass, ZRTFilterMode::Highpass, ZRTFilterMode::Notch,
        ZRTFilterMode::Peak, ZRTFilterMode::LowShelf, ZRTFilterMode::HighShelf, ZRTFilterMode::BandpassUnityPeak,
        ZRTFilterMode::Allpass, ZRTFilterMode::OnePoleLowpass, ZRTFilterMode::OnePoleHighpass, ZRTFilterMode::OnePoleAllpass,
    };
    struct Setting { double fs, f, q, gain; };
    // The settings cover a low cutoff (50 Hz), one up to about 0.34 fs, and q and gain values both
    // below and above 1, so the shelf and peak forms are exercised both ways.
    const Setting settings[] = {
        { 44100, 1000, 0.70710677, 1.0 }, { 48000, 50, 2.0, 4.0 }, { 96000, 12000, 0.5, 0.25 }, { 44100, 15000, 1.0, 2.0 },
    };
    for (auto mode : modes)
        for (const auto& s : settings)
        {
            ZRTIIRCoefficients k;
            k.setCoefficients (mode, s.fs, s.f, s.q, s.gain);
            const auto r = cookbook (mode, s.fs, s.f, s.q, s.gain);
            const auto label = ::testing::Message() << "mode " << (int) mode << " f " << s.f << " fs " << s.fs;
            EXPECT_NEAR (k.b0, r.b0, 1.0e-5) << label;
            EXPECT_NEAR (k.b1, r.b1, 1.0e-5) << label;
            EXPECT_NEAR (k.b2, r.b2, 1.0e-5) << label;
            EXPECT_NEAR (k.a1, r.a1, 1.0e-5) << label;
            EXPECT_NEAR (k.a2, r.a2, 1.0e-5) << label;
            // The test expects enum values up to 8 to be biquads reporting order 2, and the
            // one-pole modes to report 1.
            EXPECT_EQ (k.order, (int) mode <= 8 ? 2 : 1) << label;
        }
}

TEST (IIRCoefficients, BadInputLeavesSetUnchanged)
{
    ZRTIIRCoefficients k;
    // Each call has a single bad argument: an unlisted mode value, a zero rate, a zero q, or a NaN
    // frequency. Afterwards the set must still be the default pass-through, with b0 = 1, order 0
    // and unit magnitude.
    k.setCoefficients ((ZRTFilterMode) 12, 44100, 1000, 0.7, 1);
    k.setCoefficients (ZRTFilterMode::Lowpass, 0.0, 1000, 0.7, 1);
    k.setCoefficients (ZRTFilterMode::Lowpass, 44100, 1000, 0.0, 1);
    k.setCoefficients (ZRTFilterMode::Lowpass, 44100, std::nan (""), 0.7, 1);
    EXPECT_EQ (k.b0, 1.0);
    EXPECT_EQ (k.order, 0);
    EXPECT_EQ (k.getMagnitudeForFrequency (1234.0, 44100.0), 1.0);

    // A gain of 0 makes A zero; the coefficients must still come out finite.
    k.setCoefficients (ZRTFilterMode::Peak, 44100, 1000, 0.7, 0.0); // gain 0 must not divide by zero
    EXPECT_TRUE (std::isfinite (k.b0) && std::isfinite (k.a2));
}

TEST (IIRCoefficients, ButterworthMagnitudeClosedForms)
{
    // Bilinear Butterworth: |H|^2 = 1 / (1 + (tan(std::numbers::pi f/fs) / tan(std::numbers::pi fc/fs))^(+-4)); first-order
    // highpass: 1 / (1 + (Kc / K)^2). Tolerance 1e-6 absolute.
    const double fs = 48000.0;
    // The frequencies grow by a factor of 1.37 from 10 Hz up to 0.45 fs. 0 Hz is added last, where
    // the highpass references return 0.
    std::vector<double> freqs;
    for (double f = 10.0; f < 0.45 * fs; f *= 1.37)
        freqs.push_back (f);
    freqs.push_back (0.0);
    std::vector<double> mags (freqs.size());

    for (double fc : { 80.0, 1000.0, 8000.0 })
    {
        // This is the prewarped cutoff. At f = fc the ratio is 1 for both orders, giving 1/√2,
        // which is −3.0103 dB.
        const double Kc = std::tan (std::numbers::pi * fc / fs);
        struct Case { ZRTFilterMode mode; std::function<double (double)> expected; };
        const Case cases[] = {
            { ZRTFilterMode::Lowpass, [&] (double f) { const double r = std::tan (std::numbers::pi * f / fs) / Kc; return 1.0 / std::sqrt (1.0 + r * r * r * r); } },
            { ZRTFilterMode::Highpass, [&] (double f) { if (f == 0.0) return 0.0; const double r = Kc / std::tan (std::numbers::pi * f / fs); return 1.0 / std::sqrt (1.0 + r * r * r * r); } },
            { ZRTFilterMode::OnePoleHighpass, [&] (double f) { if (f == 0.0) return 0.0; const double r = Kc / std::tan (std::numbers::pi * f / fs); return 1.0 / std::sqrt (1.0 + r * r); } },
            { ZRTFilterMode::OnePoleLowpass, [&] (double f) { const double r = std::tan (std::numbers::pi * f / fs) / Kc; return 1.0 / std::sqrt (1.0 + r * r); } },
        };
        for (const auto& c : cases)
        {
            ZRTIIRCoefficients k;
            k.setCoefficients (c.mode, fs, fc, 0.70710678118654752, 1.0);
            // Replace overwrites mags on every pass, so the array needs no reset between cases.
            k.getMagnitudeForFrequencyArray (freqs.data(), mags.data(), freqs.size(), fs, ZRTIIRCoefficients::MagnitudeWriteMode::Replace);
            for (size_t i = 0; i < freqs.size(); ++i)
                ASSERT_NEAR (mags[i], c.expected (freqs[i]), 1.0e-6) << "mode " << (int) c.mode << " fc " << fc << " f " << freqs[i];

            // -3.01 dB at the cutoff.
            EXPECT_NEAR (20.0 * std::log10 (k.getMagnitudeForFrequency (fc, fs)), -3.0103, 1.0e-3);
        }
    }
}

TEST (IIRCoefficients, MagnitudeWriteModes)
{
    ZRTIIRCoefficients lp, hp;
    lp.setCoefficients (ZRTFilterMode::Lowpass, 44100, 5000, 0.70710677, 1);
    hp.setCoefficients (ZRTFilterMode::Highpass, 44100, 200, 0.70710677, 1);
    const double freqs[] = { 0.0, 20.0, 200.0, 1000.0, 5000.0, 20000.0, 21000.0 };
    constexpr size_t n = std::size (freqs);
    double replaced[n], multiplied[n], added[n], product[n];
    // With multiplied starting at 1 and added at 0.5, Multiply must equal Replace and Add must
    // equal Replace plus 0.5.
    for (size_t i = 0; i < n; ++i) { multiplied[i] = 1.0; added[i] = 0.5; }

    lp.getMagnitudeForFrequencyArray (freqs, replaced, n, 44100, ZRTIIRCoefficients::MagnitudeWriteMode::Replace);
    lp.getMagnitudeForFrequencyArray (freqs, multiplied, n, 44100, ZRTIIRCoefficients::MagnitudeWriteMode::Multiply);
    lp.getMagnitudeForFrequencyArray (freqs, added, n, 44100, ZRTIIRCoefficients::MagnitudeWriteMode::Add);
    // product is first filled with lp by Replace and then multiplied by hp, so it must end up as
    // the magnitude of the two sections in cascade.
    lp.getMagnitudeForFrequencyArray (freqs, product, n, 44100, ZRTIIRCoefficients::MagnitudeWriteMode::Replace);
    hp.getMagnitudeForFrequencyArray (freqs, product, n, 44100, ZRTIIRCoefficients::MagnitudeWriteMode::Multiply);

    for (size_t i = 0; i < n; ++i)
    {
        EXPECT_EQ (multiplied[i], replaced[i]);
        EXPECT_DOUBLE_EQ (added[i], replaced[i] + 0.5);
        EXPECT_NEAR (product[i], magnitudeOf (lp, freqs[i], 44100) * magnitudeOf (hp, freqs[i], 44100), 1.0e-9);
        EXPECT_NEAR (replaced[i], magnitudeOf (lp, freqs[i], 44100), 1.0e-9);
    }
}

TEST (MultiFilter, PreparedDefaultsAndLimits)
{
    ZRTMultiFilter<> filter;
    filter.prepareToPlay (44100.0f, 512.0f);
    EXPECT_TRUE (filter.isDirty());
    // 21939.75 = 0.995 × 22050, the upper limit at this rate.
    EXPECT_FLOAT_EQ (filter.getMaxFrequency(), 21939.75f);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ (filter.getSmoother (i).getRampLength(), 255);

    float l = 0.0f, r = 0.0f;
    // A single frame computes the coefficients from the defaults and clears the dirty flag.
    filter.processFrame (l, r);
    // The filter computes from its single-precision settings.
    const double q = (double) 0.70710677f;
    ZRTIIRCoefficients expected;
    expected.setCoefficients (ZRTFilterMode::Lowpass, 44100.0, 21939.75, q, 1.0);
    EXPECT_DOUBLE_EQ (filter.getCoefficients (0).b0, expected.b0);
    EXPECT_FALSE (filter.isDirty());

    // Above Nyquist and below 1 Hz: clamped at set time, then to 2.5 .. 0.995 Nyquist in the tick.
    filter.setParameters (ZRTFilterMode::Highpass, 0.1f, 0.70710677f, 1.0f, 0.0f, true);
    // At set time, 0.1 Hz is raised to 1 Hz; the tick then raises it to 2.5 Hz when computing
    // coefficients.
    EXPECT_EQ (filter.getSmoother (0).getTargetValue(), 1.0f);
    filter.processFrame (l, r);
    expected.setCoefficients (ZRTFilterMode::Highpass, 44100.0, 2.5, q, 1.0);
    EXPECT_DOUBLE_EQ (filter.getCoefficients (1).a1, expected.a1);

    filter.setParameters (ZRTFilterMode::Highpass, 90000.0f, 0.70710677f, 1.0f, 0.0f, true);
    // At set time, 90000 is limited to Nyquist, 22050.
    EXPECT_EQ (filter.getSmoother (0).getTargetValue(), 22050.0f);
}

TEST (MultiFilter, UnchangedParametersDoNotDirty)
{
    ZRTMultiFilter<> filter;
    filter.prepareToPlay (48000.0f, 64.0f);
    filter.setParameters (ZRTFilterMode::Lowpass, 3000.0f, 0.70710677f, 1.0f, 0.0f, false);
    std::vector<float> l (512, 0.1f), r (512, 0.1f);
    filter.processBlock (l.data(), r.data(), 512);
    EXPECT_FALSE (filter.isDirty());
    // After a settled block, repeating identical settings, whether ramped or immediate, must leave
    // the filter clean.
    filter.setParameters (ZRTFilterMode::Lowpass, 3000.0f, 0.70710677f, 1.0f, 0.0f, false);
    EXPECT_FALSE (filter.isDirty());
    filter.setParameters (ZRTFilterMode::Lowpass, 3000.0f, 0.70710677f, 1.0f, 0.0f, true);
    EXPECT_FALSE (filter.isDirty());
}

TEST (MultiFilter, FrequencyRampIsGeometricOverRampLength)
{
    ZRTMultiFilter<> filter;
    filter.prepareToPlay (44100.0f, 512.0f);
    filter.setParameters (ZRTFilterMode::Lowpass, 1000.0f, 0.70710677f, 1.0f, 0.0f, true);
    float l = 0.0f, r = 0.0f;
    filter.processFrame (l, r);

    filter.setParameters (ZRTFilterMode::Lowpass, 4000.0f, 0.70710677f, 1.0f, 0.0f, false);
    // 255 steps matches the smoother's ramp length. At step 51 the expected frequency is 1000 ×
    // 4^0.2 ≈ 1319.5 Hz.
    for (int step = 1; step <= 255; ++step)
    {
        filter.processFrame (l, r);
        if (step % 51 == 0 || step == 1)
        {
            // 1000 x 4^(k/255), within the float ramp's accumulated rounding (1e-4 relative).
            const double f = 1000.0 * std::pow (4.0, step / 255.0);
            ZRTIIRCoefficients lo, hi;
            // Bracketing by ±1e-4 relative, and testing against both min and max, accepts b0
            // whichever direction it moves with frequency.
            lo.setCoefficients (ZRTFilterMode::Lowpass, 44100.0, f * (1 - 1.0e-4), 0.70710677, 1.0);
            hi.setCoefficients (ZRTFilterMode::Lowpass, 44100.0, f * (1 + 1.0e-4), 0.70710677, 1.0);
            const auto b0 = filter.getCoefficients (0).b0;
            EXPECT_TRUE (b0 >= std::min (lo.b0, hi.b0) && b0 <= std::max (lo.b0, hi.b0)) << step;
        }
    }
    EXPECT_FALSE (filter.isDirty());
    // The ramp must land exactly on 4000 and leave nothing dirty.
    EXPECT_EQ (filter.getSmoother (0).getCurrentValue(), 4000.0f);
}

TEST (MultiFilter, SpreadSplitsChannelFrequencies)
{
    struct Case { float spread; double left, right; };
    // A spread of 0.5 moves 1000 Hz to 750 on the left and 2000 on the right; a negative spread
    // swaps the channels, and zero keeps both at 1000.
    const Case cases[] = { { 0.5f, 750.0, 2000.0 }, { -0.5f, 2000.0, 750.0 }, { 0.0f, 1000.0, 1000.0 } };
    for (const auto& c : cases)
    {
        ZRTMultiFilter<> filter;
        filter.prepareToPlay (48000.0f, 64.0f);
        filter.setParameters (ZRTFilterMode::Lowpass, 1000.0f, 0.70710677f, 1.0f, c.spread, true);
        float l = 0.0f, r = 0.0f;
        filter.processFrame (l, r);
        ZRTIIRCoefficients el, er;
        // The reference frequency goes through float, as the filter's settings do, which is why
        // the tolerance can be 1e-12.
        el.setCoefficients (ZRTFilterMode::Lowpass, 48000.0, (float) c.left, (double) 0.70710677f, 1.0);
        er.setCoefficients (ZRTFilterMode::Lowpass, 48000.0, (float) c.right, (double) 0.70710677f, 1.0);
        EXPECT_NEAR (filter.getCoefficients (0).b0, el.b0, 1.0e-12) << c.spread;
        EXPECT_NEAR (filter.getCoefficients (1).b0, er.b0, 1.0e-12) << c.spread;
    }
}

TEST (MultiFilter, OrderChangeRestartsFromSilenceSameOrderKeepsState)
{
    struct Case { ZRTFilterMode to; bool cleared; };
    const Case cases[] = { { ZRTFilterMode::OnePoleHighpass, true }, { ZRTFilterMode::Highpass, false } };
    for (const auto& c : cases)
    {
        ZRTMultiFilter<> filter;
        filter.prepareToPlay (48000.0f, 64.0f);
        filter.setParameters (ZRTFilterMode::Lowpass, 500.0f, 0.70710677f, 1.0f, 0.0f, true);
        std::vector<float> l (256, 1.0f), r (256, 1.0f);
        filter.processBlock (l.data(), r.data(), 256);
        // A constant input of 1 leaves the lowpass with non-zero state.
        ASSERT_NE (filter.getFilter (0).getState1(), 0.0);

        filter.setParameters (c.to, 500.0f, 0.70710677f, 1.0f, 0.0f, true);
        float x = 0.25f, y = 0.25f;
        // When the state has been cleared, the first output is exactly b0 × 0.25. When the order
        // is unchanged, the kept state moves the output more than 1e-3 away from that.
        filter.processFrame (x, y);
        const auto b0 = filter.getCoefficients (0).b0;
        if (c.cleared)
            EXPECT_FLOAT_EQ (x, (float) (b0 * 0.25)) << (int) c.to;
        else
            EXPECT_GT (std::abs (x - (float) (b0 * 0.25)), 1.0e-3f) << (int) c.to;
    }
}

TEST (MultiFilter, ProcessedSineFollowsMagnitude)
{
    // Steady-state gain of a processed sine against the section's magnitude (0.5 % tolerance,
    // RMS over whole periods after the transient).
    const double fs = 48000.0;
    for (double f : { 100.0, 1000.0, 4000.0, 12000.0 })
    {
        ZRTMultiFilter<> filter;
        filter.prepareToPlay ((float) fs, 4800.0f);
        filter.setParameters (ZRTFilterMode::Lowpass, 3000.0f, 0.70710677f, 1.0f, 0.0f, true);
        // Only the second half is measured: 24000 samples is 0.5 s, which holds whole periods of
        // each test frequency (50 periods at 100 Hz).
        auto buffer = pellix::test::makeSine (2, 48000, f, fs, 0.5f);
        filter.processBlock (buffer.getWritePointer (0), buffer.getWritePointer (1), 48000);
        juce::AudioBuffer<float> tail (1, 24000);
        tail.copyFrom (0, 0, buffer, 0, 24000, 24000);
        const double rms = pellix::test::rmsOf (tail, 0);
        // A sine of amplitude 0.5 has an RMS of 0.5/√2 ≈ 0.354, which is then scaled by the
        // section's magnitude at f.
        const double expected = 0.5 / std::sqrt (2.0) * filter.getCoefficients (0).getMagnitudeForFrequency (f, fs);
        // The tolerance is 0.5 % of the unfiltered RMS.
        EXPECT_NEAR (rms, expected, 0.005 * 0.5 / std::sqrt (2.0)) << f;
    }
}
} // namespace

/*
 * Computes normalised biquad and one-pole coefficients for each ZRTFilterMode and evaluates the
 * magnitude response of a stored section. A runtime mode is turned into a compile-time constant by
 * withMode and passed to sectionFor. setCoefficients stores one result in b0..a2 and order, while
 * computeRun fills arrays of a ZRTIIRCoefficientRun. The denominator is 1 + a1 z^-1 + a2 z^-2, and
 * the magnitude code relies on that form. Magnitudes are taken at unit-circle points, two at a
 * time with xsimd on SSE2 builds. Each value replaces, is added to, or multiplies the caller's
 * array element.
 */
#include "audio/dsp/ZRTIIRCoefficients.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <type_traits>

#if __has_include(<xsimd/xsimd.hpp>) && defined(__SSE2__)
 #include <xsimd/xsimd.hpp>
 // 1 only when the xsimd header exists and SSE2 is enabled; otherwise the scalar loop handles
 // every frequency.
 #define PELLIX_FILTER_XSIMD 1
#else
 #define PELLIX_FILTER_XSIMD 0
#endif

namespace
{
} // namespace

// x times a ratio of polynomials in x squared, so the result is odd in x and 0 at x = 0;
// sectionFor uses it for the tan-form term K.
double ZRTIIRCoefficients::rationalTan (double x) noexcept
{
    const auto x2 = x * x, x4 = x2 * x2, x6 = x4 * x2;
    return x * (135135.0 - 17325.0 * x2 + 378.0 * x4 - x6) / (135135.0 - 62370.0 * x2 + 3150.0 * x4 - 28.0 * x6);
}

// Even in w; at w = 0 numerator and denominator are both 39251520, giving exactly 1.
double ZRTIIRCoefficients::rationalCos (double w) noexcept
{
    const auto w2 = w * w, w4 = w2 * w2, w6 = w4 * w2;
    return (39251520.0 - 18471600.0 * w2 + 1075032.0 * w4 - 14615.0 * w6)
         / (39251520.0 + 1154160.0 * w2 + 16632.0 * w4 + 127.0 * w6);
}

// Odd in w and exactly 0 at w = 0.
double ZRTIIRCoefficients::rationalSin (double w) noexcept
{
    const auto w2 = w * w, w4 = w2 * w2, w6 = w4 * w2;
    return w * (11511339840.0 - 1640635920.0 * w2 + 52785432.0 * w4 - 479249.0 * w6)
         / (11511339840.0 + 277920720.0 * w2 + 3177720.0 * w4 + 18361.0 * w6);
}

// Modes 0 to 8 are second order, 9 to 11 first order, and any other value gives 0. magnitudeFrom
// uses order to decide how many terms enter, so order 0 yields |b0|.
std::int64_t ZRTIIRCoefficients::orderOf (ZRTFilterMode mode) noexcept
{
    const auto m = (int) mode;
    return m >= 0 && m <= 8 ? 2 : (m >= 9 && m <= 11 ? 1 : 0);
}

namespace
{
struct Section
{
    double b0, b1, b2, a1, a2;
};

// Lowpass, Bandpass, Highpass, Notch, BandpassUnityPeak and Allpass. The one-poles (9 to 11) fall
// outside the <= 8 test.
constexpr bool isTanBiquad (ZRTFilterMode mode) noexcept
{
    return (int) mode <= 8 && mode != ZRTFilterMode::Peak && mode != ZRTFilterMode::LowShelf && mode != ZRTFilterMode::HighShelf;
}

constexpr bool isCookbook (ZRTFilterMode mode) noexcept
{
    return mode == ZRTFilterMode::Peak || mode == ZRTFilterMode::LowShelf || mode == ZRTFilterMode::HighShelf;
}

/** The section of one mode for accepted inputs. Branch-free apart from the mode (a compile-time
    choice), so that a run of samples can be computed side by side; the single-set and the run
    entry points share it, which keeps their results identical to the bit. */
template <ZRTFilterMode Mode>
inline Section sectionFor (double sampleRate, double frequency, double q, double gain) noexcept
{
    Section s {};

    // The tan-form biquad terms; the one-poles do without them.
    [[maybe_unused]] double K = 0.0, K2 = 0.0, N = 0.0, biquadA1 = 0.0, biquadA2 = 0.0;

    // K is needed by the tan-form biquads and the one-poles.
    if constexpr (! isCookbook (Mode))
    {
        K = ZRTIIRCoefficients::rationalTan (std::numbers::pi * frequency / sampleRate);
        K2 = K * K;
    }

    if constexpr (isTanBiquad (Mode))
    {
        // N divides every term by a0 = 1 + K/q + K^2. For K = 1 and q = 0.7071: N ≈ 0.2929, a1 = 0
        // and a2 ≈ 0.1716. The lowpass then has b0 ≈ 0.2929 and b1 ≈ 0.5858, and its gain at DC is
        // 1.1716 / 1.1716 = 1.
        const auto kOverQ = K / q;
        N = 1.0 / (1.0 + kOverQ + K2);
        biquadA1 = 2.0 * (K2 - 1.0) * N;
        biquadA2 = (1.0 - kOverQ + K2) * N;
    }

    // Shelves and peak: cookbook terms with a 2 Hz floor.
    [[maybe_unused]] double cosW0 = 0.0, sinW0 = 0.0, A = 0.0, alpha = 0.0;

    if constexpr (isCookbook (Mode))
    {
        // Frequencies under 2 Hz are raised to 2 Hz before w0 = 2 pi f / fs.
        const auto w0 = 2.0 * std::numbers::pi * std::max (frequency, 2.0) / sampleRate;
        cosW0 = ZRTIIRCoefficients::rationalCos (w0);
        sinW0 = ZRTIIRCoefficients::rationalSin (w0);
        // gain is linear here and A is its square root. A gain of 0, a negative gain or NaN gives
        // A = 0.
        A = gain > 0.0 ? std::sqrt (gain) : 0.0;
        alpha = sinW0 / (2.0 * q);
    }

    if constexpr (Mode == ZRTFilterMode::Lowpass)
    {
        s.b0 = K2 * N; s.b1 = 2.0 * s.b0; s.b2 = s.b0; s.a1 = biquadA1; s.a2 = biquadA2;
    }
    else if constexpr (Mode == ZRTFilterMode::Bandpass)
    {
        s.b0 = K * N; s.b1 = 0.0; s.b2 = -K * N; s.a1 = biquadA1; s.a2 = biquadA2;
    }
    else if constexpr (Mode == ZRTFilterMode::Highpass)
    {
        s.b0 = N; s.b1 = -2.0 * N; s.b2 = N; s.a1 = biquadA1; s.a2 = biquadA2;
    }
    else if constexpr (Mode == ZRTFilterMode::Notch)
    {
        s.b0 = (1.0 + K2) * N; s.b1 = 2.0 * (K2 - 1.0) * N; s.b2 = s.b0; s.a1 = biquadA1; s.a2 = biquadA2;
    }
    else if constexpr (Mode == ZRTFilterMode::Peak)
    {
        // A = 0 (gain 0) would divide by zero: treat it as the smallest positive gain.
        const auto a = A > 0.0 ? A : 1.0e-12;
        // At gain 1 (A = 1) numerator and denominator match term for term, so the section passes
        // the signal unchanged.
        const auto a0 = 1.0 + alpha / a;
        s.b0 = (1.0 + alpha * a) / a0; s.b1 = -2.0 * cosW0 / a0; s.b2 = (1.0 - alpha * a) / a0;
        s.a1 = s.b1; s.a2 = (1.0 - alpha / a) / a0;
    }
    else if constexpr (Mode == ZRTFilterMode::LowShelf)
    {
        // As with the peak, A = 1 gives b terms equal to a terms, a flat response.
        const auto beta = sinW0 * std::sqrt (A) / q;
        const auto a0 = (A + 1.0) + (A - 1.0) * cosW0 + beta;
        s.b0 = A * ((A + 1.0) - (A - 1.0) * cosW0 + beta) / a0;
        s.b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW0) / a0;
        s.b2 = A * ((A + 1.0) - (A - 1.0) * cosW0 - beta) / a0;
        s.a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW0) / a0;
        s.a2 = ((A + 1.0) + (A - 1.0) * cosW0 - beta) / a0;
    }
    else if constexpr (Mode == ZRTFilterMode::HighShelf)
    {
        const auto beta = sinW0 * std::sqrt (A) / q;
        const auto a0 = (A + 1.0) - (A - 1.0) * cosW0 + beta;
        s.b0 = A * ((A + 1.0) + (A - 1.0) * cosW0 + beta) / a0;
        s.b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW0) / a0;
        s.b2 = A * ((A + 1.0) + (A - 1.0) * cosW0 - beta) / a0;
        s.a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW0) / a0;
        s.a2 = ((A + 1.0) - (A - 1.0) * cosW0 - beta) / a0;
    }
    else if constexpr (Mode == ZRTFilterMode::BandpassUnityPeak)
    {
        s.b0 = (K / q) * N; s.b1 = 0.0; s.b2 = -s.b0; s.a1 = biquadA1; s.a2 = biquadA2;
    }
    else if constexpr (Mode == ZRTFilterMode::Allpass)
    {
        // The numerator is the denominator reversed (b0 = a2, b1 = a1, b2 = 1), which keeps |H| at
        // 1 for every frequency.
        s.a1 = biquadA1; s.a2 = biquadA2; s.b0 = s.a2; s.b1 = s.a1; s.b2 = 1.0;
    }
    else if constexpr (Mode == ZRTFilterMode::OnePoleLowpass)
    {
        // b2 and a2 are zeroed, and order 1 keeps magnitudeFrom from reading them. At DC, b0 + b1
        // and 1 + a1 both equal 2K/(K+1), a gain of 1.
        s.b0 = s.b1 = K / (K + 1.0); s.a1 = (K - 1.0) / (K + 1.0); s.a2 = s.b2 = 0.0;
    }
    else if constexpr (Mode == ZRTFilterMode::OnePoleHighpass)
    {
        s.b0 = 1.0 / (K + 1.0); s.b1 = -s.b0; s.a1 = (K - 1.0) / (K + 1.0); s.a2 = s.b2 = 0.0;
    }
    else if constexpr (Mode == ZRTFilterMode::OnePoleAllpass)
    {
        // b0 equals a1 and b1 is 1: the first-order reversed denominator.
        s.b0 = (K - 1.0) / (K + 1.0); s.b1 = 1.0; s.a1 = (K - 1.0) / (K + 1.0); s.a2 = s.b2 = 0.0;
    }

    return s;
}

// Entry i comes from frequencies[i], qs[i] and gains[i], widened to double, through the same
// sectionFor as setCoefficients.
template <ZRTFilterMode Mode>
void computeRunFor (double sampleRate, const float* frequencies, const float* qs, const float* gains, int count,
                    ZRTIIRCoefficientRun& run) noexcept
{
    for (int i = 0; i < count; ++i)
    {
        const auto s = sectionFor<Mode> (sampleRate, (double) frequencies[i], (double) qs[i], (double) gains[i]);
        run.b0[i] = s.b0;
        run.b1[i] = s.b1;
        run.b2[i] = s.b2;
        run.a1[i] = s.a1;
        run.a2[i] = s.a2;
    }
}

/** Calls fn with the mode as a compile-time constant. */
template <typename Fn>
void withMode (ZRTFilterMode mode, Fn&& fn) noexcept
{
    using M = ZRTFilterMode;

    // A value outside the enum matches no case and fn is never called; computeRun then leaves the
    // run untouched.
    switch (mode)
    {
        case M::Lowpass:            fn (std::integral_constant<M, M::Lowpass> {}); break;
        case M::Bandpass:           fn (std::integral_constant<M, M::Bandpass> {}); break;
        case M::Highpass:           fn (std::integral_constant<M, M::Highpass> {}); break;
        case M::Notch:              fn (std::integral_constant<M, M::Notch> {}); break;
        case M::Peak:               fn (std::integral_constant<M, M::Peak> {}); break;
        case M::LowShelf:           fn (std::integral_constant<M, M::LowShelf> {}); break;
        case M::HighShelf:          fn (std::integral_constant<M, M::HighShelf> {}); break;
        case M::BandpassUnityPeak:  fn (std::integral_constant<M, M::BandpassUnityPeak> {}); break;
        case M::Allpass:            fn (std::integral_constant<M, M::Allpass> {}); break;
        case M::OnePoleLowpass:     fn (std::integral_constant<M, M::OnePoleLowpass> {}); break;
        case M::OnePoleHighpass:    fn (std::integral_constant<M, M::OnePoleHighpass> {}); break;
        case M::OnePoleAllpass:     fn (std::integral_constant<M, M::OnePoleAllpass> {}); break;
    }
}
} // namespace

void ZRTIIRCoefficients::setCoefficients (ZRTFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept
{
    // On rejected inputs the previous coefficients and order stay in place.
    if (! acceptsInputs (mode, sampleRate, frequency, q))
        return;

    withMode (mode, [&] (auto m)
    {
        const auto s = sectionFor<decltype (m)::value> (sampleRate, frequency, q, gain);
        b0 = s.b0; b1 = s.b1; b2 = s.b2; a1 = s.a1; a2 = s.a2;
    });

    // Set after the coefficients; the magnitude functions read it to choose the terms.
    order = orderOf (mode);
}

void ZRTIIRCoefficients::computeRun (ZRTFilterMode mode, double sampleRate, const float* frequencies, const float* qs,
                                     const float* gains, int count, ZRTIIRCoefficientRun& run) noexcept
{
    // A negative count writes nothing, and a count above capacity writes only capacity entries.
    count = std::clamp (count, 0, ZRTIIRCoefficientRun::capacity);

    withMode (mode, [&] (auto m) { computeRunFor<decltype (m)::value> (sampleRate, frequencies, qs, gains, count, run); });
}

namespace
{
/** |H|^2 from the unit-circle point u = (c, s) for a section of the given order. */
template <typename T>
T magnitudeFrom (const ZRTIIRCoefficients& k, T c, T s) noexcept
{
    // u^2 by complex multiplication.
    const T c2 = c * c - s * s;
    // u^2 = (c^2 - s^2, 2cs), used for the z^-2 terms.
    const T s2 = T (2.0) * c * s;

    T numRe (k.b0), numIm (0.0), denRe (1.0), denIm (0.0);

    if (k.order >= 1)
    {
        numRe = numRe + T (k.b1) * c;  numIm = numIm + T (k.b1) * s;
        denRe = denRe + T (k.a1) * c;  denIm = denIm + T (k.a1) * s;
    }

    if (k.order >= 2)
    {
        numRe = numRe + T (k.b2) * c2; numIm = numIm + T (k.b2) * s2;
        denRe = denRe + T (k.a2) * c2; denIm = denIm + T (k.a2) * s2;
    }

    // |numerator|^2 / |denominator|^2; callers take the square root.
    return (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
}

// Called once per element, so Multiply or Add can combine several sections' responses in one
// array.
void writeMagnitude (double& element, double magnitude, ZRTIIRCoefficients::MagnitudeWriteMode mode) noexcept
{
    switch (mode)
    {
        case ZRTIIRCoefficients::MagnitudeWriteMode::Replace:  element = magnitude; break;
        case ZRTIIRCoefficients::MagnitudeWriteMode::Add:      element += magnitude; break;
        case ZRTIIRCoefficients::MagnitudeWriteMode::Multiply: element *= magnitude; break;
    }
}
} // namespace

double ZRTIIRCoefficients::getMagnitudeForFrequency (double frequency, double sampleRate) const noexcept
{
    double magnitude = 0.0;
    // With count 1 the paired loop cannot run, so this goes through the scalar loop.
    getMagnitudeForFrequencyArray (&frequency, &magnitude, 1, sampleRate, MagnitudeWriteMode::Replace);
    return magnitude;
}

void ZRTIIRCoefficients::getMagnitudeForFrequencyArray (const double* frequencies, double* magnitudes, unsigned long count,
                                                        double sampleRate, MagnitudeWriteMode mode) const noexcept
{
    if (frequencies == nullptr || magnitudes == nullptr)
        return;

    // The negative scale maps f to u = e^(-j 2 pi f / fs); at 48 kHz, 12 kHz gives c = 0 and s =
    // -1. A sample rate of zero or below makes scale 0, so every frequency gets the DC magnitude.
    const auto scale = sampleRate > 0.0 ? -2.0 * std::numbers::pi / sampleRate : 0.0;
    unsigned long i = 0;

#if PELLIX_FILTER_XSIMD
    using Batch = xsimd::batch<double, xsimd::sse2>;
    static_assert (Batch::size == 2);

    // Two frequencies per step; an odd count leaves the last one to the scalar loop.
    for (; i + 2 <= count; i += 2)
    {
        const auto f = Batch::load_unaligned (frequencies + i);
        const auto w = f * Batch (scale);
        auto [s, c] = xsimd::sincos (w);

        // Exactly 0 Hz is u = 1.
        const auto atZero = f == Batch (0.0);
        c = xsimd::select (atZero, Batch (1.0), c);
        s = xsimd::select (atZero, Batch (0.0), s);

        // Both results are stored first and then written one by one, so the write mode applies to
        // each element.
        alignas (16) double squared[2];
        xsimd::sqrt (magnitudeFrom (*this, c, s)).store_aligned (squared);
        writeMagnitude (magnitudes[i], squared[0], mode);
        writeMagnitude (magnitudes[i + 1], squared[1], mode);
    }
#endif

    // The tail after the pairs, or every frequency when xsimd is off.
    for (; i < count; ++i)
    {
        const auto w = frequencies[i] * scale;
        const auto c = frequencies[i] == 0.0 ? 1.0 : std::cos (w);
        const auto s = frequencies[i] == 0.0 ? 0.0 : std::sin (w);
        writeMagnitude (magnitudes[i], std::sqrt (magnitudeFrom (*this, c, s)), mode);
    }
}

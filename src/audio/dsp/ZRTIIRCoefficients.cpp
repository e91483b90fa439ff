#include "audio/dsp/ZRTIIRCoefficients.h"

#include <algorithm>
#include <cmath>

#if __has_include(<xsimd/xsimd.hpp>) && defined(__SSE2__)
 #include <xsimd/xsimd.hpp>
 #define PELLIX_FILTER_XSIMD 1
#else
 #define PELLIX_FILTER_XSIMD 0
#endif

namespace
{
constexpr double pi = 3.14159265358979323846;
} // namespace

double ZRTIIRCoefficients::rationalTan (double x) noexcept
{
    const auto x2 = x * x, x4 = x2 * x2, x6 = x4 * x2;
    return x * (135135.0 - 17325.0 * x2 + 378.0 * x4 - x6) / (135135.0 - 62370.0 * x2 + 3150.0 * x4 - 28.0 * x6);
}

double ZRTIIRCoefficients::rationalCos (double w) noexcept
{
    const auto w2 = w * w, w4 = w2 * w2, w6 = w4 * w2;
    return (39251520.0 - 18471600.0 * w2 + 1075032.0 * w4 - 14615.0 * w6)
         / (39251520.0 + 1154160.0 * w2 + 16632.0 * w4 + 127.0 * w6);
}

double ZRTIIRCoefficients::rationalSin (double w) noexcept
{
    const auto w2 = w * w, w4 = w2 * w2, w6 = w4 * w2;
    return w * (11511339840.0 - 1640635920.0 * w2 + 52785432.0 * w4 - 479249.0 * w6)
         / (11511339840.0 + 277920720.0 * w2 + 3177720.0 * w4 + 18361.0 * w6);
}

std::int64_t ZRTIIRCoefficients::orderOf (ZRTFilterMode mode) noexcept
{
    const auto m = (int) mode;
    return m >= 0 && m <= 8 ? 2 : (m >= 9 && m <= 11 ? 1 : 0);
}

void ZRTIIRCoefficients::setCoefficients (ZRTFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept
{
    const auto m = (int) mode;

    if (m < 0 || m > 11 || ! (sampleRate > 0.0) || ! (q > 0.0) || ! std::isfinite (frequency))
        return;

    const auto K = rationalTan (pi * frequency / sampleRate);
    const auto K2 = K * K;

    // The tan-form biquad terms; the one-poles do without them.
    double N = 0.0, biquadA1 = 0.0, biquadA2 = 0.0;

    if (m <= 8 && mode != ZRTFilterMode::Peak && mode != ZRTFilterMode::LowShelf && mode != ZRTFilterMode::HighShelf)
    {
        const auto kOverQ = K / q;
        N = 1.0 / (1.0 + kOverQ + K2);
        biquadA1 = 2.0 * (K2 - 1.0) * N;
        biquadA2 = (1.0 - kOverQ + K2) * N;
    }

    // Shelves and peak: cookbook terms with a 2 Hz floor. Only those modes pay for them (the
    // filters recompute their sets every sample while a parameter ramps).
    double cosW0 = 0.0, sinW0 = 0.0, A = 0.0, alpha = 0.0;

    if (mode == ZRTFilterMode::Peak || mode == ZRTFilterMode::LowShelf || mode == ZRTFilterMode::HighShelf)
    {
        const auto w0 = 2.0 * pi * std::max (frequency, 2.0) / sampleRate;
        cosW0 = rationalCos (w0);
        sinW0 = rationalSin (w0);
        A = gain > 0.0 ? std::sqrt (gain) : 0.0;
        alpha = sinW0 / (2.0 * q);
    }

    switch (mode)
    {
        case ZRTFilterMode::Lowpass:
            b0 = K2 * N; b1 = 2.0 * b0; b2 = b0; a1 = biquadA1; a2 = biquadA2;
            break;
        case ZRTFilterMode::Bandpass:
            b0 = K * N; b1 = 0.0; b2 = -K * N; a1 = biquadA1; a2 = biquadA2;
            break;
        case ZRTFilterMode::Highpass:
            b0 = N; b1 = -2.0 * N; b2 = N; a1 = biquadA1; a2 = biquadA2;
            break;
        case ZRTFilterMode::Notch:
            b0 = (1.0 + K2) * N; b1 = 2.0 * (K2 - 1.0) * N; b2 = b0; a1 = biquadA1; a2 = biquadA2;
            break;
        case ZRTFilterMode::Peak:
        {
            // A = 0 (gain 0) would divide by zero: treat it as the smallest positive gain.
            const auto a = A > 0.0 ? A : 1.0e-12;
            const auto a0 = 1.0 + alpha / a;
            b0 = (1.0 + alpha * a) / a0; b1 = -2.0 * cosW0 / a0; b2 = (1.0 - alpha * a) / a0;
            a1 = b1; a2 = (1.0 - alpha / a) / a0;
            break;
        }
        case ZRTFilterMode::LowShelf:
        {
            const auto beta = sinW0 * std::sqrt (A) / q;
            const auto a0 = (A + 1.0) + (A - 1.0) * cosW0 + beta;
            b0 = A * ((A + 1.0) - (A - 1.0) * cosW0 + beta) / a0;
            b1 = 2.0 * A * ((A - 1.0) - (A + 1.0) * cosW0) / a0;
            b2 = A * ((A + 1.0) - (A - 1.0) * cosW0 - beta) / a0;
            a1 = -2.0 * ((A - 1.0) + (A + 1.0) * cosW0) / a0;
            a2 = ((A + 1.0) + (A - 1.0) * cosW0 - beta) / a0;
            break;
        }
        case ZRTFilterMode::HighShelf:
        {
            const auto beta = sinW0 * std::sqrt (A) / q;
            const auto a0 = (A + 1.0) - (A - 1.0) * cosW0 + beta;
            b0 = A * ((A + 1.0) + (A - 1.0) * cosW0 + beta) / a0;
            b1 = -2.0 * A * ((A - 1.0) + (A + 1.0) * cosW0) / a0;
            b2 = A * ((A + 1.0) + (A - 1.0) * cosW0 - beta) / a0;
            a1 = 2.0 * ((A - 1.0) - (A + 1.0) * cosW0) / a0;
            a2 = ((A + 1.0) - (A - 1.0) * cosW0 - beta) / a0;
            break;
        }
        case ZRTFilterMode::BandpassUnityPeak:
            b0 = (K / q) * N; b1 = 0.0; b2 = -b0; a1 = biquadA1; a2 = biquadA2;
            break;
        case ZRTFilterMode::Allpass:
            a1 = biquadA1; a2 = biquadA2; b0 = a2; b1 = a1; b2 = 1.0;
            break;
        case ZRTFilterMode::OnePoleLowpass:
            b0 = b1 = K / (K + 1.0); a1 = (K - 1.0) / (K + 1.0); a2 = b2 = 0.0;
            break;
        case ZRTFilterMode::OnePoleHighpass:
            b0 = 1.0 / (K + 1.0); b1 = -b0; a1 = (K - 1.0) / (K + 1.0); a2 = b2 = 0.0;
            break;
        case ZRTFilterMode::OnePoleAllpass:
            b0 = (K - 1.0) / (K + 1.0); b1 = 1.0; a1 = (K - 1.0) / (K + 1.0); a2 = b2 = 0.0;
            break;
    }

    order = orderOf (mode);
}

namespace
{
/** |H|^2 from the unit-circle point u = (c, s) for a section of the given order. */
template <typename T>
T magnitudeFrom (const ZRTIIRCoefficients& k, T c, T s) noexcept
{
    // u^2 by complex multiplication.
    const T c2 = c * c - s * s;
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

    return (numRe * numRe + numIm * numIm) / (denRe * denRe + denIm * denIm);
}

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
    getMagnitudeForFrequencyArray (&frequency, &magnitude, 1, sampleRate, MagnitudeWriteMode::Replace);
    return magnitude;
}

void ZRTIIRCoefficients::getMagnitudeForFrequencyArray (const double* frequencies, double* magnitudes, unsigned long count,
                                                        double sampleRate, MagnitudeWriteMode mode) const noexcept
{
    if (frequencies == nullptr || magnitudes == nullptr)
        return;

    const auto scale = sampleRate > 0.0 ? -2.0 * pi / sampleRate : 0.0;
    unsigned long i = 0;

#if PELLIX_FILTER_XSIMD
    using Batch = xsimd::batch<double, xsimd::sse2>;
    static_assert (Batch::size == 2);

    for (; i + 2 <= count; i += 2)
    {
        const auto f = Batch::load_unaligned (frequencies + i);
        const auto w = f * Batch (scale);
        auto [s, c] = xsimd::sincos (w);

        // Exactly 0 Hz is u = 1.
        const auto atZero = f == Batch (0.0);
        c = xsimd::select (atZero, Batch (1.0), c);
        s = xsimd::select (atZero, Batch (0.0), s);

        alignas (16) double squared[2];
        xsimd::sqrt (magnitudeFrom (*this, c, s)).store_aligned (squared);
        writeMagnitude (magnitudes[i], squared[0], mode);
        writeMagnitude (magnitudes[i + 1], squared[1], mode);
    }
#endif

    for (; i < count; ++i)
    {
        const auto w = frequencies[i] * scale;
        const auto c = frequencies[i] == 0.0 ? 1.0 : std::cos (w);
        const auto s = frequencies[i] == 0.0 ? 0.0 : std::sin (w);
        writeMagnitude (magnitudes[i], std::sqrt (magnitudeFrom (*this, c, s)), mode);
    }
}

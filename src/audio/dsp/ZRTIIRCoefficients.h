#pragma once

#include "audio/dsp/ZRTFilterMode.h"

#include <cmath>
#include <cstdint>

/** The coefficient sets of a run of consecutive samples, one array per coefficient, so that the
    sets of a run can be computed side by side and a section can step through them. A plain value
    type meant for the stack (about 1.3 kB). */
struct ZRTIIRCoefficientRun
{
    static constexpr int capacity = 32;

    alignas (16) double b0[capacity];
    alignas (16) double b1[capacity];
    alignas (16) double b2[capacity];
    alignas (16) double a1[capacity];
    alignas (16) double a2[capacity];
};

/** One second- or first-order section: H(z) = (b0 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2).
    A plain value type in double precision; a new set is the identity (order 0). */
class ZRTIIRCoefficients
{
public:
    enum class MagnitudeWriteMode : int { Replace = 0, Add = 1, Multiply = 2 };

    ZRTIIRCoefficients() = default;

    /** Overwrites the set with the section for a mode (cookbook biquads and one-poles written in
        the prewarped tan form, with rational approximations of tan, sin and cos). A mode outside
        the table, a sample rate that is not positive or a Q that is not positive leaves the set
        unchanged. Any thread; never allocates. */
    void setCoefficients (ZRTFilterMode mode, double sampleRate, double frequency, double q, double gain) noexcept;

    /** The sets of count (at most the run's capacity) samples of one mode, each bit for bit the
        set setCoefficients gives for that sample's frequency, Q and gain. Only for inputs that
        setCoefficients accepts (a mode in the table, positive sample rate, positive Q, finite
        frequency: see acceptsInputs); the caller keeps the order (orderOf). Any thread; never
        allocates. */
    static void computeRun (ZRTFilterMode mode, double sampleRate, const float* frequencies, const float* qs,
                            const float* gains, int count, ZRTIIRCoefficientRun& run) noexcept;

    /** True when setCoefficients would compute a set for these inputs rather than leave it. */
    static bool acceptsInputs (ZRTFilterMode mode, double sampleRate, double frequency, double q) noexcept
    {
        const auto m = (int) mode;
        return m >= 0 && m <= 11 && sampleRate > 0.0 && q > 0.0 && std::isfinite (frequency);
    }

    /** |H| at each frequency (Hz), stored, added or multiplied into magnitudes by the write mode.
        Two frequencies are evaluated per step. */
    void getMagnitudeForFrequencyArray (const double* frequencies, double* magnitudes, unsigned long count,
                                        double sampleRate, MagnitudeWriteMode mode) const noexcept;

    /** |H| at one frequency. */
    double getMagnitudeForFrequency (double frequency, double sampleRate) const noexcept;

    /** The rational tan used for K = tan(pi f / fs). */
    static double rationalTan (double x) noexcept;
    static double rationalCos (double w) noexcept;
    static double rationalSin (double w) noexcept;

    static std::int64_t orderOf (ZRTFilterMode mode) noexcept;

    double a1 = 0.0, a2 = 0.0, b1 = 0.0, b2 = 0.0, b0 = 1.0;
    std::int64_t order = 0;
};

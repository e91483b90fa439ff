#pragma once

#include "audio/dsp/ZRTFilterMode.h"

#include <cstdint>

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

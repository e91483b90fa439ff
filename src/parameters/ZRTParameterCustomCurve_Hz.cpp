/*
 * Converts between a 0..1 position and a value on an exponential curve with base 10^k, and back
 * again. The two static conversions invert each other. from0to1 and to0to1 wrap them as double
 * lambdas that capture the factor, and makeRange gives both to a NormalisableRange, so positions
 * follow this curve rather than the range's skew.
 */
#include "parameters/ZRTParameterCustomCurve_Hz.h"

#include <cmath>

namespace
{
float basePower (float k) noexcept
{
    // Exact for the whole factors in use (1000 for 3, 100 for 2).
    return std::pow (10.0f, k);
}
} // namespace

ZRTParameterCustomCurve_Hz::ZRTParameterCustomCurve_Hz (float curveFactor)
    : mCurveFactor (curveFactor) {}

float ZRTParameterCustomCurve_Hz::convertFrom0to1 (float k, float s, float e, float p) noexcept
{
    const auto b = basePower (k);

    // For a range starting at or above 0, with k 3 over 0.01..20, p 0.5 gives 0.01 + 19.99 *
    // (31.62 - 1) / 999, about 0.62.
    if (s >= 0.0f)
        return s + (e - s) * (std::pow (b, p) - 1.0f) / (b - 1.0f);

    // For a range that straddles 0, p 0.5 lands on 0. The upper half rises to e and the lower half
    // falls to s along the same curve, mirrored.
    if (e > 0.0f)
    {
        if (p > 0.5f)
            return e * (std::pow (b, 2.0f * p - 1.0f) - 1.0f) / (b - 1.0f);
        return s * (std::pow (b, 1.0f - 2.0f * p) - 1.0f) / (b - 1.0f);
    }

    return 0.0f;
}

float ZRTParameterCustomCurve_Hz::convertTo0to1 (float k, float s, float e, float v) noexcept
{
    const auto m = basePower (k) - 1.0f;

    if (s >= 0.0f)
        return std::log10 ((v - s) / (e - s) * m + 1.0f) / k;

    if (e > 0.0f)
    {
        // The sign of the value picks the half, and each half is scaled by its own end before
        // being mapped back around 0.5.
        const auto q = v >= 0.0f ? std::log10 (v / e * m + 1.0f)
                                 : -std::log10 (v / s * m + 1.0f);
        return q / k * 0.5f + 0.5f;
    }

    return 0.0f;
}

ZRTParameterCustomCurve_Hz::RemapFunction ZRTParameterCustomCurve_Hz::from0to1() const
{
    return [k = mCurveFactor] (double start, double end, double proportion)
    {
        return static_cast<double> (convertFrom0to1 (k, static_cast<float> (start), static_cast<float> (end), static_cast<float> (proportion)));
    };
}

ZRTParameterCustomCurve_Hz::RemapFunction ZRTParameterCustomCurve_Hz::to0to1() const
{
    return [k = mCurveFactor] (double start, double end, double value)
    {
        return static_cast<double> (convertTo0to1 (k, static_cast<float> (start), static_cast<float> (end), static_cast<float> (value)));
    };
}

juce::NormalisableRange<double> ZRTParameterCustomCurve_Hz::makeRange (float start, float end) const
{
    return { static_cast<double> (start), static_cast<double> (end), from0to1(), to0to1() };
}

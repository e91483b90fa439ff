#include "parameters/ZRTMapping.h"

#include <cmath>

double Mapping::snap (double mappedValue) const noexcept
{
    if (std::isnan (mappedValue))
        mappedValue = static_cast<double> (defaultValue);
    else if (std::isinf (mappedValue))
        return mappedValue > 0.0 ? range.end : range.start;

    const auto snapped = range.snapToLegalValue (mappedValue);
    // A custom snapping function may answer anything; never hand NaN on.
    return std::isfinite (snapped) ? snapped : range.start;
}

double Mapping::toMapped (double normalisedValue) const noexcept
{
    return toMapped (normalisedValue, getDefaultNormalised());
}

double Mapping::toMapped (double normalisedValue, float defaultNormalised) const noexcept
{
    if (std::isnan (normalisedValue))
        return snap (static_cast<double> (defaultValue));
    if (std::isinf (normalisedValue))
        normalisedValue = normalisedValue > 0.0 ? 1.0 : 0.0;

    // The default's position is stored as a float; read back, it stands for the default itself
    // rather than for a value one rounding step away (0 dB, not -1.4e-6 dB).
    if (static_cast<float> (normalisedValue) == defaultNormalised)
        return snap (static_cast<double> (defaultValue));

    return snap (range.convertFrom0to1 (normalisedValue));
}

double Mapping::toNormalised (double mappedValue) const noexcept
{
    if (std::isnan (mappedValue))
        mappedValue = static_cast<double> (defaultValue);

    const auto limited = mappedValue < range.start ? range.start : juce::jmin (mappedValue, range.end);
    const auto normalised = range.convertTo0to1 (limited);
    if (! std::isfinite (normalised))
        return 0.0;
    return juce::jlimit (0.0, 1.0, normalised);
}

float Mapping::getDefaultNormalised() const noexcept
{
    return static_cast<float> (toNormalised (static_cast<double> (defaultValue)));
}

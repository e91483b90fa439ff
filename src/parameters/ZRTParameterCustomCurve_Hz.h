#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>

/** The skewed frequency curve of the Hz mappings: with factor k, position p maps to
    start + (end - start) * (10^(k p) - 1) / (10^k - 1). Ranges that straddle 0 map the lower
    half onto the negative side. Works in single precision; stateless once built. */
class ZRTParameterCustomCurve_Hz
{
public:
    using RemapFunction = std::function<double (double rangeStart, double rangeEnd, double value)>;

    explicit ZRTParameterCustomCurve_Hz (float curveFactor);

    RemapFunction from0to1() const;
    RemapFunction to0to1() const;

    static float convertFrom0to1 (float k, float start, float end, float proportion) noexcept;
    static float convertTo0to1 (float k, float start, float end, float value) noexcept;

    /** A range over start..end built with this curve (interval 0, skew 1, no snapping). */
    juce::NormalisableRange<double> makeRange (float start, float end) const;

private:
    float mCurveFactor;
};

#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <optional>

/** One value mapping of a parameter: the unit, the range that turns the normalised value
    (0..1) into a value in that unit and back, the default, and the text converters. Two
    mappings are the same mapping when their names are equal.

    A mapping is immutable once its parameter is built, so the const helpers below may be
    called from any thread, the audio thread included (they neither allocate nor lock). */
struct Mapping
{
    juce::String name;
    float rangeStart = 0.0f;
    float rangeEnd = 1.0f;
    float interval = 0.0f;
    /** The range's skew, or the curve factor of a frequency curve. */
    float skew = 1.0f;
    float defaultValue = 0.0f;
    juce::NormalisableRange<double> range;
    std::function<juce::String (float value, bool withUnit)> valueToText;
    std::function<juce::String (float value)> unitName;
    /** The value a user's text gives in this mapping's units; none when the text holds no
        number the mapping can read, which leaves a parameter as it was. */
    std::function<std::optional<float> (const juce::String& text)> textToValue;

    /** The range's own snapping rule (snapping function, else the interval grid), then limited
        to start..end. NaN snaps to the mapping's default, infinities to the range's ends. */
    double snap (double mappedValue) const noexcept;

    /** Normalised value to the snapped value in this mapping's units. NaN gives the default,
        infinities the ends, the default's own (float) position exactly the default. Finite
        values outside 0..1 are not limited before the conversion. */
    double toMapped (double normalisedValue) const noexcept;

    /** The same, with the default's position from a caller that keeps it (finding it costs a
        conversion, which the audio thread need not pay on every call). */
    double toMapped (double normalisedValue, float defaultNormalised) const noexcept;

    /** Value in this mapping's units to 0..1: limited to start..end, converted, limited to
        0..1. NaN gives the default's position. */
    double toNormalised (double mappedValue) const noexcept;

    /** The default converted to 0..1. */
    float getDefaultNormalised() const noexcept;
};

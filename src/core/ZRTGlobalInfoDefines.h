#pragma once

#include <juce_core/juce_core.h>

#include <array>

/** Keys and constant tables of the global settings. */
namespace ZRTGlobalInfoDefines
{
inline const juce::Identifier GLOBAL_INFO { "GLOBAL_INFO" };
inline const juce::Identifier TOOLTIP_STATE { "TOOLTIP_STATE" };
inline const juce::Identifier FRAME_RATE_INDEX { "FRAME_RATE_INDEX" };
inline const juce::Identifier CRASH_LOG { "CRASH_LOG" };
inline const juce::Identifier ENABLE_OPEN_GL { "ENABLE_OPEN_GL" };
inline const juce::Identifier LOG_LEVEL { "LOG_LEVEL" };
inline const juce::Identifier POINT_TO_STAGING { "POINT_TO_STAGING" };
inline const juce::Identifier EDITOR_SCALE_FACTOR { "EDITOR_SCALE_FACTOR" };
inline const juce::Identifier DEV_FEATURES_MODE { "DEV_FEATURES_MODE" };
inline const juce::Identifier DEV_FEATURES_VALUE_TREE { "DEV_FEATURES_VALUE_TREE" };

/** Frames per second, indexed by FRAME_RATE_INDEX. */
inline constexpr std::array<double, 3> FRAME_RATES { 15.0, 30.0, 60.0 };
inline const juce::StringArray FRAME_RATE_STRINGS { "Low", "Medium", "High" };
inline constexpr std::array<double, 11> EDITOR_SCALE_FACTORS { 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0 };

/** FRAME_RATE_INDEX read from a stored value, clamped to the table (a text that is not a
    number counts as 0, as the framework reads it; huge numbers do not wrap around). */
inline int clampFrameRateIndex (const juce::var& value)
{
    constexpr auto last = static_cast<juce::int64> (FRAME_RATES.size()) - 1;

    // A double (a binding may store one) is clamped before it is converted: converting a huge or
    // non-finite double to an integer is undefined. NaN counts as 0.
    if (value.isDouble())
    {
        const auto number = static_cast<double> (value);
        return number >= 0.0 ? static_cast<int> (juce::jmin (number, static_cast<double> (last))) : 0;
    }

    const auto index = value.isString() ? value.toString().getLargeIntValue() : static_cast<juce::int64> (value);
    return static_cast<int> (juce::jlimit<juce::int64> (0, last, index));
}
} // namespace ZRTGlobalInfoDefines

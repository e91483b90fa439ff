#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

/** The value-text converters of the value mappings. Each holds a copy of its mapping's range
    and is callable in the three signatures of `Mapping` (value to text, unit name, text to
    value), so one converter object serves all three function members.

    Text is read by its leading number (white space, sign, digits, point, exponent, or the words
    inf / nan). A text without a number ("abc", "", "dB") gives no value, so that what a user
    mistyped leaves the parameter as it was; a NaN read from text counts as no number.
    All clamping is done in single precision with the range's start and end.
    Message thread or any other thread: they only touch their own copy. */
class ZRTTextToValueBase
{
public:
    /** The leading number of a text; none when the text does not start with one or reads NaN. */
    static std::optional<double> readNumber (const juce::String& text);
    /** Fixed-point text with exactly `decimals` digits after the point. */
    static juce::String fixed (double value, int decimals);
    /** A whole number, rounded half away from zero, written without a point. */
    static juce::String whole (double value);
};

class ZRTTextToValue_Decibel : public ZRTTextToValueBase
{
public:
    explicit ZRTTextToValue_Decibel (juce::NormalisableRange<double> range);

    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    std::optional<float> operator() (const juce::String& text) const;

    juce::NormalisableRange<double> mRange;
    /** At or below this level the text is minus infinity. */
    float minusInfinityDb = -60.0f;
};

class ZRTTextToValue_Percent : public ZRTTextToValueBase
{
public:
    explicit ZRTTextToValue_Percent (juce::NormalisableRange<double> range);

    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    std::optional<float> operator() (const juce::String& text) const;

    juce::NormalisableRange<double> mRange;
};

/** Percent of the range's span (0.99 of 0..0.99 is 100%). */
class ZRTTextToValue_PercentScaled : public ZRTTextToValueBase
{
public:
    explicit ZRTTextToValue_PercentScaled (juce::NormalisableRange<double> range);

    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    std::optional<float> operator() (const juce::String& text) const;

    juce::NormalisableRange<double> mRange;
};

class ZRTTextToValue_Hz : public ZRTTextToValueBase
{
public:
    explicit ZRTTextToValue_Hz (juce::NormalisableRange<double> range);

    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    std::optional<float> operator() (const juce::String& text) const;

    juce::NormalisableRange<double> mRange;
};

/** Tempo divisions by their labels in ZRTTimeDivisionInvertedStrings, longest first. */
class ZRTTextToValue_SyncRateInverted : public ZRTTextToValueBase
{
public:
    explicit ZRTTextToValue_SyncRateInverted (juce::NormalisableRange<double> range);

    juce::String operator() (float value, bool withUnit) const;
    juce::String operator() (float value) const;
    /** The index of the label equal to the text (case and spaces ignored); else 0 when the text
        starts with a number ("1/256"), no value when it does not. Not clamped. */
    std::optional<float> operator() (const juce::String& text) const;

    juce::NormalisableRange<double> mRange;
};

/** The 31 labels of the tempo divisions, longest first ("32 Bar" .. "1/128"). */
extern const juce::StringArray ZRTTimeDivisionInvertedStrings;

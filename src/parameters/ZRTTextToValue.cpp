/*
 * Converts parameter values to display text and reads typed text back, once for each unit:
 * decibels, percent, percent of span, hertz and tempo divisions. Every converter reads text
 * through `readNumber` and clamps with `clampToRange`, except the percent-of-span converter, which
 * clamps the typed number to 0..100 before mapping it onto the range, and the division converter,
 * which matches labels and never clamps. Formatting relies on the shared helpers `fixed` and
 * `whole`.
 */
#include "parameters/ZRTTextToValue.h"

#include "definitions/ZRTSpecialCharacters.h"

#include <cmath>

namespace
{
float clampToRange (double value, const juce::NormalisableRange<double>& range)
{
    // The range ends are cast to float, so the clamped result equals the float form of an end
    // exactly.
    const auto start = static_cast<float> (range.start);
    const auto end = static_cast<float> (range.end);
    const auto v = static_cast<float> (value);
    return v < start ? start : (v > end ? end : v);
}

const juce::String& infinitySymbol()
{
    return ZRTSpecialCharacters::InfinitySymbol;
}

/** Whether the text starts (after blanks) with an optional sign and the infinity sign, the way
    our own minus-infinity text is written. */
bool startsWithInfinitySign (const juce::String& text, bool& isNegative)
{
    auto t = text.trimStart();
    isNegative = t.startsWithChar ('-');
    // Only one leading sign is stripped, so "--∞" does not count as infinity.
    if (isNegative || t.startsWithChar ('+'))
        t = t.substring (1);
    return t.startsWith (infinitySymbol());
}
} // namespace

//==============================================================================
std::optional<double> ZRTTextToValueBase::readNumber (const juce::String& text)
{
    // Leading whitespace is skipped first. "12abc" reads as 12, while "abc" gives no value.
    const auto start = text.getCharPointer().findEndOfWhitespace();
    auto end = start;
    const auto value = juce::CharacterFunctions::readDoubleValue (end);

    // The reader leaves the pointer where it began when it finds no number, and answers 0.
    if (end == start || std::isnan (value))
        return std::nullopt;

    return value;
}

juce::String ZRTTextToValueBase::fixed (double value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String ZRTTextToValueBase::whole (double value)
{
    return juce::String (static_cast<long long> (std::round (value)));
}

//==============================================================================
ZRTTextToValue_Decibel::ZRTTextToValue_Decibel (juce::NormalisableRange<double> range)
    : mRange (std::move (range))
{
    // A range starting at -60.5 puts the threshold at -60, and one starting at -30 puts it at -30;
    // ranges starting above -24 keep -60.
    if (mRange.start <= -24.0)
        minusInfinityDb = static_cast<float> (std::trunc (static_cast<float> (mRange.start)));
}

juce::String ZRTTextToValue_Decibel::operator() (float value, bool withUnit) const
{
    const juce::String unit (withUnit ? " dB" : "");

    if (value <= minusInfinityDb)
        return "-" + infinitySymbol() + unit;

    // With one decimal, a small negative level can print as "-0.0", which the next line turns into
    // "0.0".
    auto text = fixed (static_cast<double> (value), 1);
    if (text == "-0.0")
        text = "0.0";
    return text + unit;
}

juce::String ZRTTextToValue_Decibel::operator() (float) const
{
    return "Decibels";
}

std::optional<float> ZRTTextToValue_Decibel::operator() (const juce::String& text) const
{
    // Our own minus-infinity text reads back as minus infinity, so a host's text round trip
    // keeps the level at the bottom of the range.
    bool negative = false;
    if (startsWithInfinitySign (text, negative))
        return clampToRange (negative ? -HUGE_VAL : HUGE_VAL, mRange);

    const auto number = readNumber (text);
    if (! number)
        return std::nullopt;

    return clampToRange (*number, mRange);
}

//==============================================================================
ZRTTextToValue_Percent::ZRTTextToValue_Percent (juce::NormalisableRange<double> range)
    : mRange (std::move (range)) {}

juce::String ZRTTextToValue_Percent::operator() (float value, bool withUnit) const
{
    // 0.25 becomes "25%", and the value is not clamped here.
    return whole (static_cast<double> (value * 100.0f)) + (withUnit ? "%" : "");
}

juce::String ZRTTextToValue_Percent::operator() (float) const
{
    return "Percent";
}

std::optional<float> ZRTTextToValue_Percent::operator() (const juce::String& text) const
{
    const auto number = readNumber (text);
    if (! number)
        return std::nullopt;

    // Typed percent is divided by 100, so "25" becomes 0.25 before clamping.
    return clampToRange (static_cast<double> (static_cast<float> (*number) / 100.0f), mRange);
}

//==============================================================================
ZRTTextToValue_PercentScaled::ZRTTextToValue_PercentScaled (juce::NormalisableRange<double> range)
    : mRange (std::move (range)) {}

juce::String ZRTTextToValue_PercentScaled::operator() (float value, bool withUnit) const
{
    const auto start = static_cast<float> (mRange.start);
    const auto end = static_cast<float> (mRange.end);
    const auto span = end - start;
    // For a range of 0..0.99, the value 0.495 gives 50%; a zero-width range always shows 0%.
    const auto percent = span != 0.0f ? (value - start) * 100.0f / span : 0.0f;
    return whole (static_cast<double> (percent)) + (withUnit ? "%" : "");
}

juce::String ZRTTextToValue_PercentScaled::operator() (float) const
{
    return "Percent";
}

std::optional<float> ZRTTextToValue_PercentScaled::operator() (const juce::String& text) const
{
    const auto read = readNumber (text);
    if (! read)
        return std::nullopt;

    const auto start = static_cast<float> (mRange.start);
    const auto end = static_cast<float> (mRange.end);
    // The typed percent is clamped to 0..100, so "150" maps to the range end.
    const auto number = juce::jlimit (0.0f, 100.0f, static_cast<float> (*read));
    return start + (end - start) * number / 100.0f;
}

//==============================================================================
ZRTTextToValue_Hz::ZRTTextToValue_Hz (juce::NormalisableRange<double> range)
    : mRange (std::move (range)) {}

juce::String ZRTTextToValue_Hz::operator() (float value, bool withUnit) const
{
    // Subnormal values and negative zero become a plain zero before formatting.
    if (std::abs (value) < std::numeric_limits<float>::min())
        value = 0.0f;

    const auto v = static_cast<double> (value);
    const auto a = std::abs (value);

    // For example, 4.5 gives "4.50 Hz", 45 gives "45.0 Hz", 450 gives "450 Hz", 4500 gives "4.50
    // kHz" and 15000 gives "15.0 kHz".
    if (a < 10.0f)
        return fixed (v, 2) + (withUnit ? " Hz" : "");
    if (a < 100.0f)
        return fixed (v, 1) + (withUnit ? " Hz" : "");
    if (a < 1000.0f)
        return whole (v) + (withUnit ? " Hz" : "");
    if (a < 10000.0f)
        return fixed (v / 1000.0, 2) + (withUnit ? " kHz" : "");
    return fixed (v / 1000.0, 1) + (withUnit ? " kHz" : "");
}

juce::String ZRTTextToValue_Hz::operator() (float value) const
{
    // The switch at 1000 matches the point where the text changes to kHz.
    return value < 1000.0f ? "Hertz" : "KiloHertz";
}

std::optional<float> ZRTTextToValue_Hz::operator() (const juce::String& text) const
{
    // A k anywhere in the text means kilohertz: "4.5 kHz" loses its k, reads as 4.5 and gives
    // 4500.
    const auto kilo = text.containsIgnoreCase ("k");
    const auto number = readNumber (kilo ? text.removeCharacters ("kK") : text);
    if (! number)
        return std::nullopt;

    return clampToRange (kilo ? *number * 1000.0 : *number, mRange);
}

//==============================================================================
ZRTTextToValue_SyncRateInverted::ZRTTextToValue_SyncRateInverted (juce::NormalisableRange<double> range)
    : mRange (std::move (range)) {}

namespace
{
juce::String labelFor (float value)
{
    // The value is rounded to the nearest index, and anything outside the table gives an empty
    // label.
    const auto r = std::round (static_cast<double> (value));
    if (! (r >= 0.0 && r < static_cast<double> (ZRTTimeDivisionInvertedStrings.size())))
        return {};
    return ZRTTimeDivisionInvertedStrings[static_cast<int> (r)];
}
} // namespace

juce::String ZRTTextToValue_SyncRateInverted::operator() (float value, bool withUnit) const
{
    const auto label = labelFor (value);
    if (withUnit)
        return label;

    // Keeps the text before "Bar", so "32 Bar" gives "32 " with its trailing space, while note
    // labels stay whole.
    const auto barIndex = label.indexOfIgnoreCase ("Bar");
    return barIndex >= 0 ? label.substring (0, barIndex) : label;
}

juce::String ZRTTextToValue_SyncRateInverted::operator() (float value) const
{
    // An empty label, from an out-of-range value, gives "Note".
    return labelFor (value).contains ("Bar") ? "Bar" : "Note";
}

std::optional<float> ZRTTextToValue_SyncRateInverted::operator() (const juce::String& text) const
{
    // "1/4 d" becomes "1/4d", which matches "1/4 D" at index 13.
    const auto wanted = text.toLowerCase().removeCharacters (" ");

    for (int i = 0; i < ZRTTimeDivisionInvertedStrings.size(); ++i)
        if (ZRTTimeDivisionInvertedStrings[i].toLowerCase().removeCharacters (" ") == wanted)
            return static_cast<float> (i);

    // An unknown division ("1/256") still lands on the first one, as it always has; only a
    // text with no number at all is left unread.
    if (! readNumber (text))
        return std::nullopt;

    return 0.0f;
}

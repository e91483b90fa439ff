// Value-text converters, the frequency curve and the carrying of values across mappings,
// through the mappings of the real parameter table.

#include "definitions/ZRTSpecialCharacters.h"
#include "parameters/ZRTMappingHelpers.h"
#include "parameters/ZRTParameterCustomCurve_Hz.h"
#include "parameters/ZRTParameterMappingConversion.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTTextToValue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace
{
// Looks the parameter up in the real parameter table and takes the mapping at mappingIndex. Index
// 0 is the parameter's first mapping, and the ModRate rows that pass 1 use its tempo mapping.
Mapping mappingOf (int parameterIndex, int mappingIndex = 0)
{
    return ZRTParameters::getParameterInfo (parameterIndex).mappings[mappingIndex];
}

// Built from the same symbol constant that the converter uses, so these rows still match if that
// symbol changes.
const juce::String minusInfinity = "-" + ZRTSpecialCharacters::InfinitySymbol;

struct TextCase
{
    const char* label;
    int parameter;
    int mapping;
    // A value in the mapping's own units (dB, Hz, a division index), not a normalised 0..1
    // position.
    float value;
    // Selects whether the unit suffix is appended to the number.
    bool withUnit;
    juce::String expected;
};

struct ParseCase
{
    const char* label;
    int parameter;
    int mapping;
    juce::String text;
    std::optional<float> expected; // none: the text gives no value
};
} // namespace

TEST (ValueTexts, ValueToTextOfEachConverter)
{
    using namespace ZRTParameters;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    juce::ignoreUnused (nan);

    // Worked rows: dB values at or below -60 print as minus infinity, and -0.04 rounds to "0.0"
    // with no sign. Percent is × 100, rounded to a whole number: 0.257 gives 26%. Feedback is
    // shown over a 0..0.99 range, so 0.495 gives 50%. The number of Hz decimals is chosen before
    // rounding: 9.999 gets two and prints "10.00", and 99.96 gets one and prints "100.0". From
    // 1000 upwards the unit is kHz. Tempo indices round half away from zero, and indices past the
    // labels give an empty text.
    const TextCase cases[] = {
        { "dB at the bottom is minus infinity", InputGain, 0, -60.0f, true, minusInfinity + " dB" },
        { "dB below the bottom", InputGain, 0, -75.0f, true, minusInfinity + " dB" },
        { "dB minus infinity without unit", OutputGain, 0, -60.0f, false, minusInfinity },
        { "dB: no negative zero", InputGain, 0, -0.04f, true, "0.0 dB" },
        { "dB one decimal", InputGain, 0, 6.27f, true, "6.3 dB" },
        { "dB without unit", InputGain, 0, 6.27f, false, "6.3" },
        { "dB just above the bottom", InputGain, 0, -59.9f, true, "-59.9 dB" },
        { "percent", DryWet, 0, 0.257f, true, "26%" },
        { "percent without unit", DryWet, 0, 0.257f, false, "26" },
        { "percent at one", Width, 0, 1.0f, true, "100%" },
        { "scaled percent at the top", Feedback, 0, 0.99f, true, "100%" },
        { "scaled percent halfway", Feedback, 0, 0.495f, true, "50%" },
        { "Hz two decimals", ModRate, 0, 9.999f, true, "10.00 Hz" },
        { "Hz one decimal", HPFreq, 0, 99.96f, true, "100.0 Hz" },
        { "Hz whole", HPFreq, 0, 999.6f, true, "1000 Hz" },
        { "kHz two decimals", LPFreq, 0, 1000.0f, true, "1.00 kHz" },
        { "kHz one decimal", LPFreq, 0, 12345.0f, true, "12.3 kHz" },
        { "kHz without unit", LPFreq, 0, 12345.0f, false, "12.3" },
        { "Hz: tiny values are zero", ModRate, 0, -1.0e-40f, true, "0.00 Hz" },
        { "tempo: 2 bars", ModRate, 1, 7.0f, true, "2 Bar" },
        { "tempo: 2 bars without unit", ModRate, 1, 7.0f, false, "2 " },
        { "tempo: a half", ModRate, 1, 12.0f, true, "1/2" },
        { "tempo: a half without unit", ModRate, 1, 12.0f, false, "1/2" },
        { "tempo: a quarter triplet", ModRate, 1, 17.0f, true, "1/4 T" },
        { "tempo: rounds half away from zero", ModRate, 1, 6.5f, true, "2 Bar" },
        { "tempo: past the last label", ModRate, 1, 30.6f, true, "" },
        { "tempo: negative", ModRate, 1, -1.0f, true, "" },
    };

    for (const auto& c : cases)
    {
        // A fresh mapping for each row, so no row depends on state left by another.
        const auto mapping = mappingOf (c.parameter, c.mapping);
        EXPECT_EQ (mapping.valueToText (c.value, c.withUnit), c.expected) << c.label;
    }
}

TEST (ValueTexts, TextToValueOfEachConverter)
{
    using namespace ZRTParameters;

    // Parsing clamps to the mapping's range: "40" gives the 12 dB top, "-inf" the -60 bottom and
    // "inf" the top. The converter's own minus-infinity text reads back to -60, so a value
    // survives the trip out to text and back. Percent divides by 100, and Feedback then scales by
    // 0.99 ("50" gives 0.495). A k or K suffix multiplies by 1000. Tempo labels match ignoring
    // spaces and case, and an unknown label gives 0, not an empty result.
    const ParseCase cases[] = {
        { "dB with unit", InputGain, 0, "3.5dB", 3.5f },
        { "dB no number", InputGain, 0, "loud", std::nullopt },
        { "dB -inf is the bottom", InputGain, 0, "-inf", -60.0f },
        { "dB our own minus infinity text reads back", InputGain, 0, minusInfinity + " dB", -60.0f },
        { "dB above the top", InputGain, 0, "40", 12.0f },
        { "dB nan reads as no number", InputGain, 0, "nan", std::nullopt },
        { "dB +inf is the top", InputGain, 0, "inf", 12.0f },
        { "percent", DryWet, 0, "25", 0.25f },
        { "percent clamped", DryWet, 0, "150", 1.0f },
        { "percent below zero", DryWet, 0, "-20%", 0.0f },
        { "scaled percent", Feedback, 0, "50", 0.495f },
        { "scaled percent clamped", Feedback, 0, "500", 0.99f },
        { "Hz", HPFreq, 0, "300 Hz", 300.0f },
        { "kHz lower case", LPFreq, 0, "1.5k", 1500.0f },
        { "kHz upper case", LPFreq, 0, "1.5 KHz", 1500.0f },
        { "Hz above the top", LPFreq, 0, "30000", 20000.0f },
        { "Hz below the bottom", HPFreq, 0, "1", 20.0f },
        { "rate Hz", ModRate, 0, "0.5", 0.5f },
        { "tempo label", ModRate, 1, "2 Bar", 7.0f },
        { "tempo label without spaces, lower case", ModRate, 1, "1/4t", 17.0f },
        { "tempo label unknown", ModRate, 1, "1/256", 0.0f },
        { "tempo label not clamped by the converter", ModRate, 1, "1/128", 30.0f },
        { "tempo text without a number", ModRate, 1, "bar", std::nullopt },
    };

    for (const auto& c : cases)
    {
        const auto mapping = mappingOf (c.parameter, c.mapping);
        const auto value = mapping.textToValue (c.text);
        // ASSERT ends the whole test on a mismatch, so *c.expected below is only read when both
        // sides hold a value.
        ASSERT_EQ (value.has_value(), c.expected.has_value()) << c.label;
        if (value)
        {
            // Values are floats, so rows are compared to within 1e-4 rather than exactly.
            EXPECT_NEAR (*value, *c.expected, 1.0e-4f) << c.label;
        }
    }
}

// Where the reader decides that a text holds no number, and that the texts beside it that do
// hold one still read as before.
TEST (ValueTexts, TextWithoutANumberGivesNoValueInEveryConverter)
{
    using namespace ZRTParameters;

    // None of these holds digits: a lone sign or point, unit words alone, an exponent with no
    // number before it ("e5"), and the texts of NaN.
    const juce::String noNumber[] = { "abc", "", " ", "--", "?", "dB", "-", "+", ".", "-.", "e5", "%", "Hz", "kHz", "k", "nan", "-nan" };
    // Pairs of a parameter and a mapping index, one for each kind of converter: dB, percent,
    // scaled percent, Hz with kHz, rate Hz and tempo label.
    const std::pair<int, int> converters[] = { { InputGain, 0 }, { DryWet, 0 }, { Feedback, 0 }, { LPFreq, 0 }, { ModRate, 0 }, { ModRate, 1 } };

    for (const auto& [parameter, mappingIndex] : converters)
    {
        const auto mapping = mappingOf (parameter, mappingIndex);
        for (const auto& text : noNumber)
            EXPECT_FALSE (mapping.textToValue (text).has_value()) << mapping.name << " <- \"" << text << "\"";
    }

    // Worked rows: "-1.5e1" is -15 dB. ".5" read as percent is 0.5 / 100 = 0.005. In "30e" the
    // lone e is dropped and 30 gives 0.3. "1e0k" is 1 × 10^0 × 1000 = 1000 Hz. "-3" lies below the
    // rate range and clamps to its 0.01 Hz bottom.
    const ParseCase withNumber[] = {
        { "leading blanks and a plus sign", InputGain, 0, "  +3 dB", 3.0f },
        { "exponent", InputGain, 0, "-1.5e1", -15.0f },
        { "a point before the digits", DryWet, 0, ".5", 0.005f },
        { "minus zero", DryWet, 0, "-0", 0.0f },
        { "a number then words", DryWet, 0, "40 or so", 0.4f },
        { "a trailing e is not an exponent", DryWet, 0, "30e", 0.3f },
        { "-inf clamps to the bottom", DryWet, 0, "-inf", 0.0f },
        { "inf clamps to the top", Feedback, 0, "INF", 0.99f },
        { "exponent in Hz", LPFreq, 0, "2e3", 2000.0f },
        { "k in the middle", LPFreq, 0, "2k5", 20000.0f }, // "25" thousand, clamped
        { "kilo with an exponent", LPFreq, 0, "1e0k", 1000.0f },
        { "rate Hz below the range", ModRate, 0, "-3", 0.01f },
    };

    for (const auto& c : withNumber)
    {
        // The mapping comes from a temporary here, since each row makes only one call.
        const auto value = mappingOf (c.parameter, c.mapping).textToValue (c.text);
        ASSERT_TRUE (value.has_value()) << c.label;
        EXPECT_NEAR (*value, *c.expected, 1.0e-4f) << c.label;
    }
}

// The unit name can depend on the value: LPFreq switches from Hertz to KiloHertz at 1000, and the
// tempo mapping says Bar for 7 (2 bars) but Note for 15 (a quarter).
TEST (ValueTexts, UnitNames)
{
    using namespace ZRTParameters;
    EXPECT_EQ (mappingOf (InputGain).unitName (0.0f), "Decibels");
    EXPECT_EQ (mappingOf (DryWet).unitName (0.5f), "Percent");
    EXPECT_EQ (mappingOf (Feedback).unitName (0.5f), "Percent");
    EXPECT_EQ (mappingOf (LPFreq).unitName (999.0f), "Hertz");
    EXPECT_EQ (mappingOf (LPFreq).unitName (1000.0f), "KiloHertz");
    EXPECT_EQ (mappingOf (ModRate, 1).unitName (7.0f), "Bar");
    EXPECT_EQ (mappingOf (ModRate, 1).unitName (15.0f), "Note");
}

TEST (FrequencyCurve, PositionsMapToTheCurve)
{
    struct Case
    {
        const char* label;
        // Each row has its own tolerance, because the absolute error grows with the size of the
        // value along the curve.
        float factor, start, end, position, expected, tolerance;
    };

    // Worked rows: for 0.01..20 Hz with factor 3, the middle position 0.5 lands near 0.6228 Hz. A
    // range from -100 to 100 is symmetric about zero, so its middle is 0. A range lying wholly
    // below zero gives 0 at every position.
    const Case cases[] = {
        { "rate bottom", 3.0f, 0.01f, 20.0f, 0.0f, 0.01f, 1.0e-6f },
        { "rate quarter", 3.0f, 0.01f, 20.0f, 0.25f, 0.1025f, 1.0e-3f },
        { "rate middle", 3.0f, 0.01f, 20.0f, 0.5f, 0.6228f, 1.0e-3f },
        { "rate three quarters", 3.0f, 0.01f, 20.0f, 0.75f, 3.548f, 1.0e-2f },
        { "rate top", 3.0f, 0.01f, 20.0f, 1.0f, 20.0f, 1.0e-3f },
        { "highpass middle", 2.0f, 20.0f, 2500.0f, 0.5f, 245.5f, 0.5f },
        { "lowpass middle", 2.0f, 160.0f, 20000.0f, 0.5f, 1964.0f, 1.0f },
        { "range through zero: middle is zero", 2.0f, -100.0f, 100.0f, 0.5f, 0.0f, 1.0e-4f },
        { "range through zero: top", 2.0f, -100.0f, 100.0f, 1.0f, 100.0f, 1.0e-3f },
        { "range through zero: bottom", 2.0f, -100.0f, 100.0f, 0.0f, -100.0f, 1.0e-3f },
        { "range below zero is flat", 2.0f, -100.0f, -1.0f, 0.7f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        const auto value = ZRTParameterCustomCurve_Hz::convertFrom0to1 (c.factor, c.start, c.end, c.position);
        EXPECT_NEAR (value, c.expected, c.tolerance) << c.label;

        // Every position on the all-negative range maps to 0, so its position cannot be recovered
        // and the inverse check is skipped.
        if (c.start < 0.0f && c.end <= 0.0f)
            continue;

        // The inverse brings the position back.
        EXPECT_NEAR (ZRTParameterCustomCurve_Hz::convertTo0to1 (c.factor, c.start, c.end, value), c.position, 1.0e-4f) << c.label;
    }
}

// getDefaultNormalised places each parameter's default on its curve as a 0..1 position. Pinning
// these to four decimals makes any change to a table default, range or curve factor show up here.
TEST (FrequencyCurve, TableDefaultsSitWhereTheHostExpectsThem)
{
    using namespace ZRTParameters;
    EXPECT_NEAR (mappingOf (ModRate).getDefaultNormalised(), 0.3712f, 1.0e-4f);
    EXPECT_NEAR (mappingOf (HPFreq).getDefaultNormalised(), 0.4094f, 1.0e-4f);
    EXPECT_NEAR (mappingOf (LPFreq).getDefaultNormalised(), 0.7003f, 1.0e-4f);
    EXPECT_NEAR (mappingOf (InputGain).getDefaultNormalised(), 0.8333f, 1.0e-4f);
}

// Names are compared exactly: "hz" and "syncrate" fail on case, and NoteToMS and TimeInverted are
// time mappings that are still not supported.
TEST (MappingConversion, SupportedNamesAreExact)
{
    const char* supported[] = { "Hz", "Time", "SyncRate", "SyncRateWhole", "SyncRateDotted", "SyncRateTriplet",
                                "SyncRateInverted", "SyncRateZeroStart", "SyncRateZeroStartFree", "SyncRateWholeInverted",
                                "SyncRateDottedInverted", "SyncRateTripletInverted", "NoteNameToMidiNote" };
    for (auto* name : supported)
        EXPECT_TRUE (ZRTParameterMappingConversion::isMappingSupported (juce::Identifier (name))) << name;

    const char* unsupported[] = { "hz", "NoteToMS", "TimeInverted", "Percent", "Decibel", "syncrate" };
    for (auto* name : unsupported)
        EXPECT_FALSE (ZRTParameterMappingConversion::isMappingSupported (juce::Identifier (name))) << name;
}

TEST (MappingConversion, RulesInOrder)
{
    struct Case
    {
        const char* label;
        const char* from;
        double value;
        const char* to;
        double bpm;
        double expected;
    };

    // Worked rows: 0.5 Hz has a 2 s period. At 120 bpm 2 s is 1 bar, which is inverted index 9. At
    // 60 bpm it is a half note, index 12. Going back, 2 bars at 120 bpm last 4 s, giving 0.25 Hz,
    // and a quarter at 90 bpm lasts 60 / 90 ≈ 0.667 s, giving 1.5 Hz. 1/440 s is note 69.
    const Case cases[] = {
        { "Hz to tempo: 0.5 Hz is 2 s, 1 bar at 120 bpm", "Hz", 0.5, "SyncRateInverted", 120.0, 9.0 },
        { "Hz to tempo at 60 bpm: 2 s is a half note", "Hz", 0.5, "SyncRateInverted", 60.0, 12.0 },
        { "tempo to Hz: 2 bars at 120 bpm last 4 s", "SyncRateInverted", 7.0, "Hz", 120.0, 0.25 },
        { "tempo to Hz: a quarter at 90 bpm", "SyncRateInverted", 15.0, "Hz", 90.0, 1.5 },
        { "to time: a quarter at 120 bpm", "SyncRateInverted", 15.0, "Time", 120.0, 0.5 },
        { "from time to tempo", "Time", 0.5, "SyncRateInverted", 120.0, 15.0 },
        { "from time to a note", "Time", 1.0 / 440.0, "NoteNameToMidiNote", 120.0, 69.0 },
        { "from Hz to a note", "Hz", 880.0, "NoteNameToMidiNote", 120.0, 81.0 },
    };

    for (const auto& c : cases)
    {
        // convert takes the source mapping name, the value, the target name and the tempo, and
        // returns an optional that is empty when no rule applies.
        const auto result = ZRTParameterMappingConversion::convert (c.from, c.value, c.to, c.bpm);
        ASSERT_TRUE (result.has_value()) << c.label;
        EXPECT_NEAR (*result, c.expected, 1.0e-6) << c.label;
    }

    // Between two division mappings no value is returned, so the caller keeps the position it
    // already has.
    EXPECT_FALSE (ZRTParameterMappingConversion::convert ("SyncRate", 3.0, "SyncRateInverted", 120.0).has_value())
        << "two division mappings carry the position";
    // A zero time has no frequency to take a note from, so the result is empty.
    EXPECT_FALSE (ZRTParameterMappingConversion::convert ("Time", 0.0, "NoteNameToMidiNote", 120.0).has_value())
        << "a zero time has no note";
}

// Letter cases of display names, independent of the process locale.
#include <gtest/gtest.h>

#include "core/ZRTStringHelpers.h"

#include <clocale>

namespace
{
// One row of the table: a UTF-8 input, the case selector passed unchanged to convertCase, and the
// UTF-8 result expected.
struct CaseConversion
{
    const char* input;
    int textCase;
    const char* expected;
};

// Inputs are UTF-8.
const CaseConversion conversions[] = {
    { "deep lfo sweep", 3, "Deep Lfo Sweep" },
    { "deep lfo sweep", 4, "Deep LFO Sweep" },
    { "rock-n-roll (live)", 3, "Rock-N-Roll (Live)" },
    { "3d wave", 3, "3d Wave" },
    { "  SLOW chorus with lfo  ", 5, "Slow chorus with lfo" },
    { "  SLOW chorus with lfo  ", 6, "Slow chorus with LFO" },
    { "- 12 voices", 5, "- 12 Voices" },
    { "- 12 VOICES", 3, "- 12 Voices" },
    { "lfos and khz and db", 4, "Lfos And kHz And dB" },
    { "(lfo) lfo, lfo", 4, "(Lfo) Lfo, LFO" },
    { "wide  midi   bpm", 4, "Wide  MIDI   BPM" },
    { "  Keep  ", 0, "  Keep  " },
    { "  Keep  ", 7, "  Keep  " },
    { "  Keep  ", -1, "  Keep  " },
    { "MiXeD Case", 1, "mixed case" },
    { "MiXeD Case", 2, "MIXED CASE" },
    { "", 3, "" },
    { "   ", 5, "" },
    { "\xc3\xa9lan vital", 3, "\xc3\x89lan Vital" },          // élan vital -> Élan Vital
    { "\xc3\xa9LAN VITAL", 5, "\xc3\x89lan vital" },
    { "stra\xc3\x9f" "e", 2, "STRA\xc3\x9f" "E" },            // no one-to-two mapping
    { "\xd0\xbf\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\xbc\xd0\xb8\xd1\x80", 3,
      "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82 \xd0\x9c\xd0\xb8\xd1\x80" }, // привет мир
    { "\xc2\xab" "chorus\xc2\xbb", 3, "\xc2\xab" "Chorus\xc2\xbb" }, // «chorus»: a letter after punctuation
};

// Runs every row through convertCase under whatever locale is current, and tags each failure with
// the given locale label, the selector and the input.
void expectConversions (const char* localeName)
{
    for (const auto& c : conversions)
        EXPECT_EQ (ZRTStringHelpers::convertCase (juce::String::fromUTF8 (c.input), c.textCase), juce::String::fromUTF8 (c.expected))
            << "locale " << localeName << " case " << c.textCase << " input " << c.input;
}
} // namespace

TEST (TextCase, ConversionTable)
{
    expectConversions ("default");
}

TEST (TextCase, SameResultUnderTheCAndUtf8Locales)
{
    // The current locale is copied into a std::string because the pointer setlocale returns may be
    // overwritten by the next call; it is set back after the loop.
    const std::string saved = std::setlocale (LC_ALL, nullptr);

    for (const auto* name : { "C", "C.UTF-8" })
    {
        // A locale the system lacks is reported as a failure for that name and skipped, so the
        // other locale is still checked.
        if (std::setlocale (LC_ALL, name) == nullptr)
        {
            ADD_FAILURE() << "locale " << name << " is missing";
            continue;
        }

        expectConversions (name);
    }

    std::setlocale (LC_ALL, saved.c_str());
}

TEST (TextCase, UntrimmedCapitalisationKeepsOuterAndInnerSpaces)
{
    EXPECT_EQ (ZRTStringHelpers::toCapitalizedCase ("  two  words ", false, false), "  Two  Words ");
    EXPECT_EQ (ZRTStringHelpers::toCapitalizedCase ("  lfo  hz ", true, false), "  LFO  Hz ");
    // Sentence case here still trims the outer spaces yet keeps the doubled inner one, and with
    // the second argument true LFO takes its listed form.
    EXPECT_EQ (ZRTStringHelpers::toSentenceCase ("  lfo  rate ", true, false), "LFO  rate");
}

TEST (TextCase, SpecialWordsAreTheThirtyListed)
{
    // The list is fixed at thirty entries; the indexed checks pin its first, twenty-first and last
    // words.
    ASSERT_EQ (ZRTTextCaseSpecialWords.size(), 30);
    EXPECT_EQ (ZRTTextCaseSpecialWords[0], "dB");
    EXPECT_EQ (ZRTTextCaseSpecialWords[20], "MIDI");
    EXPECT_EQ (ZRTTextCaseSpecialWords[29], "DC");

    // Each listed word, lowercased and then capitalised with both flags on, must come back exactly
    // as listed.
    for (const auto& word : ZRTTextCaseSpecialWords)
        EXPECT_EQ (ZRTStringHelpers::toCapitalizedCase (word.toLowerCase(), true, true), word);
}

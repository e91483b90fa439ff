// Tempo divisions to time and back, against durations worked out by hand from the division
// tables (a quarter note lasts 60 / bpm seconds).

#include "parameters/ZRTMappingHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ZRTMappingHelpers;

namespace
{
// One row of the table check: a sample rate, a division index, a tempo and the expected length,
// with the label streamed into the failure message so a failing row names itself.
struct DivisionCase
{
    const char* label;
    // With 1.0 here the result is in seconds, not samples, which lets the longer rows be read
    // directly as seconds.
    double samplesPerSecond;
    // A plain int rather than the enum, so rows can cast out-of-range indices such as 31 and -1
    // and check that they return -1.
    int division;
    double bpm;
    double expected;
};
} // namespace

TEST (TempoDivisions, SamplesOfEachTableAtATempo)
{
    // Worked rows: a quarter at 120 bpm is 60 / 120 = 0.5 s, and 0.5 × 48000 = 24000 samples. A
    // 1/128 note is a quarter / 32 = 0.015625 s, and × 48000 = 750. Tempos of 0 and 0.5 are both
    // raised to 1 bpm, so a quarter lasts 60 s.
    const DivisionCase cases[] = {
        { "quarter at 120 bpm, 48 kHz", 48000.0, 15, 120.0, 24000.0 },
        { "1/128 at 120 bpm, 48 kHz", 48000.0, 0, 120.0, 750.0 },
        { "32 bars in seconds at 120 bpm", 1.0, 30, 120.0, 64.0 },
        { "1 bar triplet at 60 bpm", 1.0, 19, 60.0, 8.0 / 3.0 },
        { "zero tempo counts as 1 bpm", 1.0, 15, 0.0, 60.0 },
        { "tempo below 1 bpm counts as 1 bpm", 1.0, 15, 0.5, 60.0 },
        { "outside the table", 1.0, 31, 120.0, -1.0 },
        { "negative index", 1.0, -1, 120.0, -1.0 },
    };

    // EXPECT_DOUBLE_EQ allows only a few ULPs of difference, so each expected value must come out
    // of a simple quotient or product that matches the helper's arithmetic.
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (samples_per_time_division (c.samplesPerSecond, static_cast<ZRTTimeDivision> (c.division), c.bpm), c.expected) << c.label;
}

// Each inverted enum walks the same table from its longest entry to its shortest, so inverted
// index i must give the same duration as straight index size - 1 - i, at any tempo.
TEST (TempoDivisions, InvertedTablesListTheSameDurationsLongestFirst)
{
    // The straight table has 31 entries, 0 to 30, so index i pairs with 30 - i.
    for (int i = 0; i < 31; ++i)
        EXPECT_DOUBLE_EQ (samples_per_time_division_inverted (1.0, static_cast<ZRTTimeDivisionInverted> (i), 97.0),
                          samples_per_time_division (1.0, static_cast<ZRTTimeDivision> (30 - i), 97.0)) << i;

    // The whole-note table has 16 entries, so index i pairs with 15 - i.
    for (int i = 0; i < 16; ++i)
        EXPECT_DOUBLE_EQ (samples_per_time_division_whole_inverted (1.0, static_cast<ZRTWholeTimeDivisionInverted> (i), 97.0),
                          samples_per_time_division_whole (1.0, static_cast<ZRTWholeTimeDivision> (15 - i), 97.0)) << i;

    // The triplet and dotted tables have 8 entries each, so both are checked in one loop with 7 -
    // i.
    for (int i = 0; i < 8; ++i)
    {
        EXPECT_DOUBLE_EQ (samples_per_time_division_triplet_inverted (1.0, static_cast<ZRTTripletTimeDivisionInverted> (i), 97.0),
                          samples_per_time_division_triplet (1.0, static_cast<ZRTTripletTimeDivision> (7 - i), 97.0)) << i;
        EXPECT_DOUBLE_EQ (samples_per_time_division_dotted_inverted (1.0, static_cast<ZRTDottedTimeDivisionInverted> (i), 97.0),
                          samples_per_time_division_dotted (1.0, static_cast<ZRTDottedTimeDivision> (7 - i), 97.0)) << i;
    }

    // Spot checks of the smaller tables at 120 bpm (quarter = 0.5 s).
    EXPECT_DOUBLE_EQ (samples_per_time_division_whole (1.0, ZRTWholeTimeDivision_32Bar, 120.0), 64.0);
    // A bar at 120 bpm is 4 × 0.5 = 2 s, and a triplet lasts 2/3 of its straight value: 2 / 1.5 ≈
    // 1.333 s.
    EXPECT_DOUBLE_EQ (samples_per_time_division_triplet (1.0, ZRTTripletTimeDivision_1BarT, 120.0), 2.0 / 1.5 * 1.0);
    // A dotted value is 1.5 times its straight one: 2 s × 1.5 = 3 s.
    EXPECT_DOUBLE_EQ (samples_per_time_division_dotted (1.0, ZRTDottedTimeDivision_1BarD, 120.0), 3.0);
    // The shortest dotted entry: 0.5 / 32 × 1.5 ≈ 0.0234 s.
    EXPECT_DOUBLE_EQ (samples_per_time_division_dotted (1.0, ZRTDottedTimeDivision_1_128D, 120.0), 0.5 * 1.5 / 32.0);
}

// time_mapping_to_seconds turns a value given in any mapping's units into seconds at a tempo, and
// returns values of mappings it does not handle unchanged.
TEST (TempoDivisions, SecondsOfAValueUnderEachMapping)
{
    struct Case
    {
        const char* label;
        double value;
        juce::Identifier mapping;
        double bpm;
        double expected;
    };

    // Worked rows: note 69 is 440 Hz, so its period is 1/440 s. SyncRate rounds 14.5 away from
    // zero to 15, a quarter. ZeroStart moves every index up by one so that 0 means no time, and it
    // rounds ties to even: 0.5 gives 0 and 2.5 gives 2, a 1/64 triplet of 0.5 / 24 s. Inverted 7
    // is 2 bars, 4 × 0.5 × 2 = 4 s.
    const Case cases[] = {
        { "note 69 is 440 Hz", 69.0, TimeMappingIDs::NoteToMS, 120.0, 1.0 / 440.0 },
        { "note name 81 is 880 Hz", 81.0, TimeMappingIDs::NoteNameToMidiNote, 120.0, 1.0 / 880.0 },
        { "4 Hz", 4.0, TimeMappingIDs::Hz, 120.0, 0.25 },
        { "time", 0.3, TimeMappingIDs::Time, 120.0, 0.3 },
        { "time inverted", 0.3, TimeMappingIDs::TimeInverted, 120.0, 0.3 },
        { "sync rate: quarter", 15.0, TimeMappingIDs::SyncRate, 120.0, 0.5 },
        { "sync rate rounds half away: 14.5 is a quarter", 14.5, TimeMappingIDs::SyncRate, 120.0, 0.5 },
        { "zero start: 0 is no time", 0.0, TimeMappingIDs::SyncRateZeroStart, 120.0, 0.0 },
        { "zero start: 1 is a 1/128 note", 1.0, TimeMappingIDs::SyncRateZeroStart, 120.0, 0.5 / 32.0 },
        { "zero start rounds ties to even: 0.5 is no time", 0.5, TimeMappingIDs::SyncRateZeroStart, 120.0, 0.0 },
        { "zero start rounds ties to even: 2.5 is a 1/64 triplet", 2.5, TimeMappingIDs::SyncRateZeroStart, 120.0, 0.5 / 24.0 },
        { "inverted 7 is 2 bars", 7.0, TimeMappingIDs::SyncRateInverted, 120.0, 4.0 },
        { "inverted 27 is 1/64", 27.0, TimeMappingIDs::SyncRateInverted, 120.0, 0.5 / 16.0 },
        { "whole 7 is 1 bar", 7.0, TimeMappingIDs::SyncRateWhole, 120.0, 2.0 },
        { "triplet 5 is a quarter triplet", 5.0, TimeMappingIDs::SyncRateTriplet, 120.0, 0.5 / 1.5 },
        { "dotted 5 is a dotted quarter", 5.0, TimeMappingIDs::SyncRateDotted, 120.0, 0.75 },
        { "whole inverted 0 is 32 bars", 0.0, TimeMappingIDs::SyncRateWholeInverted, 120.0, 64.0 },
        { "triplet inverted 0 is 1 bar triplet", 0.0, TimeMappingIDs::SyncRateTripletInverted, 120.0, 4.0 / 1.5 * 0.5 },
        { "dotted inverted 0 is 1 bar dotted", 0.0, TimeMappingIDs::SyncRateDottedInverted, 120.0, 3.0 },
        { "other mappings pass the value", 0.7, juce::Identifier ("Percent"), 120.0, 0.7 },
    };

    // The tolerance is relative (1e-6 of the expected value), plus 1e-12, so rows that expect 0.0
    // still get a bound above zero.
    for (const auto& c : cases)
        EXPECT_NEAR (time_mapping_to_seconds (c.value, c.mapping, c.bpm), c.expected, 1.0e-6 * std::abs (c.expected) + 1.0e-12) << c.label;
}

TEST (TempoDivisions, ClosestDivisionOfADuration)
{
    // At 60 bpm a quarter note is 1 s; straight table durations: 1/32, 1/16, ... 128 s.
    struct Case
    {
        const char* label;
        float seconds;
        // A search takes a duration and a tempo and returns an index, so the whole, triplet and
        // dotted searches can share one table of rows.
        int (*search) (float, float);
        int expected;
    };

    // At 60 bpm in the whole table, index 5 is the quarter (1 s) and index 6 the half (2 s). 1.5 s
    // lies exactly between them, and the tie goes to 6. Durations outside the table clamp to its
    // first index or to its last: 15 for the whole table, 7 for the triplet and dotted ones.
    const Case cases[] = {
        { "exactly a quarter", 1.0f, get_closest_whole_time_division_index, 5 },
        { "just above a quarter", 1.1f, get_closest_whole_time_division_index, 5 },
        { "halfway between quarter and half goes to the longer", 1.5f, get_closest_whole_time_division_index, 6 },
        { "shorter than the shortest", 0.001f, get_closest_whole_time_division_index, 0 },
        { "longer than the longest", 1000.0f, get_closest_whole_time_division_index, 15 },
        { "exactly the shortest", 1.0f / 32.0f, get_closest_whole_time_division_index, 0 },
        { "triplet: a quarter triplet", 1.0f / 1.5f, get_closest_triplet_time_division_index, 5 },
        { "triplet: longer than the longest", 50.0f, get_closest_triplet_time_division_index, 7 },
        { "dotted: a dotted half", 3.0f, get_closest_dotted_time_division_index, 6 },
        { "dotted: 1 bar dotted", 6.0f, get_closest_dotted_time_division_index, 7 },
    };

    // Every row searches at 60 bpm, so the durations in the rows are also counts of quarter notes.
    for (const auto& c : cases)
        EXPECT_EQ (c.search (c.seconds, 60.0f), c.expected) << c.label;
}

TEST (TempoDivisions, ClosestDivisionForEachSyncedMapping)
{
    struct Case
    {
        const char* label;
        float seconds;
        juce::Identifier mapping;
        int expected;
    };

    // 60 bpm: quarter = 1 s, 1 bar = 4 s, 16 bars = 64 s, 32 bars = 128 s.
    const Case cases[] = {
        { "full table: a quarter", 1.0f, TimeMappingIDs::SyncRate, 15 },
        { "full table: 32 bars is never chosen", 128.0f, TimeMappingIDs::SyncRate, 29 },
        { "full table: far beyond", 10000.0f, TimeMappingIDs::SyncRate, 29 },
        { "zero start: a quarter is one further", 1.0f, TimeMappingIDs::SyncRateZeroStart, 16 },
        { "zero start: nearer to no time", 0.01f, TimeMappingIDs::SyncRateZeroStart, 0 },
        { "zero start: beyond 16 bars", 500.0f, TimeMappingIDs::SyncRateZeroStart, 30 },
        { "inverted: a quarter", 1.0f, TimeMappingIDs::SyncRateInverted, 15 },
        { "inverted: 1 bar", 4.0f, TimeMappingIDs::SyncRateInverted, 9 },
        { "inverted: beyond 16 bars", 128.0f, TimeMappingIDs::SyncRateInverted, 1 },
        { "inverted: below the shortest", 0.0001f, TimeMappingIDs::SyncRateInverted, 30 },
        { "whole", 4.0f, TimeMappingIDs::SyncRateWhole, 7 },
        { "whole inverted", 4.0f, TimeMappingIDs::SyncRateWholeInverted, 8 },
        { "triplet inverted", 1.0f / 1.5f, TimeMappingIDs::SyncRateTripletInverted, 2 },
        { "dotted inverted", 1.5f, TimeMappingIDs::SyncRateDottedInverted, 2 },
        { "a mapping that is not synced", 1.0f, TimeMappingIDs::Hz, 0 },
    };

    // The dispatch by mapping follows these rules. SyncRate finds the quarter at 15, but even 128
    // s (32 bars) gives 29, so the search stops one entry short of the table's end. ZeroStart adds
    // one (a quarter becomes 16), returns 0 for a duration nearer to zero and stops at 30. The
    // inverted mappings count down: 1 bar gives 9, longer than 16 bars gives 1, and a tiny
    // duration gives 30. A mapping without divisions returns 0.
    for (const auto& c : cases)
        EXPECT_EQ (get_closest_time_division_index_for_mapping_type (c.seconds, c.mapping, 60.0f), c.expected) << c.label;
}

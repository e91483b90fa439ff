/*
 * Converts between tempo-synced division indices and durations, using four quarter-note multiplier
 * tables (full, whole, triplet, dotted) shared by the forward and reverse paths. Forward, an index
 * is range-checked and, for inverted lists, mirrored; its multiplier is then scaled by seconds per
 * quarter and samples per second. time_mapping_to_seconds either rounds a mapping's value to such
 * an index or applies a note, frequency or plain time rule. Reverse, closestIndex walks a table
 * shortest first to the nearest duration, and the per-mapping wrapper offsets or mirrors that
 * index; no state is kept between calls.
 */
#include "parameters/ZRTMappingHelpers.h"

#include <array>
#include <cmath>

namespace TimeMappingIDs
{
const juce::Identifier NoteToMS ("NoteToMS");
const juce::Identifier Hz ("Hz");
const juce::Identifier Time ("Time");
const juce::Identifier TimeInverted ("TimeInverted");
const juce::Identifier NoteNameToMidiNote ("NoteNameToMidiNote");
const juce::Identifier SyncRate ("SyncRate");
const juce::Identifier SyncRateZeroStart ("SyncRateZeroStart");
const juce::Identifier SyncRateWhole ("SyncRateWhole");
const juce::Identifier SyncRateTriplet ("SyncRateTriplet");
const juce::Identifier SyncRateDotted ("SyncRateDotted");
const juce::Identifier SyncRateInverted ("SyncRateInverted");
const juce::Identifier SyncRateWholeInverted ("SyncRateWholeInverted");
const juce::Identifier SyncRateTripletInverted ("SyncRateTripletInverted");
const juce::Identifier SyncRateDottedInverted ("SyncRateDottedInverted");
} // namespace TimeMappingIDs

namespace
{
// Indexed by ZRTTimeDivision and kept ascending, which closestIndex relies on to stop at the first
// longer entry: entry 15 is 1.0 (a quarter note), entry 29 is 64 (16 bars) and entry 30 is 128 (32
// bars).
constexpr std::array<double, 31> fullMultiples {
    1.0 / 32.0, 1.0 / 24.0, 3.0 / 64.0, 1.0 / 16.0, 1.0 / 12.0, 3.0 / 32.0, 1.0 / 8.0, 1.0 / 6.0,
    3.0 / 16.0, 1.0 / 4.0, 1.0 / 3.0, 3.0 / 8.0, 1.0 / 2.0, 2.0 / 3.0, 3.0 / 4.0, 1.0,
    4.0 / 3.0, 3.0 / 2.0, 2.0, 8.0 / 3.0, 3.0, 4.0, 6.0, 8.0,
    12.0, 16.0, 24.0, 32.0, 48.0, 64.0, 128.0
};

// Indexed by ZRTWholeTimeDivision and ascending; the 3, 6 and 12 bar divisions sit at 12, 24 and
// 48 quarters.
constexpr std::array<double, 16> wholeMultiples {
    1.0 / 32.0, 1.0 / 16.0, 1.0 / 8.0, 1.0 / 4.0, 1.0 / 2.0, 1.0, 2.0, 4.0,
    8.0, 12.0, 16.0, 24.0, 32.0, 48.0, 64.0, 128.0
};

// Each straight value from 1/32 up to 4 quarters divided by 1.5, so entry 5 (the 1/4 triplet) is
// 2/3 of a quarter.
constexpr std::array<double, 8> tripletMultiples {
    1.0 / 32.0 / 1.5, 1.0 / 16.0 / 1.5, 1.0 / 8.0 / 1.5, 1.0 / 4.0 / 1.5,
    1.0 / 2.0 / 1.5, 1.0 / 1.5, 2.0 / 1.5, 4.0 / 1.5
};

// Straight values times 1.5; the last entry, 6.0, is 4 × 1.5, one bar dotted.
constexpr std::array<double, 8> dottedMultiples {
    1.0 / 32.0 * 1.5, 1.0 / 16.0 * 1.5, 1.0 / 8.0 * 1.5, 1.0 / 4.0 * 1.5,
    1.0 / 2.0 * 1.5, 1.0 * 1.5, 2.0 * 1.5, 6.0
};

// At 120 bpm this gives 0.5 s per quarter; a tempo of 0 or below gives 60 s.
double secondsPerQuarter (double bpm) noexcept
{
    // NaN compares false, so it also ends up at 1 bpm.
    return 60.0 / (bpm >= 1.0 ? bpm : 1.0);
}

template <std::size_t N>
double samplesFor (const std::array<double, N>& multiples, int index, bool inverted, double samplesPerSecond, double bpm) noexcept
{
    // An index outside 0..N-1, including the -1 that roundHalfAway gives for rejected values,
    // yields -1 instead of a table read.
    if (index < 0 || index >= static_cast<int> (N))
        return -1.0;

    // Inverted lists mirror the table: with N = 16, inverted index 0 reads entry 15, the
    // 128-quarter value.
    const auto tableIndex = inverted ? static_cast<int> (N) - 1 - index : index;
    // Example: 44100 samples per second at 120 bpm, full index 15, gives 44100 × 0.5 × 1.0 = 22050
    // samples; callers pass 1.0 here to get seconds.
    return samplesPerSecond * secondsPerQuarter (bpm) * multiples[static_cast<std::size_t> (tableIndex)];
}

// Rounds halfway values away from zero (2.5 gives 3, -0.5 gives -1), unlike the ties-to-even
// rounding used for SyncRateZeroStart.
int roundHalfAway (double value) noexcept
{
    const auto r = std::round (value);
    // The bound keeps the int conversion defined; a rejected value becomes -1, which every table
    // lookup then turns into -1.
    if (! (r > -1.0e9 && r < 1.0e9))
        return -1; // outside every table, NaN included
    return static_cast<int> (r);
}

/** The search shared by all tables: durations in double, compared as float; a tie goes to the
    longer division; beyond the last searched entry the last index. */
int closestIndex (const double* multiples, int lastIndex, float seconds, float bpm) noexcept
{
    const auto quarter = secondsPerQuarter (static_cast<double> (bpm));
    // Durations are computed in double and narrowed to float, so a float duration that came from
    // this same table matches exactly in the equality tests below.
    auto duration = [&] (int i) { return static_cast<float> (quarter * multiples[i]); };

    if (seconds == duration (0))
        return 0;

    for (int i = 1; i <= lastIndex; ++i)
    {
        const auto current = duration (i);
        if (seconds == current)
            return i;

        // Because the tables ascend, the first longer entry and the one before it bracket seconds.
        // A duration shorter than entry 0 arrives here at i = 1 and yields 0, since seconds -
        // previous is negative.
        if (current > seconds)
        {
            const auto previous = duration (i - 1);
            // Equal distances keep i, the longer division. Example, whole table at 120 bpm: 0.1 s
            // lies between 0.0625 (index 2) and 0.125 (index 3); 0.025 is not greater than 0.0375,
            // so the result is 3.
            return (current - seconds) > (seconds - previous) ? i - 1 : i;
        }
    }

    // Reached when seconds exceeds every searched duration, or is NaN, because every comparison
    // with NaN is false.
    return lastIndex;
}
} // namespace

namespace ZRTMappingHelpers
{
double getQuarterNoteMultiple (ZRTTimeDivision division) noexcept
{
    const auto index = static_cast<int> (division);
    // The same bounds test as samplesFor, without the tempo scaling.
    if (index < 0 || index >= static_cast<int> (fullMultiples.size()))
        return -1.0;
    return fullMultiples[static_cast<std::size_t> (index)];
}

double samples_per_time_division (double samplesPerSecond, ZRTTimeDivision division, double bpm) noexcept
{
    return samplesFor (fullMultiples, static_cast<int> (division), false, samplesPerSecond, bpm);
}

double samples_per_time_division_inverted (double samplesPerSecond, ZRTTimeDivisionInverted division, double bpm) noexcept
{
    return samplesFor (fullMultiples, static_cast<int> (division), true, samplesPerSecond, bpm);
}

double samples_per_time_division_whole (double samplesPerSecond, ZRTWholeTimeDivision division, double bpm) noexcept
{
    return samplesFor (wholeMultiples, static_cast<int> (division), false, samplesPerSecond, bpm);
}

double samples_per_time_division_triplet (double samplesPerSecond, ZRTTripletTimeDivision division, double bpm) noexcept
{
    return samplesFor (tripletMultiples, static_cast<int> (division), false, samplesPerSecond, bpm);
}

double samples_per_time_division_dotted (double samplesPerSecond, ZRTDottedTimeDivision division, double bpm) noexcept
{
    return samplesFor (dottedMultiples, static_cast<int> (division), false, samplesPerSecond, bpm);
}

double samples_per_time_division_whole_inverted (double samplesPerSecond, ZRTWholeTimeDivisionInverted division, double bpm) noexcept
{
    return samplesFor (wholeMultiples, static_cast<int> (division), true, samplesPerSecond, bpm);
}

double samples_per_time_division_triplet_inverted (double samplesPerSecond, ZRTTripletTimeDivisionInverted division, double bpm) noexcept
{
    return samplesFor (tripletMultiples, static_cast<int> (division), true, samplesPerSecond, bpm);
}

double samples_per_time_division_dotted_inverted (double samplesPerSecond, ZRTDottedTimeDivisionInverted division, double bpm) noexcept
{
    return samplesFor (dottedMultiples, static_cast<int> (division), true, samplesPerSecond, bpm);
}

double time_mapping_to_seconds (double value, const juce::Identifier& mapping, double bpm) noexcept
{
    using namespace TimeMappingIDs;

    if (mapping == NoteToMS || mapping == NoteNameToMidiNote)
    {
        // Treats the value as a MIDI note with frequency 440 × 2^((n - 69) / 12), and returns its
        // period in seconds. Note 69 gives 1/440 s and note 81 gives 1/880 s; the exponent is
        // computed in float.
        const auto power = std::pow (2.0f, (static_cast<float> (value) - 69.0f) / 12.0f);
        return 1.0 / (440.0 * static_cast<double> (power));
    }

    if (mapping == Hz)
        return 1.0 / value;

    if (mapping == Time || mapping == TimeInverted)
        return value;

    if (mapping == SyncRate)
        return samples_per_time_division (1.0, static_cast<ZRTTimeDivision> (roundHalfAway (value)), bpm);

    if (mapping == SyncRateZeroStart)
    {
        const auto n = std::nearbyint (value); // ties to even, as the default rounding mode does
        // Index 0 means no duration and returns 0 s, and index n means full division n - 1. So
        // 0.5, which rounds to 0, gives 0 s, and 1 gives the 1/128 value.
        if (n == 0.0)
            return 0.0;
        if (! (n > -1.0e9 && n < 1.0e9))
            return -1.0;
        return samples_per_time_division (1.0, static_cast<ZRTTimeDivision> (static_cast<int> (n) - 1), bpm);
    }

    // One rounding serves all the remaining mappings; a name that matches none of them falls
    // through and the value is returned unchanged.
    const auto index = roundHalfAway (value);

    if (mapping == SyncRateInverted)
        return samples_per_time_division_inverted (1.0, static_cast<ZRTTimeDivisionInverted> (index), bpm);
    if (mapping == SyncRateWhole)
        return samples_per_time_division_whole (1.0, static_cast<ZRTWholeTimeDivision> (index), bpm);
    if (mapping == SyncRateTriplet)
        return samples_per_time_division_triplet (1.0, static_cast<ZRTTripletTimeDivision> (index), bpm);
    if (mapping == SyncRateDotted)
        return samples_per_time_division_dotted (1.0, static_cast<ZRTDottedTimeDivision> (index), bpm);
    if (mapping == SyncRateWholeInverted)
        return samples_per_time_division_whole_inverted (1.0, static_cast<ZRTWholeTimeDivisionInverted> (index), bpm);
    if (mapping == SyncRateTripletInverted)
        return samples_per_time_division_triplet_inverted (1.0, static_cast<ZRTTripletTimeDivisionInverted> (index), bpm);
    if (mapping == SyncRateDottedInverted)
        return samples_per_time_division_dotted_inverted (1.0, static_cast<ZRTDottedTimeDivisionInverted> (index), bpm);

    return value;
}

int get_closest_whole_time_division_index (float seconds, float bpm) noexcept
{
    // lastIndex is size - 1 here, so these searches can return the longest entry of their table.
    return closestIndex (wholeMultiples.data(), static_cast<int> (wholeMultiples.size()) - 1, seconds, bpm);
}

int get_closest_triplet_time_division_index (float seconds, float bpm) noexcept
{
    return closestIndex (tripletMultiples.data(), static_cast<int> (tripletMultiples.size()) - 1, seconds, bpm);
}

int get_closest_dotted_time_division_index (float seconds, float bpm) noexcept
{
    return closestIndex (dottedMultiples.data(), static_cast<int> (dottedMultiples.size()) - 1, seconds, bpm);
}

int get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mapping, float bpm) noexcept
{
    using namespace TimeMappingIDs;

    // The full table is searched up to 16 bars; 32 bars is never chosen by a search.
    constexpr int lastSearched = 29;

    if (mapping == SyncRate)
        return closestIndex (fullMultiples.data(), lastSearched, seconds, bpm);

    if (mapping == SyncRateZeroStart)
    {
        const auto first = static_cast<float> (secondsPerQuarter (static_cast<double> (bpm)) * fullMultiples[0]);
        // The same as seconds < first / 2: at 120 bpm the first division lasts 0.015625 s, so
        // anything below 0.0078125 s picks the zero slot.
        if (seconds < first - seconds)
            return 0;
        // Other durations shift the full-table result up by one to skip the zero slot, giving an
        // index from 1 to 30.
        return closestIndex (fullMultiples.data(), lastSearched, seconds, bpm) + 1;
    }

    if (mapping == SyncRateInverted)
        return 30 - closestIndex (fullMultiples.data(), lastSearched, seconds, bpm);

    if (mapping == SyncRateWhole)
        return get_closest_whole_time_division_index (seconds, bpm);
    if (mapping == SyncRateTriplet)
        return get_closest_triplet_time_division_index (seconds, bpm);
    if (mapping == SyncRateDotted)
        return get_closest_dotted_time_division_index (seconds, bpm);
    // The inverted lists mirror around count - 1 (15 or 7), matching the mirroring samplesFor does
    // in the forward direction.
    if (mapping == SyncRateWholeInverted)
        return juce::jlimit (0, 15, 15 - get_closest_whole_time_division_index (seconds, bpm));
    if (mapping == SyncRateTripletInverted)
        return juce::jlimit (0, 7, 7 - get_closest_triplet_time_division_index (seconds, bpm));
    if (mapping == SyncRateDottedInverted)
        return juce::jlimit (0, 7, 7 - get_closest_dotted_time_division_index (seconds, bpm));

    // Time, Hz, note and unknown mappings have no division index and get 0.
    return 0;
}
} // namespace ZRTMappingHelpers

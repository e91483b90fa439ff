#pragma once

#include <juce_core/juce_core.h>

/** Musical divisions, shortest first. Durations are multiples of a quarter note; see
    ZRTMappingHelpers for the multipliers. The "Inverted" lists hold the same durations longest
    first, so inverted index i is plain index (count - 1 - i). */
enum ZRTTimeDivision : int
{
    ZRTTimeDivision_1_128 = 0, ZRTTimeDivision_1_64T, ZRTTimeDivision_1_128D, ZRTTimeDivision_1_64,
    ZRTTimeDivision_1_32T, ZRTTimeDivision_1_64D, ZRTTimeDivision_1_32, ZRTTimeDivision_1_16T,
    ZRTTimeDivision_1_32D, ZRTTimeDivision_1_16, ZRTTimeDivision_1_8T, ZRTTimeDivision_1_16D,
    ZRTTimeDivision_1_8, ZRTTimeDivision_1_4T, ZRTTimeDivision_1_8D, ZRTTimeDivision_1_4,
    ZRTTimeDivision_1_2T, ZRTTimeDivision_1_4D, ZRTTimeDivision_1_2, ZRTTimeDivision_1BarT,
    ZRTTimeDivision_1_2D, ZRTTimeDivision_1Bar, ZRTTimeDivision_1BarD, ZRTTimeDivision_2Bar,
    ZRTTimeDivision_3Bar, ZRTTimeDivision_4Bar, ZRTTimeDivision_6Bar, ZRTTimeDivision_8Bar,
    ZRTTimeDivision_12Bar, ZRTTimeDivision_16Bar, ZRTTimeDivision_32Bar,
    ZRTTimeDivision_Count
};

/** Index into the full table, longest (32 bars) first. */
enum ZRTTimeDivisionInverted : int
{
    ZRTTimeDivisionInverted_32Bar = 0,
    ZRTTimeDivisionInverted_2Bar = 7,
    ZRTTimeDivisionInverted_1Bar = 9,
    ZRTTimeDivisionInverted_1_4 = 15,
    ZRTTimeDivisionInverted_1_4T = 17,
    ZRTTimeDivisionInverted_1_64 = 27,
    ZRTTimeDivisionInverted_1_128 = 30,
    ZRTTimeDivisionInverted_Count = 31
};

/** Straight divisions: 1/128 note up to 32 bars, with 3, 6 and 12 bars. */
enum ZRTWholeTimeDivision : int
{
    ZRTWholeTimeDivision_1_128 = 0, ZRTWholeTimeDivision_1_64, ZRTWholeTimeDivision_1_32,
    ZRTWholeTimeDivision_1_16, ZRTWholeTimeDivision_1_8, ZRTWholeTimeDivision_1_4,
    ZRTWholeTimeDivision_1_2, ZRTWholeTimeDivision_1Bar, ZRTWholeTimeDivision_2Bar,
    ZRTWholeTimeDivision_3Bar, ZRTWholeTimeDivision_4Bar, ZRTWholeTimeDivision_6Bar,
    ZRTWholeTimeDivision_8Bar, ZRTWholeTimeDivision_12Bar, ZRTWholeTimeDivision_16Bar,
    ZRTWholeTimeDivision_32Bar,
    ZRTWholeTimeDivision_Count
};

enum ZRTWholeTimeDivisionInverted : int { ZRTWholeTimeDivisionInverted_Count = 16 };

/** Triplets: 1/128 triplet up to 1 bar triplet. */
enum ZRTTripletTimeDivision : int
{
    ZRTTripletTimeDivision_1_128T = 0, ZRTTripletTimeDivision_1_64T, ZRTTripletTimeDivision_1_32T,
    ZRTTripletTimeDivision_1_16T, ZRTTripletTimeDivision_1_8T, ZRTTripletTimeDivision_1_4T,
    ZRTTripletTimeDivision_1_2T, ZRTTripletTimeDivision_1BarT,
    ZRTTripletTimeDivision_Count
};

enum ZRTTripletTimeDivisionInverted : int { ZRTTripletTimeDivisionInverted_Count = 8 };

/** Dotted: 1/128 dotted up to 1 bar dotted. */
enum ZRTDottedTimeDivision : int
{
    ZRTDottedTimeDivision_1_128D = 0, ZRTDottedTimeDivision_1_64D, ZRTDottedTimeDivision_1_32D,
    ZRTDottedTimeDivision_1_16D, ZRTDottedTimeDivision_1_8D, ZRTDottedTimeDivision_1_4D,
    ZRTDottedTimeDivision_1_2D, ZRTDottedTimeDivision_1BarD,
    ZRTDottedTimeDivision_Count
};

enum ZRTDottedTimeDivisionInverted : int { ZRTDottedTimeDivisionInverted_Count = 8 };

/** Names of the value mappings that mean a time, a frequency, a note or a tempo division.
    A mapping is recognised by identifier equality. */
namespace TimeMappingIDs
{
extern const juce::Identifier NoteToMS;
extern const juce::Identifier Hz;
extern const juce::Identifier Time;
extern const juce::Identifier TimeInverted;
extern const juce::Identifier NoteNameToMidiNote;
extern const juce::Identifier SyncRate;
extern const juce::Identifier SyncRateZeroStart;
extern const juce::Identifier SyncRateWhole;
extern const juce::Identifier SyncRateTriplet;
extern const juce::Identifier SyncRateDotted;
extern const juce::Identifier SyncRateInverted;
extern const juce::Identifier SyncRateWholeInverted;
extern const juce::Identifier SyncRateTripletInverted;
extern const juce::Identifier SyncRateDottedInverted;
} // namespace TimeMappingIDs

/** Tempo-synced values to time and back. Stateless; any thread (the audio thread included:
    nothing here allocates or locks). A tempo below 1 bpm counts as 1 bpm. */
namespace ZRTMappingHelpers
{
/** Quarter-note multiplier of a division, or a negative number outside the table. */
double getQuarterNoteMultiple (ZRTTimeDivision division) noexcept;

/** Samples (or seconds, with samplesPerSecond = 1) of one division at a tempo; -1 when the
    division is outside its table. */
double samples_per_time_division (double samplesPerSecond, ZRTTimeDivision division, double bpm) noexcept;
double samples_per_time_division_inverted (double samplesPerSecond, ZRTTimeDivisionInverted division, double bpm) noexcept;
double samples_per_time_division_whole (double samplesPerSecond, ZRTWholeTimeDivision division, double bpm) noexcept;
double samples_per_time_division_triplet (double samplesPerSecond, ZRTTripletTimeDivision division, double bpm) noexcept;
double samples_per_time_division_dotted (double samplesPerSecond, ZRTDottedTimeDivision division, double bpm) noexcept;
double samples_per_time_division_whole_inverted (double samplesPerSecond, ZRTWholeTimeDivisionInverted division, double bpm) noexcept;
double samples_per_time_division_triplet_inverted (double samplesPerSecond, ZRTTripletTimeDivisionInverted division, double bpm) noexcept;
double samples_per_time_division_dotted_inverted (double samplesPerSecond, ZRTDottedTimeDivisionInverted division, double bpm) noexcept;

/** Seconds that a value of the given mapping means at a tempo; a mapping that is not a time,
    note or division mapping returns the value unchanged. */
double time_mapping_to_seconds (double value, const juce::Identifier& mapping, double bpm) noexcept;

/** Closest division of a duration in seconds; a tie goes to the longer division. */
int get_closest_whole_time_division_index (float seconds, float bpm) noexcept;
int get_closest_triplet_time_division_index (float seconds, float bpm) noexcept;
int get_closest_dotted_time_division_index (float seconds, float bpm) noexcept;

/** Division index of the given synced mapping closest to a duration; 0 for other mappings. */
int get_closest_time_division_index_for_mapping_type (float seconds, const juce::Identifier& mapping, float bpm) noexcept;
} // namespace ZRTMappingHelpers

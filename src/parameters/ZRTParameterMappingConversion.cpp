/*
 * Carries a value from one time-based mapping to another: seconds, hertz, MIDI notes and
 * tempo-division indices. When one side is Time or Hz, convert finds the value's meaning in
 * seconds or in frequency at the given tempo. It then expresses that in the new mapping's units,
 * and leaves the result empty when the pair has no such relation. isMappingSupported lists the
 * names the conversion accepts. The constructor only records the parameter; the fields for the
 * previous mapping and value are public and are left for the owner to fill.
 */
#include "parameters/ZRTParameterMappingConversion.h"

#include "parameters/ZRTMappingHelpers.h"

#include <cmath>

ZRTParameterMappingConversion::ZRTParameterMappingConversion (ZRTParameter* parameter)
    : mParameter (parameter) {}

bool ZRTParameterMappingConversion::isMappingSupported (const juce::Identifier& mappingName)
{
    using namespace TimeMappingIDs;
    return mappingName == Hz || mappingName == Time || mappingName == SyncRate
        || mappingName == SyncRateWhole || mappingName == SyncRateDotted || mappingName == SyncRateTriplet
        || mappingName == SyncRateInverted || mappingName == SyncRateZeroStart
        || mappingName == juce::Identifier ("SyncRateZeroStartFree")
        || mappingName == SyncRateWholeInverted || mappingName == SyncRateDottedInverted
        || mappingName == SyncRateTripletInverted || mappingName == NoteNameToMidiNote;
}

std::optional<double> ZRTParameterMappingConversion::convert (const juce::String& previousMappingName, double previous,
                                                             const juce::String& newMappingName, double bpm)
{
    // An empty name on either side means there is nothing to convert from or to.
    if (previousMappingName.isEmpty() || newMappingName.isEmpty())
        return std::nullopt;

    using namespace TimeMappingIDs;
    const juce::Identifier oldName (previousMappingName);
    const juce::Identifier newName (newMappingName);

    std::optional<double> result;

    // Any mapping can be converted into Time, through the helper's reading of the old value as
    // seconds at this tempo.
    if (newName == Time)
        result = ZRTMappingHelpers::time_mapping_to_seconds (previous, oldName, bpm);
    else if (oldName == Time)
        result = newName == NoteNameToMidiNote
                     ? 12.0 * std::log2 ((1.0 / previous) / 440.0) + 69.0
                     : static_cast<double> (ZRTMappingHelpers::get_closest_time_division_index_for_mapping_type (
                           static_cast<float> (previous), newName, static_cast<float> (bpm)));
    else if (newName == Hz)
        result = 1.0 / ZRTMappingHelpers::time_mapping_to_seconds (previous, oldName, bpm);
    else if (oldName == Hz)
        result = newName == NoteNameToMidiNote
                     ? 12.0 * std::log2 (previous / 440.0) + 69.0
                     : static_cast<double> (ZRTMappingHelpers::get_closest_time_division_index_for_mapping_type (
                           static_cast<float> (1.0 / previous), newName, static_cast<float> (bpm)));

    // A zero time or frequency has no counterpart; keep the position instead of passing NaN on.
    if (result.has_value() && ! std::isfinite (*result))
        return std::nullopt;

    return result;
}

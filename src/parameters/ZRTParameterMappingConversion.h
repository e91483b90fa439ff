#pragma once

#include <juce_core/juce_core.h>

#include <optional>

class ZRTParameter;

/** Carries a parameter's value across a switch between two related mappings (a rate in hertz
    and a tempo division, a time and a note), through the seconds the old value means at the
    host tempo. One per parameter, owned by it; message thread. */
class ZRTParameterMappingConversion
{
public:
    explicit ZRTParameterMappingConversion (ZRTParameter* parameter);

    /** True for the thirteen time, frequency, note and division mappings this conversion
        understands (case-sensitive). */
    static bool isMappingSupported (const juce::Identifier& mappingName);

    /** The previous value in the new mapping's units (not yet snapped), or nothing when the two
        mappings are not related and the normalised position should be carried instead. Never
        a non-finite value. */
    static std::optional<double> convert (const juce::String& previousMappingName, double previousMappedValue,
                                          const juce::String& newMappingName, double bpm);

    ZRTParameter* mParameter = nullptr;
    juce::String mPreviousMappingName;
    float mPreviousMappedValue = 0.0f;
};

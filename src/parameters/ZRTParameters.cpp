/*
 * Builds the effect's parameter table from a fixed list of short and display names, one row per
 * entry of the Index enumeration. Each mapping is put together by a small factory that sets its
 * range first and then attaches text converters built from that range. getParameterInfo builds a
 * fresh description each time, then adds the mappings for each index by a switch on the
 * enumeration. The identifier list is built once from the same rows, so identifiers, infos and
 * host order always agree.
 */
#include "parameters/ZRTParameters.h"

#include "parameters/ZRTNodeDefines.h"
#include "parameters/ZRTParameterCustomCurve_Hz.h"
#include "parameters/ZRTTextToValue.h"

#include <iterator>

namespace ZRTParameters
{
const juce::String IdentifierPrefix ("ZRTPellixNode_Main_");
} // namespace ZRTParameters

namespace
{
// One converter is built from the mapping's range and copied into all three lambdas. The range
// must therefore be set before this call; the factories below keep that order.
template <typename Converter>
void attachConverter (Mapping& mapping)
{
    const Converter converter (mapping.range);
    mapping.valueToText = [converter] (float value, bool withUnit) { return converter (value, withUnit); };
    mapping.unitName = [converter] (float value) { return converter (value); };
    mapping.textToValue = [converter] (const juce::String& text) { return converter (text); };
}

// A linear mapping uses a skew of 1. Its interval is both stored and passed to the range, where 0
// means no snapping.
template <typename Converter>
Mapping makeLinear (const juce::String& name, float start, float end, float interval, float defaultValue)
{
    Mapping mapping;
    mapping.name = name;
    mapping.rangeStart = start;
    mapping.rangeEnd = end;
    mapping.interval = interval;
    mapping.skew = 1.0f;
    mapping.defaultValue = defaultValue;
    mapping.range = juce::NormalisableRange<double> (static_cast<double> (start), static_cast<double> (end),
                                                     static_cast<double> (interval), 1.0);
    attachConverter<Converter> (mapping);
    return mapping;
}

// The skew field holds the curve factor here. The range itself is normalised by the custom curve,
// not by a JUCE skew.
Mapping makeHz (float start, float end, float curveFactor, float defaultValue)
{
    Mapping mapping;
    mapping.name = "Hz";
    mapping.rangeStart = start;
    mapping.rangeEnd = end;
    mapping.interval = 0.0f;
    mapping.skew = curveFactor;
    mapping.defaultValue = defaultValue;
    mapping.range = ZRTParameterCustomCurve_Hz (curveFactor).makeRange (start, end);
    attachConverter<ZRTTextToValue_Hz> (mapping);
    return mapping;
}

// Covers -60..12 dB with no snapping and a default of 0 dB.
Mapping decibel() { return makeLinear<ZRTTextToValue_Decibel> ("Decibel", -60.0f, 12.0f, 0.0f, 0.0f); }
Mapping percent (float defaultValue) { return makeLinear<ZRTTextToValue_Percent> ("Percent", 0.0f, 1.0f, 0.0f, defaultValue); }

struct Row
{
    const char* shortName;
    const char* name;
};

// The rows must follow the order of the Index enumeration. The assertion below checks only their
// count, not their order.
constexpr Row rows[] {
    { "InputGain", "Input" },
    { "OutputGain", "Output" },
    { "DryWet", "Dry Wet" },
    { "TimeNorm", "Time" },
    { "ModDepth", "Mod Depth" },
    { "ModRate", "Rate" },
    { "ModRandomize", "Randomize" },
    { "Width", "Width" },
    { "Feedback", "Feedback" },
    { "HPFreq", "Highpass" },
    { "LPFreq", "Lowpass" }
};
static_assert (static_cast<int> (std::size (rows)) == ZRTParameters::NumParameters, "one row per entry of the parameter enumeration");
} // namespace

namespace ZRTParameters
{
// Built from the rows after the prefix above, which this file initialises first.
const juce::StringArray StringID = []
{
    juce::StringArray identifiers;

    for (const auto& row : rows)
        identifiers.add (IdentifierPrefix + row.shortName);

    return identifiers;
}();

ZRTParamInfo getParameterInfo (int index)
{
    ZRTParamInfo info;

    // An index outside the table returns an info with no mappings.
    if (index < 0 || index >= NumParameters)
        return info;

    const auto& row = rows[index];
    info.name = row.name;
    info.hostName = row.name;
    info.shortName = row.shortName;
    info.identifier = IdentifierPrefix + row.shortName;
    info.nodeID = ZRTNodeDefines::PellixMainNodeID;
    // The node slot equals the table index, which keeps node slots and host indices in step.
    info.nodeParameterIndex = index;
    info.versionHint = 1;
    info.hasModulationInput = true;
    info.modulationChannelOffset = -1;
    // Selects the first mapping added below.
    info.defaultMapping = 0;

    switch (index)
    {
        case InputGain:
        case OutputGain:   info.mappings.add (decibel()); break;
        // The cases share code by falling through, so DryWet, TimeNorm and ModDepth all get a
        // percentage defaulting to 0.5.
        case DryWet:
        case TimeNorm:
        case ModDepth:     info.mappings.add (percent (0.5f)); break;
        case ModRandomize: info.mappings.add (percent (0.0f)); break;
        case Width:        info.mappings.add (percent (1.0f)); break;
        case Feedback:
            // Caps feedback just under 1.
            info.mappings.add (makeLinear<ZRTTextToValue_PercentScaled> ("PercentScaled", 0.0f, 0.99f, 0.0f, 0.0f));
            break;
        case ModRate:
            // ModRate has two mappings: a rate in hertz (index 0, the default) and an inverted
            // sync rate from 0 to 27 in steps of 1 (index 1). The active choice is kept under the
            // named property.
            info.mappings.add (makeHz (0.01f, 20.0f, 3.0f, 0.25f));
            info.mappings.add (makeLinear<ZRTTextToValue_SyncRateInverted> ("SyncRateInverted", 0.0f, 27.0f, 1.0f, 7.0f));
            info.hasMappingChoice = true;
            info.activeMappingProperty = "ModRateCurrentMapping";
            break;
        case HPFreq:       info.mappings.add (makeHz (20.0f, 2500.0f, 2.0f, 160.0f)); break;
        case LPFreq:       info.mappings.add (makeHz (160.0f, 20000.0f, 2.0f, 5000.0f)); break;
        default: break;
    }

    return info;
}
} // namespace ZRTParameters

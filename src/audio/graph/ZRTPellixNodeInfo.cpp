/*
 * Defines the effect node's property identifiers, the global reset setting identifiers, the
 * modulation property names and the channel ID and name maps, all as namespace-scope constants
 * built during static initialisation. The name-to-ID maps are derived from the ID-to-name maps
 * rather than written out, so the two directions cannot drift apart.
 */
#include "audio/graph/ZRTPellixNodeInfo.h"

namespace ZRTPellixNodeInfo
{
const juce::Identifier NodeName { "ZRTPellixNode_Main" };

const juce::Identifier VoiceCountOptionPropertyIdentifier { "VoiceCountOption" };
const juce::Identifier SmoothModeActivePropertyIdentifier { "SmoothModeActive" };
const juce::Identifier FilterBypassPropertyIdentifier { "FilterBypass" };
const juce::Identifier CrossoverModeActivePropertyIdentifier { "CrossoverModeActive" };
const juce::Identifier ModBypassPropertyIdentifier { "ModBypass" };
const juce::Identifier InputSendModePropertyIdentifier { "InputSendMode" };
const juce::Identifier OutputLimiterModePropertyIdentifier { "OutputLimiterMode" };
const juce::Identifier ModRateCurrentMappingPropertyIdentifier { "ModRateCurrentMapping" };

const juce::Identifier NodeStartResetSetting { "NODE_START_RESET" };
const juce::Identifier NodeStopResetSetting { "NODE_STOP_RESET" };

namespace
{
// Builds the names parameter by parameter, each with all five suffixes in order, so index p * 5 +
// s holds parameter p with suffix s; e.g. index 7 is 1 * 5 + 2, "OutputGainModBiPolar".
juce::StringArray makeModulationPropertyNames()
{
    const juce::StringArray parameterNames { "InputGain", "OutputGain", "DryWet", "TimeNorm", "ModDepth", "ModRate",
                                             "ModRandomize", "Width", "Feedback", "HPFreq", "LPFreq" };
    const juce::StringArray suffixes { "ModAmount", "ModBypass", "ModBiPolar", "ModRemapSkew", "DepthModRange" };
    juce::StringArray names;

    for (auto& parameterName : parameterNames)
        for (auto& suffix : suffixes)
            names.add (parameterName + suffix);

    return names;
}

// Swaps keys and values; if two keys shared a value, emplace keeps only the first key in key order
// and drops the rest.
template <typename Key, typename Value>
std::map<Value, Key> reversed (const std::map<Key, Value>& map)
{
    std::map<Value, Key> result;

    for (auto& [key, value] : map)
        result.emplace (value, key);

    return result;
}
} // namespace

const juce::StringArray ModulationPropertyNames = makeModulationPropertyNames();

const std::map<int, juce::String> InputIDToNameMap { { 0, "AudioIn0" }, { 1, "AudioIn1" }, { 4096, "MidiChannelIndex" } };
const std::map<int, juce::String> OutputIDToNameMap { { 0, "AudioOut0" }, { 1, "AudioOut1" }, { 4096, "MidiChannelIndex" } };
// These must stay below the maps they reverse: dynamic initialisation within one translation unit
// runs in definition order, so the source maps are already filled here.
const std::map<juce::String, int> InputNameToIDMap = reversed (InputIDToNameMap);
const std::map<juce::String, int> OutputNameToIDMap = reversed (OutputIDToNameMap);
} // namespace ZRTPellixNodeInfo

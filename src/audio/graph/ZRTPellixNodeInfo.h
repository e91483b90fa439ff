#pragma once

#include "audio/dsp/ZRTAtomicWrapper.h"
#include "audio/dsp/ZRTReadOnlyCachedValue.h"

#include <juce_data_structures/juce_data_structures.h>

#include <map>

/** The effect node's property identifiers, their audio-thread cache and its channel names. */
namespace ZRTPellixNodeInfo
{
/** The node's name and state tree type. */
extern const juce::Identifier NodeName; // "ZRTPellixNode_Main"

extern const juce::Identifier VoiceCountOptionPropertyIdentifier;      // int, default 1
extern const juce::Identifier SmoothModeActivePropertyIdentifier;      // bool, default true
extern const juce::Identifier FilterBypassPropertyIdentifier;          // bool, default true
extern const juce::Identifier CrossoverModeActivePropertyIdentifier;   // bool, default true
extern const juce::Identifier ModBypassPropertyIdentifier;             // bool, default false
extern const juce::Identifier InputSendModePropertyIdentifier;         // bool, default false
extern const juce::Identifier OutputLimiterModePropertyIdentifier;     // int, default 0
extern const juce::Identifier ModRateCurrentMappingPropertyIdentifier; // int, set when the rate is bound

/** Global settings the node gives defaults: reset the engine when the transport starts
    (default false) and fade, reset and fade back in when it stops (default true). */
extern const juce::Identifier NodeStartResetSetting; // "NODE_START_RESET"
extern const juce::Identifier NodeStopResetSetting;  // "NODE_STOP_RESET"

constexpr int VoiceCountOptionDefault = 1;
constexpr bool SmoothModeActiveDefault = true;
constexpr bool FilterBypassDefault = true;
constexpr bool CrossoverModeActiveDefault = true;
constexpr bool ModBypassDefault = false;
constexpr bool InputSendModeDefault = false;
constexpr int OutputLimiterModeDefault = 0;

/** The five modulation property names of each of the eleven parameters, e.g.
    "InputGainModAmount" ... "LPFreqDepthModRange" (55 names, parameter by parameter). */
extern const juce::StringArray ModulationPropertyNames;

extern const std::map<int, juce::String> InputIDToNameMap;  // 0 "AudioIn0", 1 "AudioIn1", 4096 "MidiChannelIndex"
extern const std::map<int, juce::String> OutputIDToNameMap; // 0 "AudioOut0", 1 "AudioOut1", 4096 "MidiChannelIndex"
extern const std::map<juce::String, int> InputNameToIDMap;
extern const std::map<juce::String, int> OutputNameToIDMap;

/** The seven user properties as atomics for the audio thread, bound on the message thread. */
struct LivePropertyCache
{
    template <typename T>
    using Cached = ZRTReadOnlyCachedValue<ZRTAtomicWrapper<T>>;

    Cached<int> voiceCountOption;
    Cached<bool> smoothModeActive;
    Cached<bool> filterBypass;
    Cached<bool> crossoverModeActive;
    Cached<bool> modBypass;
    Cached<bool> inputSendMode;
    Cached<int> outputLimiterMode;
};
} // namespace ZRTPellixNodeInfo

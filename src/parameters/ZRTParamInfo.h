#pragma once

#include "parameters/ZRTMapping.h"

#include <array>
#include <vector>

/** Description of one host parameter, as the parameter table gives it: names, identifier, the
    node slot it feeds, its value mappings and the names of its modulation properties. A value
    type: every copy owns everything it holds. */
struct ZRTParamInfo
{
    /** The five attributes of a modulation assignment. */
    enum ModulatorPropertyType : int
    {
        amount = 0,
        bypass = 1,
        bipolar = 2,
        remapSkew = 3,
        depthModRange = 4,
        numModulatorPropertyTypes = 5
    };

    juce::String name;
    juce::String hostName;
    /** "ZRTPellixNode_Main_" + shortName: host identifier, key in the manager and the trees. */
    juce::String identifier;
    int nodeID = 0;
    int nodeParameterIndex = 0;
    juce::String shortName;
    int versionHint = 0;
    bool hasModulationInput = false;
    int modulationChannelOffset = -1;
    juce::String modAmountName;
    juce::String modBypassName;
    juce::String modBipolarName;
    juce::String modRemapSkewName;
    juce::String modDepthRangeName;
    int defaultMapping = 0;
    bool hasMappingChoice = false;
    /** Node-state property holding the active mapping index; null when there is one mapping. */
    juce::Identifier activeMappingProperty;
    juce::Array<Mapping> mappings;
    /** Ready-made modulation property names, one row per modulator index. */
    std::vector<std::array<juce::String, numModulatorPropertyTypes>> modIdentifierCache;

    /** Node-tree property name of one modulation attribute for modulator `modulatorIndex`: the
        cached name when there is one, else the base name followed by the index in decimal. */
    juce::Identifier getModIdentifier (ModulatorPropertyType type, int modulatorIndex) const;
};

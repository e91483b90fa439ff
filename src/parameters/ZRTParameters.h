#pragma once

#include "parameters/ZRTParamInfo.h"

/** The product's parameter table: the eleven host parameters of the effect node, in host order.
    Table index = host parameter index = parameter manager index = node slot. */
namespace ZRTParameters
{
enum Index : int
{
    InputGain = 0,
    OutputGain,
    DryWet,
    TimeNorm,
    ModDepth,
    ModRate,
    ModRandomize,
    Width,
    Feedback,
    HPFreq,
    LPFreq,
    NumParameters
};

/** The eleven identifiers in table order ("ZRTPellixNode_Main_InputGain" ...). */
extern const juce::StringArray StringID;

/** Prefix of every identifier: the effect node's name and an underscore. */
extern const juce::String IdentifierPrefix;

/** A fresh description of the parameter at `index`; for an index outside the table an empty
    description (no mappings). Any thread; allocates. */
ZRTParamInfo getParameterInfo (int index);
} // namespace ZRTParameters

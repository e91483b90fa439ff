#pragma once

#include <juce_core/juce_core.h>

#include <map>

/** Names and ids of the internal graph's nodes. The node with id n is the n-th node added. */
namespace ZRTNodeDefines
{
extern const std::map<juce::String, int> NodeStringToIDMap;
/** The node type names; this product has one, "ZRTPellixNode". */
extern const juce::StringArray NodeTypeString;

constexpr int AudioInputNodeID = 1;
constexpr int MidiInputNodeID = 2;
constexpr int PellixMainNodeID = 3;
constexpr int AudioOutputNodeID = 4;
constexpr int MidiOutputNodeID = 5;

/** Id of a node name (exact, case-sensitive), -1 when unknown. */
int getNodeID (const juce::String& nodeName);
} // namespace ZRTNodeDefines

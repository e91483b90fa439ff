/*
 * Defines the table that maps graph node names to their ids, and the list of node type names, and
 * looks a name up in that table.
 */
#include "parameters/ZRTNodeDefines.h"

namespace ZRTNodeDefines
{
const std::map<juce::String, int> NodeStringToIDMap {
    { "AudioInputNode", AudioInputNodeID },
    { "MidiInputNode", MidiInputNodeID },
    { "ZRTPellixNode_Main", PellixMainNodeID },
    { "AudioOutputNode", AudioOutputNodeID },
    { "MidiOutputNode", MidiOutputNodeID }
};

const juce::StringArray NodeTypeString { "ZRTPellixNode" };

int getNodeID (const juce::String& nodeName)
{
    const auto found = NodeStringToIDMap.find (nodeName);
    // Any name not in the table answers -1, including names that differ only in case.
    return found != NodeStringToIDMap.end() ? found->second : -1;
}
} // namespace ZRTNodeDefines

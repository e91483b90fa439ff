/*
 * Shared base of the top bar's sub-preset buttons. The constructor makes a flat SVG icon button
 * that does not toggle, and setSubPresetMode binds it to a node and a group. The two lookup
 * helpers go from the processor to the preset manager or to the graph, and return null or empty at
 * the first link that is missing.
 */
#include "editor/ZRTTopBarSubPresetButton.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTProcessorInterface.h"
#include "presets/ZRTPresetManagerInterface.h"

ZRTTopBarSubPresetButton::ZRTTopBarSubPresetButton (ZRTProcessorInterface* processorInterfaceToUse,
                                                    const void* iconData, size_t iconSize)
    : ZRTButton (processorInterfaceToUse)
{
    setButtonStyle (ZRTButtonStyle::FlatSVG);
    setClickingTogglesState (false);
    styleObject->icon.setData (iconData, iconSize);
}

void ZRTTopBarSubPresetButton::setSubPresetMode (int nodeID, const juce::String& groupName)
{
    mSubPresetMode = true;
    mNodeID = nodeID;
    mGroupName = groupName;
}

ZRTSubPresetActions* ZRTTopBarSubPresetButton::getSubPresetActions() const
{
    auto* presets = mProcessorInterface != nullptr ? mProcessorInterface->getPresetManagerInterface() : nullptr;
    return presets != nullptr ? presets->getSubPresetActions() : nullptr;
}

juce::String ZRTTopBarSubPresetButton::readNodeSubPresetName() const
{
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    // A negative node ID, such as the -1 held before sub-preset mode, skips the graph lookup, so
    // an unbound button reads an empty name.
    auto* node = graph != nullptr && mNodeID >= 0 ? graph->getNodeProcessor (mNodeID) : nullptr;

    if (node == nullptr)
        return {};

    return node->mNodeState.getProperty (ZRTNodeBasePropertyIdentifiers::SubPresetName).toString();
}

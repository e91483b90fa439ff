#pragma once

#include "ui/foundation/ZRTButton.h"

class ZRTSubPresetActions;

/** What the top bar's save and random buttons share: a flat icon button that does not toggle,
    acting on the sub-presets of one graph node, filed under the node's group name. The preset
    bar puts the button into sub-preset mode with its panel's node and group; until then the
    button acts on nothing. Message thread only. */
class ZRTTopBarSubPresetButton : public ZRTButton
{
public:
    ZRTTopBarSubPresetButton (ZRTProcessorInterface* processorInterfaceToUse, const void* iconData, size_t iconSize);

    /** Acts on node `nodeID` and the sub-presets of `groupName` from now on. */
    void setSubPresetMode (int nodeID, const juce::String& groupName);

    bool isInSubPresetMode() const noexcept { return mSubPresetMode; }
    int getNodeID() const noexcept { return mNodeID; }
    const juce::String& getGroupName() const noexcept { return mGroupName; }

protected:
    /** The instance's sub-preset actions; null without a preset manager. */
    ZRTSubPresetActions* getSubPresetActions() const;

    /** The node's "SubPresetName" as text; empty without the node or the property. */
    juce::String readNodeSubPresetName() const;

    bool mSubPresetMode = false;
    int mNodeID = -1;
    juce::String mGroupName;
};

#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ZRTProcessorNodeBase;

/** A group of alternative processor slots, of which the tree's slot-index property names the
    active one. This product builds none. */
class ZRTProcessorGroup
{
public:
    ZRTProcessorGroup (juce::ValueTree tree, juce::Identifier slotIndexProperty, juce::Array<ZRTProcessorNodeBase*> slots)
        : mSlotIndexProperty (std::move (slotIndexProperty)), mProcessorSlots (std::move (slots)), mTree (std::move (tree)) {}

    virtual ~ZRTProcessorGroup() = default;

    /** The node ID of the active slot, or -1 when the slot index is not a valid slot. Message
        thread. */
    int getActiveProcessorSlotNodeID() const;

private:
    juce::Identifier mSlotIndexProperty;
    juce::Array<ZRTProcessorNodeBase*> mProcessorSlots;
    juce::ValueTree mTree;

    JUCE_DECLARE_NON_COPYABLE (ZRTProcessorGroup)
};

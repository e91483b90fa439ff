/*
 * Resolves the tree's slot-index property to the active slot's node ID; a missing property reads
 * as -1, giving -1.
 */
#include "audio/graph/ZRTProcessorGroup.h"

#include "audio/graph/ZRTProcessorNodeBase.h"

int ZRTProcessorGroup::getActiveProcessorSlotNodeID() const
{
    const int slot = mTree.getProperty (mSlotIndexProperty, -1);

    if (auto* node = juce::isPositiveAndBelow (slot, mProcessorSlots.size()) ? mProcessorSlots[slot] : nullptr)
        return node->mNodeID;

    return -1;
}

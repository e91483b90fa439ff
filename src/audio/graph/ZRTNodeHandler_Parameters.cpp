/*
 * Keeps one parameter pointer per slot for a processor node, plus atomic per-slot normalised
 * values, modulation offsets and modulation flags that other threads read. It listens to the
 * node's state tree: when a parameter's active-mapping property changes, that parameter switches
 * mapping under the node's processing lock. setParameterPointer writes the current mapping index
 * back into that tree for parameters with two or more mappings. Per block, _calcParamReturnMapped
 * advances smoothing, can record the position, and returns the mapped value.
 */
#include "audio/graph/ZRTNodeHandler_Parameters.h"

#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTParameter.h"

// Negative slot counts become zero, so all per-slot vectors share one size and isValidSlot guards
// every index into them.
ZRTNodeHandler_Parameters::ZRTNodeHandler_Parameters (ZRTProcessorNodeBase& node, int numSlots)
    : mParameters (static_cast<size_t> (juce::jmax (0, numSlots)), nullptr),
      mNormalisedValues (static_cast<size_t> (juce::jmax (0, numSlots))),
      mModulationOffsets (static_cast<size_t> (juce::jmax (0, numSlots))),
      mModulationBits (static_cast<size_t> (juce::jmax (0, numSlots))),
      mSlotValues (static_cast<size_t> (juce::jmax (0, numSlots)), 0),
      mNode (node)
{
    // Explicit zeros and false give every slot a known starting value.
    for (size_t i = 0; i < mParameters.size(); ++i)
    {
        mNormalisedValues[i].store (0.0f);
        mModulationOffsets[i].store (0.0f);
        mModulationBits[i].store (false);
    }

    // Paired with removeListener in the destructor, so the tree never calls back into a destroyed
    // handler.
    mNode.mNodeState.addListener (this);
}

ZRTNodeHandler_Parameters::~ZRTNodeHandler_Parameters()
{
    mNode.mNodeState.removeListener (this);
}

ZRTParameter* ZRTNodeHandler_Parameters::getParameter (int slot) const noexcept
{
    return isValidSlot (slot) ? mParameters[static_cast<size_t> (slot)] : nullptr;
}

void ZRTNodeHandler_Parameters::setParameterPointer (int slot, ZRTParameter* parameter, std::map<juce::String, ZRTModIdentifierCache>&)
{
    if (! isValidSlot (slot))
        return;

    const auto index = static_cast<size_t> (slot);
    // The slot's modulation flag is cleared before the pointer changes, so the new parameter
    // starts unmodulated.
    mModulationBits[index].store (false);
    mParameters[index] = parameter;
    ZRTParameter::noteChange();

    // With two or more mappings the index is stored in the node state; if it differs from the
    // stored value, valueTreePropertyChanged reapplies it.
    if (parameter != nullptr && parameter->getNumMappings() >= 2)
    {
        const auto& property = parameter->getParamInfo().activeMappingProperty;

        if (property.isValid())
            mNode.mNodeState.setProperty (property, parameter->getActiveMappingIndex(), nullptr);
    }
}

float ZRTNodeHandler_Parameters::_calcParamReturnMapped (int slot, ZRTParameter* parameter, bool record, int numSamples) noexcept
{
    if (parameter == nullptr)
        return 0.0f;

    // Smoothing advances by the block length (negative counts as 0) and is clamped, so a smoothed
    // 1.02 is recorded and mapped as 1.0.
    const auto position = juce::jlimit (0.0f, 1.0f, parameter->advanceSmoothing (juce::jmax (0, numSamples)));

    // A recorded position always carries a zero modulation offset.
    if (record && isValidSlot (slot))
        recordValue (slot, position, 0.0f);

    return parameter->convertNormalisedToMapped (position);
}

void ZRTNodeHandler_Parameters::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    // Changes on other trees and removed properties are ignored.
    if (tree != mNode.mNodeState || ! tree.hasProperty (property))
        return;

    for (auto* parameter : mParameters)
    {
        if (parameter == nullptr || parameter->getParamInfo().activeMappingProperty != property)
            continue;

        // A block sees the switch whole or not at all; the listeners and the host hear of it
        // once the lock is released (the hold ends after the lock): a host may take any time
        // over it, and a real-time block gives up on the lock after a short wait.
        const ZRTParameter::ScopedNotificationHold hold (*parameter);
        const QuorvelAudio::ZRTNodeLock::ScopedLockType lock (mNode.getProcessingLock());
        const auto& value = tree.getProperty (property);
        // Values that are not numeric, boolean or string fall back to index 0; a string "2" casts
        // to index 2.
        const auto mappingIndex = value.isInt() || value.isInt64() || value.isDouble() || value.isBool() || value.isString()
                                      ? static_cast<int> (value)
                                      : 0;
        parameter->setCurrentMappingSkipModel (mappingIndex);
    }
}

void ZRTNodeHandler_Parameters::clearModulationBits() noexcept
{
    for (auto& bit : mModulationBits)
        bit.store (false);

    ZRTParameter::noteChange();
}

bool ZRTNodeHandler_Parameters::getModulationBit (int slot) const noexcept
{
    // Out-of-range slots read as unmodulated.
    return isValidSlot (slot) && mModulationBits[static_cast<size_t> (slot)].load();
}

void ZRTNodeHandler_Parameters::setModulationBit (int slot, bool isModulated) noexcept
{
    if (isValidSlot (slot))
    {
        mModulationBits[static_cast<size_t> (slot)].store (isModulated);
        ZRTParameter::noteChange();
    }
}

void ZRTNodeHandler_Parameters::recordValue (int slot, float normalisedValue, float modulationOffset) noexcept
{
    if (! isValidSlot (slot))
        return;

    // Relaxed stores: a reader may pair a value and an offset from different blocks.
    mNormalisedValues[static_cast<size_t> (slot)].store (normalisedValue, std::memory_order_relaxed);
    mModulationOffsets[static_cast<size_t> (slot)].store (modulationOffset, std::memory_order_relaxed);
}

float ZRTNodeHandler_Parameters::getNormalisedValue (int slot) const noexcept
{
    return isValidSlot (slot) ? mNormalisedValues[static_cast<size_t> (slot)].load (std::memory_order_relaxed) : 0.0f;
}

float ZRTNodeHandler_Parameters::getModulationOffset (int slot) const noexcept
{
    return isValidSlot (slot) ? mModulationOffsets[static_cast<size_t> (slot)].load (std::memory_order_relaxed) : 0.0f;
}

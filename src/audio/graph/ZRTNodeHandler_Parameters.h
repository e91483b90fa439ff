#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <map>
#include <vector>

class ZRTParameter;
class ZRTProcessorNodeBase;

/** A node's bridge from its host parameters to the values it uses per processing chunk: one slot
    per node parameter, bound once at processor construction. Per slot it keeps the last
    normalised value and the modulation offset the editor's live value adds, and a modulation bit
    that selects the modulated evaluation path. It also keeps the node-tree property that records
    which value mapping a multi-mapping parameter uses, and follows changes of it.

    Threads: binding and the tree listener run on the message thread; the audio thread reads the
    slots and writes the recorded values (atomics, read by the editor without a lock). */
class ZRTNodeHandler_Parameters : public juce::ValueTree::Listener
{
public:
    /** The value type of the identifier cache handed to `setParameterPointer`; not read. */
    struct ZRTModIdentifierCache
    {
    };

    /** Sizes every slot list and starts listening to the node's state tree. Message thread. */
    ZRTNodeHandler_Parameters (ZRTProcessorNodeBase& node, int numSlots);
    ~ZRTNodeHandler_Parameters() override;

    /** Binds a parameter to a slot (out-of-range slots are ignored). For a parameter with two or
        more mappings, writes its active mapping index into the node's state tree. Message
        thread. */
    void setParameterPointer (int slot, ZRTParameter* parameter, std::map<juce::String, ZRTModIdentifierCache>& cache);

    /** The modulated evaluation path: advances the parameter's ramp by `numSamples`, limits it
        to 0..1, records it (when `record`) and returns it through the active mapping, snapped.
        Audio thread; never allocates or locks. */
    float _calcParamReturnMapped (int slot, ZRTParameter* parameter, bool record, int numSamples) noexcept;

    /** Switches a parameter's mapping when its mapping property changes in the node tree, under
        the node's processing lock, so a chunk never sees a half-switched parameter. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;

    int getNumSlots() const noexcept { return static_cast<int> (mParameters.size()); }
    ZRTParameter* getParameter (int slot) const noexcept;

    /** Clears every slot's modulation bit. Any thread. */
    void clearModulationBits() noexcept;
    bool getModulationBit (int slot) const noexcept;
    void setModulationBit (int slot, bool isModulated) noexcept;

    /** Records a slot's normalised value and modulation offset (audio thread); read anywhere. */
    void recordValue (int slot, float normalisedValue, float modulationOffset) noexcept;
    float getNormalisedValue (int slot) const noexcept;
    float getModulationOffset (int slot) const noexcept;

    std::vector<ZRTParameter*> mParameters;                  // bound once on the message thread
    std::vector<std::atomic<float>> mNormalisedValues;
    std::vector<std::atomic<float>> mModulationOffsets;
    std::vector<std::atomic<bool>> mModulationBits;
    std::vector<int> mSlotValues;
    /** Audio thread: the parameters' change count (ZRTParameter::getChangeGeneration) as it
        stood before a block that left every bound parameter settled (ramp finished, not
        modulated); empty while any is not. The node's values stand as long as the count does. */
    std::optional<std::uint32_t> mSettledGeneration;
    ZRTProcessorNodeBase& mNode;
    juce::Random mRandomSource;

private:
    bool isValidSlot (int slot) const noexcept { return slot >= 0 && slot < static_cast<int> (mParameters.size()); }

    JUCE_DECLARE_NON_COPYABLE (ZRTNodeHandler_Parameters)
};

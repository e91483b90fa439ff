#pragma once

#include "parameters/ZRTParameterManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <map>
#include <optional>
#include <vector>

namespace juce
{
class AudioProcessor;
}

class ZRTProcessorNodeBase;

/** Files the processor's parameters by host index and identifier (it does not own them: the
    juce::AudioProcessor does) and reads and writes their values as "Parameters" trees.

    The tree: root "Parameters", one child per parameter, typed by its identifier (full tree,
    host order) or short name (one node's sub-preset tree, slot order), with "unmapped_value"
    (the normalised value, written only) and "mapped_value" (the value in the units of the
    mapping active when written; read back through the mapping active when applied).

    Message thread, apart from the lookups, which any thread may call once construction is
    over. */
class ZRTParameterManager : public ZRTParameterManagerInterface,
                            public ZRTProcessorAccess
{
public:
    static const juce::Identifier unmapped_value_identifier; // "unmapped_value"
    static const juce::Identifier mapped_value_identifier;   // "mapped_value"
    static const juce::Identifier parameters_tree_type;      // "Parameters"

    explicit ZRTParameterManager (ZRTProcessorInterface* processorInterface);
    ~ZRTParameterManager() override;

    /** Builds the table's parameters in host order at their defaults, hands each to `processor`
        (which owns them) and files it. Runs once while the processor is constructed. */
    void buildParameters (juce::AudioProcessor& processor);

    /** Files one parameter under its index and identifier (not owned). */
    void addParameter (ZRTParameter* parameter, int index, const juce::String& identifier);

    int getNumParameters() const noexcept { return static_cast<int> (mParameters.size()); }

    //==============================================================================
    ZRTParameter* getParameterForID (int index) override;
    float getLiveParameterValue (int index) override;
    float getLiveParameterMappedValue (int index) override;
    ZRTParameter* getParameterForIdString (juce::String identifier) override;
    juce::ValueTree getParameterValueTree() override;
    juce::ValueTree getParameterSubPresetValueTree (int nodeID) override;
    void setParameterValueTree (juce::ValueTree tree, bool ignoreLocks) override;
    void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) override;
    juce::ValueTree getNodeValueTree (int nodeID) override;

    /** A stored "mapped_value" as a number: numbers and numeric texts (the form restored from
        XML); nothing for a missing or non-numeric value. NaN and infinities are returned as
        read. */
    static std::optional<double> readStoredNumber (const juce::var& value);

    /** A stored switch as a boolean: a finite number (or numeric text) is on when not 0, the
        texts "true" and "false" (any case, around blanks) read as such; nothing for anything
        else (missing, other text, NaN, infinities). */
    static std::optional<bool> readStoredSwitch (const juce::var& value);

private:
    /** Clamps a stored mapped value into the parameter's active range and sets it; tells the
        host when asked to and the value changed. A missing, non-numeric or NaN value takes the
        mapping's default (the last two with a log line). */
    void applyMappedValue (ZRTParameter& parameter, const juce::var& storedValue, bool tellHostWhenChanged);
    void logWarning (const juce::String& text) const;

    std::vector<ZRTParameter*> hostOrderParameters() const;
    std::vector<ZRTParameter*> parametersOfNode (int nodeID) const;
    bool isLockedInSession (const juce::String& identifier) const;
    float getModulationOffset (const ZRTParameter& parameter) const;
    ZRTProcessorNodeBase* findNode (int nodeID) const;

    std::vector<ZRTParameter*> mParameters;
    std::map<juce::String, ZRTParameter*> mParametersByID;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTParameterManager)
};

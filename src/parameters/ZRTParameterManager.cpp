/*
 * Keeps two lookups of the processor's parameters that it does not own: a vector by host index and
 * a map by identifier, filled once by buildParameters and only read after that. A live value is
 * the host value plus the owning node's modulation offset, which is found through the audio graph.
 * Full trees and sub-preset trees are written in host order or node slot order. They are read back
 * child by child through applyMappedValue, which parses, clamps, snaps and normalises each stored
 * mapped value before setting it. Session locks, the logger and the graph are all reached through
 * the processor interface, and each one that is absent falls back to a neutral result.
 */
#include "parameters/ZRTParameterManager.h"

#include "audio/graph/ZRTAudioGraphManagerInterface.h"
#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTLogger.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"

#include <algorithm>
#include <cmath>

const juce::Identifier ZRTParameterManager::unmapped_value_identifier ("unmapped_value");
const juce::Identifier ZRTParameterManager::mapped_value_identifier ("mapped_value");
const juce::Identifier ZRTParameterManager::parameters_tree_type ("Parameters");

namespace
{
// Uses a tolerant comparison, so a round trip through the mapping that moves the value by a
// rounding error does not count as a change and sends nothing to the host.
bool normalisedValuesDiffer (float a, float b) noexcept
{
    return ! juce::approximatelyEqual (a, b);
}
} // namespace

ZRTParameterManager::ZRTParameterManager (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface)
{
    mParameters.reserve (static_cast<std::size_t> (ZRTParameters::NumParameters));
}

ZRTParameterManager::~ZRTParameterManager() = default;

void ZRTParameterManager::buildParameters (juce::AudioProcessor& processor)
{
    // Parameters are created and handed over in table order, so the processor's parameter index,
    // the vector slot and the table index all agree.
    for (int index = 0; index < ZRTParameters::NumParameters; ++index)
    {
        auto parameter = std::make_unique<ZRTParameter> (mProcessorInterface, index, ZRTParameters::getParameterInfo (index));
        parameter->setValue (parameter->getDefaultValue());

        // The raw pointer is taken before release(), because once the processor owns the parameter
        // the unique_ptr is empty and only the plain pointer can be filed.
        auto* raw = parameter.get();
        processor.addParameter (parameter.release());
        addParameter (raw, index, ZRTParameters::StringID[index]);
    }
}

void ZRTParameterManager::addParameter (ZRTParameter* parameter, int index, const juce::String& identifier)
{
    if (parameter == nullptr || index < 0)
        return;

    // Grows the vector and fills any gap with nulls, so lookups by index must be ready for empty
    // slots. Filing a second parameter under the same index or identifier replaces the first.
    if (static_cast<std::size_t> (index) >= mParameters.size())
        mParameters.resize (static_cast<std::size_t> (index) + 1, nullptr);

    mParameters[static_cast<std::size_t> (index)] = parameter;
    mParametersByID[identifier] = parameter;
}

//==============================================================================
ZRTParameter* ZRTParameterManager::getParameterForID (int index)
{
    if (index < 0 || static_cast<std::size_t> (index) >= mParameters.size())
        return nullptr;
    return mParameters[static_cast<std::size_t> (index)];
}

ZRTParameter* ZRTParameterManager::getParameterForIdString (juce::String identifier)
{
    const auto found = mParametersByID.find (identifier);
    return found != mParametersByID.end() ? found->second : nullptr;
}

ZRTProcessorNodeBase* ZRTParameterManager::findNode (int nodeID) const
{
    // Each link in the chain may be missing; any missing link yields null, which callers treat as
    // "no node".
    auto* graph = mProcessorInterface != nullptr ? mProcessorInterface->getAudioGraphManagerInterface() : nullptr;
    return graph != nullptr ? graph->getNodeProcessor (nodeID) : nullptr;
}

float ZRTParameterManager::getModulationOffset (const ZRTParameter& parameter) const
{
    const auto& info = parameter.getParamInfo();
    auto* node = findNode (info.nodeID);
    // Without a node or its handler there is no modulation, so the offset is 0.
    if (node == nullptr || node->mParameterHandler == nullptr)
        return 0.0f;

    return node->mParameterHandler->getModulationOffset (info.nodeParameterIndex);
}

float ZRTParameterManager::getLiveParameterValue (int index)
{
    auto* parameter = getParameterForID (index);
    if (parameter == nullptr)
        return 0.0f;

    // The sum is clamped. For example, a host value of 0.8 with an offset of 0.3 gives 1.1, which
    // reads as 1.
    return juce::jlimit (0.0f, 1.0f, parameter->getValue() + getModulationOffset (*parameter));
}

float ZRTParameterManager::getLiveParameterMappedValue (int index)
{
    auto* parameter = getParameterForID (index);
    if (parameter == nullptr)
        return 0.0f;

    // Maps the modulated value, not the host value, so the result shows what the node is actually
    // hearing.
    return parameter->convertNormalisedToMapped (getLiveParameterValue (index));
}

//==============================================================================
std::vector<ZRTParameter*> ZRTParameterManager::hostOrderParameters() const
{
    std::vector<ZRTParameter*> result;

    // The processor's own list keeps the order in which parameters were added. Entries that are
    // not ZRTParameter are skipped by the cast.
    if (auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr)
    {
        for (auto* hostParameter : processor->getParameters())
            if (auto* parameter = dynamic_cast<ZRTParameter*> (hostParameter))
                result.push_back (parameter);
        return result;
    }

    // Without a processor, table order stands in for host order, skipping empty slots.
    for (auto* parameter : mParameters)
        if (parameter != nullptr)
            result.push_back (parameter);
    return result;
}

std::vector<ZRTParameter*> ZRTParameterManager::parametersOfNode (int nodeID) const
{
    std::vector<ZRTParameter*> result;

    // The node's own slots when the node exists; otherwise the table's description of them.
    if (auto* node = findNode (nodeID); node != nullptr && node->mParameterHandler != nullptr)
    {
        for (auto* parameter : node->mParameterHandler->mParameters)
            if (parameter != nullptr)
                result.push_back (parameter);
        return result;
    }

    for (auto* parameter : mParameters)
        if (parameter != nullptr && parameter->getParamInfo().nodeID == nodeID)
            result.push_back (parameter);

    // A stable sort keeps table order among parameters that share a slot index.
    std::stable_sort (result.begin(), result.end(), [] (const ZRTParameter* a, const ZRTParameter* b)
                      { return a->getParamInfo().nodeParameterIndex < b->getParamInfo().nodeParameterIndex; });
    return result;
}

void ZRTParameterManager::logWarning (const juce::String& text) const
{
    // Uses the processor's logger when one is reachable, and the static logger otherwise, so a
    // warning is never dropped.
    if (auto* logger = mProcessorInterface != nullptr ? mProcessorInterface->getLogger() : nullptr)
        logger->writeToLog (text, ZRTLogLevel::Warn);
    else
        ZRTLogger::writeToLogStatic (text, ZRTLogLevel::Warn);
}

bool ZRTParameterManager::isLockedInSession (const juce::String& identifier) const
{
    auto* session = mProcessorInterface != nullptr ? mProcessorInterface->getSessionInfo() : nullptr;
    // Without an interface or session info, nothing counts as locked.
    return session != nullptr && session->isParameterLocked (identifier);
}

//==============================================================================
juce::ValueTree ZRTParameterManager::getParameterValueTree()
{
    juce::ValueTree root (parameters_tree_type);

    for (auto* parameter : hostOrderParameters())
    {
        juce::ValueTree child (parameter->getIdentifier());
        // Both values are written, but only the mapped value is read back by the setters.
        child.setProperty (unmapped_value_identifier, static_cast<double> (parameter->getValue()), nullptr);
        child.setProperty (mapped_value_identifier, static_cast<double> (parameter->getMappedValue()), nullptr);
        root.appendChild (child, nullptr);
    }

    return root;
}

juce::ValueTree ZRTParameterManager::getParameterSubPresetValueTree (int nodeID)
{
    juce::ValueTree root (parameters_tree_type);

    for (auto* parameter : parametersOfNode (nodeID))
    {
        // Children are matched back by short name, so a parameter without one has no child to
        // write.
        if (parameter->getParamInfo().shortName.isEmpty())
            continue;

        juce::ValueTree child (parameter->getParamInfo().shortName);
        child.setProperty (unmapped_value_identifier, static_cast<double> (parameter->getValue()), nullptr);
        child.setProperty (mapped_value_identifier, static_cast<double> (parameter->getMappedValue()), nullptr);
        root.appendChild (child, nullptr);
    }

    return root;
}

namespace
{
/** The text of a stored value for the log. A binary session can hold a NaN, which the
    framework's number-to-text conversion cannot take (it converts it to an integer). */
juce::String describeStoredValue (const juce::var& value)
{
    if (value.isDouble() && std::isnan (static_cast<double> (value)))
        return "nan";

    return value.toString();
}
} // namespace

std::optional<double> ZRTParameterManager::readStoredNumber (const juce::var& value)
{
    if (value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return static_cast<double> (value);

    if (! value.isString())
        return std::nullopt;

    // Trees restored from XML carry every property as text; accept a text only when all of it
    // is one number.
    const auto text = value.toString().trim();
    if (text.isEmpty())
        return std::nullopt;

    // readDoubleValue advances the cursor past what it parsed. If the cursor did not move, no
    // number was read. If anything other than blanks is left over, the text is rejected. For
    // example, "12.5 Hz" fails, while "3" after trimming gives 3.
    auto cursor = text.getCharPointer();
    const auto number = juce::CharacterFunctions::readDoubleValue (cursor);
    if (cursor == text.getCharPointer() || ! cursor.findEndOfWhitespace().isEmpty())
        return std::nullopt;

    return number;
}

std::optional<bool> ZRTParameterManager::readStoredSwitch (const juce::var& value)
{
    if (const auto number = readStoredNumber (value))
    {
        // NaN and infinities have no on or off meaning, so they read as nothing.
        if (! std::isfinite (*number))
            return std::nullopt;

        return *number != 0.0;
    }

    // Reached only when the value was not numeric, so only the words true and false are left to
    // accept.
    const auto text = value.toString().trim();

    if (text.equalsIgnoreCase ("true"))
        return true;

    if (text.equalsIgnoreCase ("false"))
        return false;

    return std::nullopt;
}

void ZRTParameterManager::applyMappedValue (ZRTParameter& parameter, const juce::var& storedValue, bool tellHostWhenChanged)
{
    // Reads through the mapping active now, which can differ from the mapping that was active when
    // the value was written.
    const auto& mapping = parameter.getActiveMapping();
    const auto& range = mapping.range;

    const auto stored = readStoredNumber (storedValue);
    auto value = stored.value_or (static_cast<double> (mapping.defaultValue));

    if (std::isnan (value))
        value = static_cast<double> (mapping.defaultValue);

    // A child without the property reads as 0 (then clamped into the range), which stored
    // presets rely on; a value that is there but not a number is damage worth a line in the
    // log, and the default stands in for it.
    if (storedValue.isVoid())
        value = 0.0;
    else if (! stored.has_value() || std::isnan (*stored))
        logWarning ("Parameters: unreadable " + mapped_value_identifier.toString() + " \"" + describeStoredValue (storedValue) + "\" for "
                    + parameter.getIdentifier() + ", its default is used");

    // For example, over 0.01..20 a stored 50 becomes 20 and a missing value read as 0 becomes
    // 0.01. NaN has already been replaced, so these comparisons see a real number.
    value = value < range.start ? range.start : juce::jmin (value, range.end);
    // Snap first, so that a value read into a grid (a tempo division) lands on its grid point
    // instead of a float rounding below it.
    value = mapping.snap (value);
    const auto normalised = static_cast<float> (mapping.toNormalised (value));

    // The change is measured before setValue, against the old value; measuring afterwards would
    // always find none.
    const auto changed = normalisedValuesDiffer (normalised, parameter.getValue());
    parameter.setValue (normalised);

    if (tellHostWhenChanged && changed)
        parameter.sendValueChangedMessageToListeners (normalised);
}

void ZRTParameterManager::setParameterValueTree (juce::ValueTree tree, bool ignoreLocks)
{
    for (const auto& child : tree)
    {
        const auto identifier = child.getType().toString();

        // Locked parameters keep their current value unless locks are ignored.
        if (! ignoreLocks && isLockedInSession (identifier))
            continue;

        // Children whose identifier is unknown are skipped without a log line.
        auto* parameter = getParameterForIdString (identifier);
        if (parameter == nullptr)
            continue;

        // The host is told of changes only when locks are honoured; a load that ignores locks sets
        // values silently.
        applyMappedValue (*parameter, child.getProperty (mapped_value_identifier), ! ignoreLocks);
    }
}

void ZRTParameterManager::setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID)
{
    // The parameter list is built once, then searched for every child. A child whose short name
    // matches several parameters is applied to each of them.
    const auto parameters = parametersOfNode (nodeID);

    for (const auto& child : tree)
    {
        const auto shortName = child.getType().toString();

        for (auto* parameter : parameters)
        {
            if (parameter->getParamInfo().shortName != shortName)
                continue;

            // Locks always apply to sub-presets, and the host is always told of changes.
            if (isLockedInSession (parameter->getIdentifier()))
                continue;

            applyMappedValue (*parameter, child.getProperty (mapped_value_identifier), true);
        }
    }
}

juce::ValueTree ZRTParameterManager::getNodeValueTree (int nodeID)
{
    auto* node = findNode (nodeID);
    // A copy of a juce::ValueTree refers to the same data, so edits to the result reach the node's
    // state. With no node, the tree is invalid.
    return node != nullptr ? node->mNodeState : juce::ValueTree();
}

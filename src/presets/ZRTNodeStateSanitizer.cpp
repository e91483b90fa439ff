/*
 * Corrects an incoming node state in two passes. The first pass builds rules for the node and
 * rewrites each ruled property present as a boolean or a clamped integer. The rules are fixed
 * index and switch rules for a node of type `NodeName`, plus one index rule per parameter with an
 * active-mapping property. The second pass sweeps every incoming property and puts back any
 * non-finite number, skipping text properties. A value that cannot be read is taken from the
 * node's current state, or removed when the node has none.
 */
#include "presets/ZRTNodeStateSanitizer.h"

#include "audio/graph/ZRTNodeHandler_Parameters.h"
#include "audio/graph/ZRTPellixNodeInfo.h"
#include "audio/graph/ZRTProcessorNodeBase.h"
#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManager.h"

#include <cmath>
#include <optional>
#include <vector>

namespace
{
struct PropertyRule
{
    juce::Identifier property;
    bool isSwitch = false;
    int minimum = 0;
    int maximum = 0;
};

// For the mapping rule, a parameter with 3 mappings gets the range 0..2, and one with no mappings
// gets 0..0 because of the floor at zero.
std::vector<PropertyRule> rulesFor (const ZRTProcessorNodeBase& node)
{
    using namespace ZRTPellixNodeInfo;
    std::vector<PropertyRule> rules;

    if (node.mNodeState.getType() == NodeName)
    {
        rules.push_back ({ VoiceCountOptionPropertyIdentifier, false, 0, 5 });
        rules.push_back ({ OutputLimiterModePropertyIdentifier, false, 0, 2 });

        for (const auto* property : { &SmoothModeActivePropertyIdentifier, &FilterBypassPropertyIdentifier,
                                      &CrossoverModeActivePropertyIdentifier, &ModBypassPropertyIdentifier,
                                      &InputSendModePropertyIdentifier })
            rules.push_back ({ *property, true, 0, 1 });
    }

    if (node.mParameterHandler != nullptr)
        for (auto* parameter : node.mParameterHandler->mParameters)
            if (parameter != nullptr && parameter->getParamInfo().activeMappingProperty.isValid())
                rules.push_back ({ parameter->getParamInfo().activeMappingProperty, false, 0,
                                   juce::jmax (0, parameter->getNumMappings() - 1) });

    return rules;
}

// NaN is turned away first because `jlimit` would pass it through unchanged. Anything else is
// clamped before rounding: 7.6 with a maximum of 5 gives 5, an infinity gives the nearer bound,
// and 2.5 rounds away from zero to 3.
std::optional<int> readClampedIndex (const juce::var& value, int minimum, int maximum)
{
    const auto number = ZRTParameterManager::readStoredNumber (value);

    if (! number.has_value() || std::isnan (*number))
        return std::nullopt;

    const auto limited = juce::jlimit (static_cast<double> (minimum), static_cast<double> (maximum), *number);
    return static_cast<int> (std::lround (limited));
}

void keepCurrentValue (const juce::ValueTree& current, juce::ValueTree& incoming, const juce::Identifier& property)
{
    if (current.hasProperty (property))
        incoming.setProperty (property, current.getProperty (property), nullptr);
    else
        incoming.removeProperty (property, nullptr);
}
} // namespace

void ZRTNodeStateSanitizer::sanitize (const ZRTProcessorNodeBase& node, juce::ValueTree& incoming)
{
    if (! incoming.isValid())
        return;

    const auto& current = node.mNodeState;

    for (const auto& rule : rulesFor (node))
    {
        // A ruled property that the incoming state lacks is left absent, not added.
        if (! incoming.hasProperty (rule.property))
            continue;

        const auto value = incoming.getProperty (rule.property);

        if (rule.isSwitch)
        {
            if (const auto flag = ZRTParameterManager::readStoredSwitch (value))
                incoming.setProperty (rule.property, *flag, nullptr);
            else
                keepCurrentValue (current, incoming, rule.property);
        }
        else if (const auto index = readClampedIndex (value, rule.minimum, rule.maximum))
        {
            incoming.setProperty (rule.property, *index, nullptr);
        }
        else
        {
            keepCurrentValue (current, incoming, rule.property);
        }
    }

    // Only numbers are checked: a name such as a sub-preset called "NaN" or "Inf" is text, and
    // so is any property the node holds as text that is not a number.
    const auto isTextProperty = [&current] (const juce::Identifier& name)
    {
        // The sub-preset name is always text, whatever it spells. Any other property counts as
        // text only when the node currently holds a string that does not read as a number, so a
        // property the node lacks is still checked.
        if (name == ZRTNodeBasePropertyIdentifiers::SubPresetName)
            return true;

        const auto& held = current.getProperty (name);
        return held.isString() && ! ZRTParameterManager::readStoredNumber (held).has_value();
    };

    // The loop walks backwards because `keepCurrentValue` may remove the property, which would
    // shift the indices of the properties after it.
    for (int i = incoming.getNumProperties(); --i >= 0;)
    {
        const auto name = incoming.getPropertyName (i);

        if (isTextProperty (name))
            continue;

        const auto number = ZRTParameterManager::readStoredNumber (incoming.getProperty (name));

        if (number.has_value() && ! std::isfinite (*number))
            keepCurrentValue (current, incoming, name);
    }
}

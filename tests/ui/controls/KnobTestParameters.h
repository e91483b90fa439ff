#pragma once

// Parameters with ranges of a test's choosing behind a real parameter manager interface, for
// knobs that must be bound to a linear, a skewed or a degenerate range; and a recorder of what
// a parameter tells the host.

#include "parameters/ZRTParameter.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"
#include "support/CoreServicesHarness.h"
#include "support/TestSupportFolder.h"

#include <map>
#include <memory>
#include <vector>

namespace pellix::test
{
/** A plain mapping over `range` with its default. */
inline Mapping makeTestMapping (const juce::String& name, juce::NormalisableRange<double> range, float defaultValue)
{
    Mapping mapping;
    mapping.name = name;
    mapping.rangeStart = static_cast<float> (range.start);
    mapping.rangeEnd = static_cast<float> (range.end);
    mapping.interval = static_cast<float> (range.interval);
    mapping.skew = static_cast<float> (range.skew);
    mapping.defaultValue = defaultValue;
    mapping.range = range;
    mapping.valueToText = [] (float value, bool) { return juce::String (value); };
    mapping.unitName = [] (float) { return juce::String(); };
    mapping.textToValue = [] (const juce::String& text) { return text.getFloatValue(); };
    return mapping;
}

/** A parameter manager holding test parameters under the indices of the product's table (so
    that their identifiers are the ones bound controls listen for). */
class TestParameterManager final : public ZRTParameterManagerInterface
{
public:
    TestParameterManager()
    {
        harness.setParameterManager (this);
    }

    ~TestParameterManager() override = default;

    /** Adds a parameter at `index` with the product's description of that index but the given
        mappings. */
    ZRTParameter& add (int index, juce::Array<Mapping> mappings)
    {
        auto info = ZRTParameters::getParameterInfo (index);
        info.mappings = std::move (mappings);
        info.defaultMapping = 0;
        auto& slot = parameters[index];
        slot = std::make_unique<ZRTParameter> (&harness, index, info);
        return *slot;
    }

    ZRTParameter* getParameterForID (int index) override
    {
        const auto found = parameters.find (index);
        return found != parameters.end() ? found->second.get() : nullptr;
    }

    float getLiveParameterValue (int index) override
    {
        if (const auto found = liveValues.find (index); found != liveValues.end())
            return found->second;
        auto* parameter = getParameterForID (index);
        return parameter != nullptr ? parameter->getValue() : 0.0f;
    }

    float getLiveParameterMappedValue (int index) override
    {
        auto* parameter = getParameterForID (index);
        return parameter != nullptr ? parameter->convertNormalisedToMapped (getLiveParameterValue (index)) : 0.0f;
    }

    ZRTParameter* getParameterForIdString (juce::String) override { return nullptr; }
    juce::ValueTree getParameterValueTree() override { return {}; }
    juce::ValueTree getParameterSubPresetValueTree (int) override { return {}; }
    void setParameterValueTree (juce::ValueTree, bool) override {}
    void setParameterSubPresetValueTree (juce::ValueTree, int) override {}
    juce::ValueTree getNodeValueTree (int) override { return {}; }

    TemporarySupportFolder supportFolder;
    CoreServicesHarness harness;
    std::map<int, std::unique_ptr<ZRTParameter>> parameters;
    /** Live (modulated) values that differ from the parameters' own. */
    std::map<int, float> liveValues;
};

/** Records what a parameter tells the host, in order: "begin", "end" and "value". */
class HostEventRecorder final : public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostEventRecorder (ZRTParameter& parameterToWatch) : parameter (parameterToWatch) { parameter.addListener (this); }
    ~HostEventRecorder() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        events.push_back ("value");
        values.push_back (newValue);
    }

    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    /** Whether every value arrived inside a gesture and every gesture was closed. */
    bool valuesAreInsideGestures() const
    {
        int open = 0;
        for (const auto& event : events)
        {
            if (event == "begin")
                ++open;
            else if (event == "end")
                --open;
            else if (open != 1)
                return false;
            if (open < 0 || open > 1)
                return false;
        }
        return open == 0;
    }

    /** The number of gestures in which at least one value was written. */
    int gesturesWithValues() const
    {
        int count = 0;
        bool wrote = false;
        for (const auto& event : events)
        {
            if (event == "begin")
                wrote = false;
            else if (event == "value")
                wrote = true;
            else if (event == "end" && wrote)
                ++count;
        }
        return count;
    }

    int count (const juce::String& kind) const { return static_cast<int> (std::count (events.begin(), events.end(), kind)); }

    ZRTParameter& parameter;
    std::vector<juce::String> events;
    std::vector<float> values;
};
} // namespace pellix::test

#pragma once

#include <juce_data_structures/juce_data_structures.h>

class ZRTParameter;

/** The processor's parameters by index and identifier, their live values, and the
    "Parameters" tree of presets, sub-presets and the host session. Message thread unless a
    function says otherwise. */
class ZRTParameterManagerInterface
{
public:
    virtual ~ZRTParameterManagerInterface() = default;

    /** The parameter of host index `index`, null outside 0..count-1. Any thread. */
    virtual ZRTParameter* getParameterForID (int index) = 0;
    /** The normalised value plus the node's modulation offset for the parameter, within 0..1. */
    virtual float getLiveParameterValue (int index) = 0;
    /** The live value through the active mapping, snapped. */
    virtual float getLiveParameterMappedValue (int index) = 0;
    /** The parameter filed under `identifier`, null when there is none. Any thread. */
    virtual ZRTParameter* getParameterForIdString (juce::String identifier) = 0;
    /** All parameters in host order: root "Parameters", one child per identifier. */
    virtual juce::ValueTree getParameterValueTree() = 0;
    /** The parameters of one node in slot order, children named by short name. */
    virtual juce::ValueTree getParameterSubPresetValueTree (int nodeID) = 0;
    /** Applies a full tree; locked parameters are kept unless `ignoreLocks`. */
    virtual void setParameterValueTree (juce::ValueTree tree, bool ignoreLocks) = 0;
    /** Applies a node's sub-preset tree; locks always apply. */
    virtual void setParameterSubPresetValueTree (juce::ValueTree tree, int nodeID) = 0;
    /** The state tree of a node (shares the node's tree), invalid when there is no such node. */
    virtual juce::ValueTree getNodeValueTree (int nodeID) = 0;
};

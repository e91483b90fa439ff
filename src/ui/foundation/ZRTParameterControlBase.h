#pragma once

#include "parameters/ZRTParameter.h"

class ZRTProcessorInterface;

/** Mix-in that ties a widget to one host parameter: it listens to the parameter and turns the
    parameter's notifications into calls of the widget's update hooks.

    Binding, the hooks and destruction: on the message thread, or on a thread holding the message
    manager's lock (a host that builds or closes the editor on a thread of its own). The parameter
    delivers its listener calls on the message thread, also for changes made on other threads.

    A concrete widget calls `disconnectFromParameter()` at the start of its own destructor, so
    that no notification reaches a hook while the widget's members are being destroyed (this
    base's destructor does it again, harmlessly). */
class ZRTParameterControlBase : public ZRTParameter::Listener
{
public:
    explicit ZRTParameterControlBase (ZRTProcessorInterface* processorInterface);
    ~ZRTParameterControlBase() override;

    /** Binds the widget to the parameter with the given table index, leaving any previous
        binding, then brings the widget up to date at once. An index without a parameter is
        logged and leaves the widget unbound (no hook is called). */
    void connectToParameter (int index);

    /** Leaves the bound parameter's listener list; the widget is unbound afterwards. */
    void disconnectFromParameter();

    // ZRTParameter::Listener: calls about any parameter but the bound one are ignored.
    void parameterChanged (const juce::String& parameterID) override;
    void parameterMappingChanged (const juce::String& parameterID) override;
    void modulatorConnectionChanged (const juce::String& parameterID, int modulatorIndex) override;
    void lockStateChanged (const juce::String& parameterID) override;

    /** The parameter's normalised value (0..1) and its value in the active mapping's units. */
    virtual void updateFromParameter (float normalisedValue, float mappedValue) = 0;
    /** Right after a (re)bind. */
    virtual void connectedParameterChanged() {}
    /** After the parameter switched its active mapping. */
    virtual void updateParameterMapping() {}
    /** After a modulator was connected to or disconnected from the parameter. */
    virtual void updateDisplayedModulators() {}
    /** After the parameter's lock state changed. */
    virtual void updateLockedParameterDisplay() {}

    int parameterIndex = -1;
    bool isConnected = false;
    /** The widget's parameter-options menu offers Lock/Unlock only when set. */
    bool isLockable = false;
    ZRTParameter* connectedParameter = nullptr;
    ZRTProcessorInterface* processorInterface = nullptr;

private:
    bool isAboutBoundParameter (const juce::String& parameterID) const;
    void showParameterValue();

    JUCE_DECLARE_NON_COPYABLE (ZRTParameterControlBase)
};

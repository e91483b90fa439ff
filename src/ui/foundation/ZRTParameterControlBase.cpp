/*
 * Implements the binding of a widget to one parameter. `connectToParameter` finds the parameter
 * through the processor interface, joins its listener list and brings the widget up to date
 * through its hooks. Each listener callback checks that the ID is the bound parameter's before
 * calling the matching hook. Unbinding leaves the listener list and resets the index, flag and
 * pointer together.
 */
#include "ui/foundation/ZRTParameterControlBase.h"

#include "core/ZRTLogger.h"
#include "parameters/ZRTParameterManagerInterface.h"
#include "parameters/ZRTParameters.h"

// With a null processor interface every later bind finds no parameter and is only logged.
ZRTParameterControlBase::ZRTParameterControlBase (ZRTProcessorInterface* processorInterfaceToUse)
    : processorInterface (processorInterfaceToUse)
{
}

ZRTParameterControlBase::~ZRTParameterControlBase()
{
    // Leaves the listener list, so the parameter holds no pointer to a destroyed listener.
    disconnectFromParameter();
}

void ZRTParameterControlBase::connectToParameter (int index)
{
    // A VST3 host may build the editor on its own thread, holding the message manager's lock
    // while the plug-in's message thread waits: the lock is what keeps the listener lists safe.
    JUCE_ASSERT_MESSAGE_MANAGER_IS_LOCKED

    auto* manager = processorInterface != nullptr ? processorInterface->getParameterManagerInterface() : nullptr;
    auto* parameter = manager != nullptr ? manager->getParameterForID (index) : nullptr;

    // The old binding is dropped even when the new index turns out to have no parameter.
    disconnectFromParameter();

    if (parameter == nullptr)
    {
        const auto text = "A control was bound to parameter index " + juce::String (index)
                          + ", which has no parameter; it stays unbound";

        // Prefers the processor's logger and falls back to the static logger when there is none.
        if (auto* logger = processorInterface != nullptr ? processorInterface->getLogger() : nullptr)
            logger->writeToLog (text, ZRTLogLevel::Warn);
        else
            ZRTLogger::writeToLogStatic (text, ZRTLogLevel::Warn);

        return;
    }

    // All binding state is set before `addListener`, so a notification arriving later finds the
    // widget consistent.
    isConnected = true;
    parameterIndex = index;
    connectedParameter = parameter;
    connectedParameter->addListener (this);

    // The widget is told of the new parameter before it receives the parameter's value.
    connectedParameterChanged();
    showParameterValue();
}

void ZRTParameterControlBase::disconnectFromParameter()
{
    // Removes the listener only while bound, so calling this twice, as the destructors do, is
    // harmless.
    if (isConnected && connectedParameter != nullptr)
        connectedParameter->removeListener (this);

    isConnected = false;
    parameterIndex = -1;
    connectedParameter = nullptr;
}

bool ZRTParameterControlBase::isAboutBoundParameter (const juce::String& parameterID) const
{
    // StringArray's operator[] yields the empty string outside the table; an unbound widget has
    // no parameter to be told about.
    return isConnected && parameterID == ZRTParameters::StringID[parameterIndex];
}

void ZRTParameterControlBase::showParameterValue()
{
    // Passes both the normalised and the mapped value in a single hook call.
    if (connectedParameter != nullptr)
        updateFromParameter (connectedParameter->getValue(), connectedParameter->getMappedValue());
}

void ZRTParameterControlBase::parameterChanged (const juce::String& parameterID)
{
    // The same ID filter guards all four callbacks below.
    if (isAboutBoundParameter (parameterID))
        showParameterValue();
}

void ZRTParameterControlBase::parameterMappingChanged (const juce::String& parameterID)
{
    if (isAboutBoundParameter (parameterID))
        updateParameterMapping();
}

void ZRTParameterControlBase::modulatorConnectionChanged (const juce::String& parameterID, int)
{
    if (isAboutBoundParameter (parameterID))
        updateDisplayedModulators();
}

void ZRTParameterControlBase::lockStateChanged (const juce::String& parameterID)
{
    if (isAboutBoundParameter (parameterID))
        updateLockedParameterDisplay();
}

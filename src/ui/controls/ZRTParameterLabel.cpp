/*
 * Turns a connected parameter's state into label text, and text typed into the label back into a
 * parameter value. Every refresh passes through update, which stores the display type and shows
 * the text that textFor builds. The parameter callbacks repeat the stored type with no modulator,
 * so a modulation amount shown earlier falls back to the name on the next callback. Typed text
 * reaches the parameter only while the editor is still open, through textWasChanged; afterwards
 * the label shows the value while the mouse is over it and the name otherwise.
 */
#include "ui/controls/ZRTParameterLabel.h"

#include "core/ZRTProcessorInterface.h"
#include "parameters/ZRTModulationManager.h"
#include "parameters/ZRTParameters.h"
#include "parameters/ZRTSessionInfo.h"
#include "ui/controls/ZRTLabelEditing.h"
#include "ui/controls/ZRTModulationConnectionInfo.h"

namespace
{
// Wraps text as [text]; both the name and the value text get this mark while the parameter is
// locked.
juce::String inBrackets (const juce::String& text)
{
    return "[" + text + "]";
}
} // namespace

ZRTParameterLabel::ZRTParameterLabel (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTLabel (processorInterfaceToUse),
      ZRTParameterControlBase (processorInterfaceToUse)
{
}

ZRTParameterLabel::~ZRTParameterLabel()
{
    // Runs while the object is still a whole ZRTParameterLabel, before its base parts are
    // destroyed.
    disconnectFromParameter();
}

//==============================================================================
bool ZRTParameterLabel::isLocked() const
{
    auto* session = processorInterface != nullptr ? processorInterface->getSessionInfo() : nullptr;
    // Because && stops early, parameterIndex only indexes StringID for a connected label. Without
    // a processor interface or a session, the label never shows brackets.
    return isConnected && session != nullptr && session->isParameterLocked (ZRTParameters::StringID[parameterIndex]);
}

juce::String ZRTParameterLabel::nameText() const
{
    // An override wins even when no parameter is connected; otherwise an unconnected label shows
    // an empty name.
    if (mNameOverride.isNotEmpty())
        return mNameOverride;

    return connectedParameter != nullptr ? connectedParameter->getParamInfo().name : juce::String();
}

juce::String ZRTParameterLabel::textFor (DisplayValueType type, int modulator) const
{
    // Every use of connectedParameter below sits behind this check.
    const auto bound = isConnected && connectedParameter != nullptr;

    if (type == value && bound)
    {
        const auto text = connectedParameter->getText (connectedParameter->getValue(), 1);
        return isLocked() ? inBrackets (text) : text;
    }

    if (type == modulationAmount && bound && modulator >= 0)
    {
        auto* manager = processorInterface != nullptr ? processorInterface->getModulationManager() : nullptr;
        // Without a manager the amount stays 0, so the text is that of the current value.
        auto amount = manager != nullptr ? manager->getModulationAmount (parameterIndex, modulator) : 0.0f;

        // A connection whose depth is modulated reaches as far as its depth range.
        if (manager != nullptr && ZRTModulationConnectionInfo::isDepthModulated (processorInterface, parameterIndex, modulator))
            amount = manager->getDepthModulationRange (parameterIndex, modulator);

        // Example: a value of 0.8 plus an amount of 0.5 is limited to 1.0, and 0.2 with an amount
        // of -0.3 is limited to 0, so the text never leaves the parameter's range.
        const auto reached = juce::jlimit (0.0f, 1.0f, connectedParameter->getValue() + amount);
        return connectedParameter->getText (reached, 1);
    }

    // Name, depth range and random amount end here, and so do value and modulation amount when no
    // parameter is bound or no modulator is given.
    const auto text = nameText();
    return isLocked() ? inBrackets (text) : text;
}

void ZRTParameterLabel::update (DisplayValueType type, int modulator, float)
{
    mDisplayType = type;
    // mDisplayType is stored first, so the parameter callbacks later repeat this type.
    setText (textFor (type, modulator).trim(), juce::dontSendNotification);
}

//==============================================================================
void ZRTParameterLabel::editorShown (juce::TextEditor* textEditor)
{
    if (textEditor != nullptr)
        ZRTLabelEditing::prepareEditor (*textEditor, juce::Justification::centred, getFont());

    // The base class's handling still runs after the editor has been formatted.
    juce::Label::editorShown (textEditor);
}

void ZRTParameterLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    // Focus loss arrives here too: it commits like Return.
    textWasChanged();
}

void ZRTParameterLabel::textWasChanged()
{
    // JUCE also calls this after every setText, when the editor is already gone.
    if (auto* openEditor = getCurrentTextEditor())
        applyTypedText (openEditor->getText());
}

void ZRTParameterLabel::applyTypedText (const juce::String& text)
{
    // Text without a number leaves the value alone and opens no gesture, so the host records
    // nothing for a slip of the keyboard.
    if (isConnected && connectedParameter != nullptr)
    {
        // An empty result means no value was read from the text, so nothing is sent to the
        // parameter.
        if (const auto newValue = connectedParameter->findValueForText (text))
        {
            connectedParameter->beginChangeGesture();
            connectedParameter->setValueNotifyingHost (*newValue);
            // The gesture is closed right after the single set, so it never stays open.
            connectedParameter->endChangeGesture();
        }
    }

    // -1 means no modulator. This shows the parameter's possibly new value, or its name if the
    // pointer has left the label.
    update (isMouseOver (false) ? value : name, -1, 1.0f);
}

//==============================================================================
void ZRTParameterLabel::updateParameterMapping()
{
    // Each parameter callback redraws with the stored type and reads the value from the parameter
    // again, so the floats passed in are not needed.
    update (mDisplayType, -1, 1.0f);
}

void ZRTParameterLabel::updateFromParameter (float, float)
{
    update (mDisplayType, -1, 1.0f);
}

void ZRTParameterLabel::updateLockedParameterDisplay()
{
    update (mDisplayType, -1, 1.0f);
}

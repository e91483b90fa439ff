/*
 * Mirrors one value-tree property as label text, in the chosen letter case. Changes to the tree
 * arrive in updateFromValueTree; an edit is committed through textWasChanged on Return or focus
 * loss. A property that holds a number rejects text from which no number can be read.
 */
#include "ui/controls/ZRTPropertyLabel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "parameters/ZRTTextToValue.h"
#include "ui/controls/ZRTLabelEditing.h"

namespace
{
bool holdsNumber (const juce::var& value)
{
    // Only int, int64 and double count as numbers; a property holding a string accepts any text.
    return value.isInt() || value.isInt64() || value.isDouble();
}
} // namespace

ZRTPropertyLabel::ZRTPropertyLabel (ZRTProcessorInterface* processorInterfaceToUse)
    : ZRTLabel (processorInterfaceToUse),
      ZRTValueTreeControlBase (processorInterfaceToUse)
{
}

ZRTPropertyLabel::~ZRTPropertyLabel()
{
    stopListeningToValueTree();
}

void ZRTPropertyLabel::updateFromValueTree (const juce::Identifier&)
{
    // The stored value is converted only for display; the tree keeps its own case.
    setText (ZRTStringHelpers::convertCase (getCurrentPropertyValue().toString(), mTextCase), juce::dontSendNotification);
}

void ZRTPropertyLabel::editorShown (juce::TextEditor* textEditor)
{
    if (textEditor != nullptr)
        ZRTLabelEditing::prepareEditor (*textEditor, getJustificationType(), ZRTInterfaceDefines::Fonts::INTERTEXT_SM);

    juce::Label::editorShown (textEditor);
}

void ZRTPropertyLabel::textEditorReturnKeyPressed (juce::TextEditor&)
{
    textWasChanged();
}

void ZRTPropertyLabel::textWasChanged()
{
    auto* openEditor = getCurrentTextEditor();

    if (openEditor == nullptr)
        return;

    const auto text = ZRTStringHelpers::convertCase (openEditor->getText(), mTextCase);

    // A number typed over with words would be stored as a text that reads back as 0: keep the
    // number and show it again (which closes the editor).
    if (holdsNumber (getCurrentPropertyValue()) && ! ZRTTextToValueBase::readNumber (text))
    {
        updateFromValueTree (propertyID);
        return;
    }

    // The label shows the converted text before the property is written, so what is shown matches
    // what is stored.
    setText (text, juce::dontSendNotification);
    setCurrentPropertyValue (text);
}

#include "ui/controls/ZRTPropertyLabel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/controls/ZRTLabelEditing.h"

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
    setText (text, juce::dontSendNotification);
    setCurrentPropertyValue (text);
}

#include "ui/controls/ZRTPropertyLabel.h"

#include "definitions/ZRTInterfaceDefines.h"
#include "ui/foundation/ZRTGraphicHelpers.h"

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
    {
        textEditor->setJustification (getJustificationType());
        textEditor->setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
        textEditor->applyFontToAllText (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
        textEditor->setText (ZRTGraphicHelpers::getEscapedMusicNoteString (textEditor->getText()), false);
        textEditor->scrollEditorToPositionCaret (0, 0);
    }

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

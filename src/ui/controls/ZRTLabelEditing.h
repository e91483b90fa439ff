#pragma once

#include "ui/foundation/ZRTGraphicHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What the knob container's labels do to a text editor as it opens: its alignment and font, the
    text with note accidentals exchanged the way the user types them, the caret in view. */
namespace ZRTLabelEditing
{
inline void prepareEditor (juce::TextEditor& editor, juce::Justification justification, const juce::Font& font)
{
    editor.setJustification (justification);
    editor.setFont (font);
    editor.applyFontToAllText (font);
    editor.setText (ZRTGraphicHelpers::getEscapedMusicNoteString (editor.getText()), false);
    editor.scrollEditorToPositionCaret (0, 0);
}
} // namespace ZRTLabelEditing

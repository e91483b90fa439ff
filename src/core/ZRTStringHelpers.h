#pragma once

#include <juce_core/juce_core.h>

/** Letter cases for names shown to the user. */
enum class ZRTTextCase : int
{
    Unchanged = 0,
    Lower = 1,
    Upper = 2,
    Capitalized = 3,
    CapitalizedKeepingSpecialWords = 4,
    Sentence = 5,
    SentenceKeepingSpecialWords = 6
};

/** Technical words that keep their own spelling when asked to. */
inline const juce::StringArray ZRTTextCaseSpecialWords {
    "dB", "Hz", "kHz", "ADSR", "LFO", "SFX", "FX", "FM", "EQ", "AM", "EFX", "HP", "BP", "LP", "HPF",
    "BPF", "LPF", "WT", "MP3", "OTT", "MIDI", "BPM", "KBD", "PB", "MW", "PWM", "LR", "MS", "UI", "DC"
};

/** Case conversion of display names. Character classes and case mappings are those of the
    C.UTF-8 locale whatever the process locale is, so results do not depend on the host's
    locale. Any thread. */
class ZRTStringHelpers
{
public:
    static juce::String convertCase (const juce::String& text, ZRTTextCase textCase);
    static juce::String convertCase (const juce::String& text, int textCase) { return convertCase (text, static_cast<ZRTTextCase> (textCase)); }
    /** Every word starts with a capital; a letter after white space or punctuation starts a word. */
    static juce::String toCapitalizedCase (const juce::String& text, bool keepSpecialWords, bool trim);
    /** Only the first letter is a capital; always trims (the third argument has no effect). */
    static juce::String toSentenceCase (const juce::String& text, bool keepSpecialWords, bool trim = true);

    /** `text` with every run of control characters (line breaks, bells, escapes, which a name
        read from a file may hold) replaced by one space, so that it draws on one line. */
    static juce::String withoutControlCharacters (const juce::String& text);

    static juce::String toLowerCase (const juce::String& text);
    static juce::String toUpperCase (const juce::String& text);

private:
    static juce::String _keepSpecialWords (const juce::String& text);
};

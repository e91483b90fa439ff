#pragma once

#include <juce_core/juce_core.h>

/** Drawing helpers of the interface. */
class ZRTGraphicHelpers
{
public:
    /** `text` with the sharp, flat, double-sharp and double-flat symbols replaced by "#", "b",
        "##" and "bb". Any thread; cannot fail. */
    static juce::String getEscapedMusicNoteString (const juce::String& text);
};

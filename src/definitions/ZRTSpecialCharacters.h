#pragma once

#include <juce_core/juce_core.h>

/** Named special characters that texts insert by name. Inline variables: every unit that
    includes this header sees them initialised before its own load-time texts are built. */
namespace ZRTSpecialCharacters
{
inline const juce::String BulletPoint = juce::String::fromUTF8 ("\xe2\x80\xa2");         // U+2022
inline const juce::String Indent { "   " };                                                 // three spaces
inline const juce::String WarningIcon = juce::String::fromUTF8 ("\xee\x84\xb1");         // U+E131, private use
inline const juce::String InfinitySymbol = juce::String::fromUTF8 ("\xe2\x88\x9e");      // U+221E
inline const juce::String SharpSymbol = juce::String::fromUTF8 ("\xe2\x99\xaf");         // U+266F
inline const juce::String DoubleSharpSymbol = juce::String::fromUTF8 ("\xf0\x9d\x84\xaa"); // U+1D12A
inline const juce::String FlatSymbol = juce::String::fromUTF8 ("\xe2\x99\xad");          // U+266D
inline const juce::String DoubleFlatSymbol = juce::String::fromUTF8 ("\xf0\x9d\x84\xab"); // U+1D12B
} // namespace ZRTSpecialCharacters

#include "ui/foundation/ZRTGraphicHelpers.h"

#include "definitions/ZRTSpecialCharacters.h"

#include <map>

juce::String ZRTGraphicHelpers::getEscapedMusicNoteString (const juce::String& text)
{
    // Built on first use rather than at load, so it never depends on the order of static
    // initialisation across files.
    static const std::map<juce::String, juce::String> replacements {
        { ZRTSpecialCharacters::SharpSymbol, "#" },
        { ZRTSpecialCharacters::FlatSymbol, "b" },
        { ZRTSpecialCharacters::DoubleSharpSymbol, "##" },
        { ZRTSpecialCharacters::DoubleFlatSymbol, "bb" },
    };

    auto result = text;

    for (const auto& [symbol, plain] : replacements)
        result = result.replace (symbol, plain);

    return result;
}

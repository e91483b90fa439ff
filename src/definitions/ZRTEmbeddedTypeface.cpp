#include "definitions/ZRTEmbeddedTypeface.h"

#include "core/ZRTLogger.h"

#if JUCE_LINUX || JUCE_BSD
 #include <ft2build.h>
 #include FT_FREETYPE_H
#endif

namespace
{
void logFontProblem (const juce::String& text)
{
    ZRTLogger::writeToLogStatic ("Fonts: " + text, ZRTLogLevel::Error);
}

/** Whether the data is a font the platform can use. JUCE 7's FreeType typeface dereferences a
    null face when FreeType rejects the data (and a face without a character map), so the data
    is tried with FreeType first. */
bool isLoadableFontData (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

   #if JUCE_LINUX || JUCE_BSD
    FT_Library library = nullptr;

    if (FT_Init_FreeType (&library) != 0)
        return false;

    FT_Face face = nullptr;
    const bool loadable = FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) numBytes, 0, &face) == 0
                              && face->num_charmaps > 0 && face->num_glyphs > 0;

    if (face != nullptr)
        FT_Done_Face (face);

    FT_Done_FreeType (library);
    return loadable;
   #else
    return true;
   #endif
}
} // namespace

juce::Typeface::Ptr ZRTEmbeddedTypeface::create (const void* data, size_t numBytes, const juce::String& description)
{
    if (isLoadableFontData (data, numBytes))
        if (auto typeface = juce::Typeface::createSystemTypefaceFor (data, numBytes); isUsable (typeface))
            return typeface;

    logFontProblem ("the embedded font " + description + " (" + juce::String ((juce::int64) numBytes)
                    + " bytes) could not be loaded; using the default sans-serif face instead");

    auto fallback = createDefaultSansSerif();

    if (! isUsable (fallback))
        logFontProblem ("the default sans-serif face could not be loaded either; text in "
                        + description + " may not show");

    return fallback;
}

bool ZRTEmbeddedTypeface::isUsable (const juce::Typeface::Ptr& typeface)
{
    return typeface != nullptr && typeface->getName().isNotEmpty();
}

juce::Typeface::Ptr ZRTEmbeddedTypeface::createDefaultSansSerif()
{
    // Asked of the platform directly rather than through the look-and-feel, which may itself
    // map fonts onto the embedded faces.
    const juce::Font defaultSans (juce::Font::getDefaultSansSerifFontName(), juce::Font::getDefaultStyle(), 12.0f);
    return juce::Font::getDefaultTypefaceForFont (defaultSans);
}

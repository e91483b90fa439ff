#include "definitions/ZRTEmbeddedTypeface.h"

namespace
{
void logFontProblem (const juce::String& text)
{
    juce::Logger::writeToLog ("[ERROR] Fonts: " + text);
}
} // namespace

juce::Typeface::Ptr ZRTEmbeddedTypeface::create (const void* data, size_t numBytes, const juce::String& description)
{
    if (data != nullptr && numBytes > 0)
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

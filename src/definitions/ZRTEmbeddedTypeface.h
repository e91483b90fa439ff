#pragma once

#include <juce_graphics/juce_graphics.h>

/** Makes typefaces from font data compiled into the program.

    On Linux the data is read with FreeType directly rather than through the framework, whose
    typeface for in-memory data first scans every installed font of the system; so making and
    drawing an embedded face never starts that scan (only the fallback below does).

    When the platform refuses the data, the default sans-serif face is used instead and the
    failure is logged, so text written in the typeface never silently draws nothing. */
class ZRTEmbeddedTypeface
{
public:
    /** Parses `numBytes` of font data (copied; the data need not outlive the call). `description`
        names the font in the log line of a failure. Any thread; allocates. */
    static juce::Typeface::Ptr create (const void* data, size_t numBytes, const juce::String& description);

    /** Whether a typeface really holds a font: a face that failed to load has no name. */
    static bool isUsable (const juce::Typeface::Ptr& typeface);

    /** The platform's default sans-serif face, the stand-in for a face that failed to load. */
    static juce::Typeface::Ptr createDefaultSansSerif();
};

/*
 * Builds the two service base addresses from the environment, or from the build-time defaults, and
 * passes each through normaliseBaseUrl so callers can append endpoint paths directly.
 */
#include "shell/ZRTServiceAddresses.h"

#include <cstdlib>

#ifndef PELLIX_DEFAULT_API_URL
 #define PELLIX_DEFAULT_API_URL ""
#endif
#ifndef PELLIX_DEFAULT_EVENTS_URL
 #define PELLIX_DEFAULT_EVENTS_URL ""
#endif

namespace
{
juce::String readVariable (const char* name, const char* fallback)
{
    // getenv distinguishes "not set" (null) from "set to empty", which means offline.
    if (const char* value = std::getenv (name))
        return juce::String::fromUTF8 (value);

    return juce::String::fromUTF8 (fallback);
}
} // namespace

juce::String ZRTServiceAddresses::normaliseBaseUrl (const juce::String& url)
{
    auto trimmed = url.trim();

    // Drops every trailing slash after trimming blanks: "host/api// " becomes "host/api", and an
    // address made only of slashes ends up empty, which counts as offline.
    while (trimmed.endsWithChar ('/'))
        trimmed = trimmed.dropLastCharacters (1);

    return trimmed;
}

ZRTServiceAddresses ZRTServiceAddresses::fromEnvironment()
{
    return { normaliseBaseUrl (readVariable ("PELLIX_API_URL", PELLIX_DEFAULT_API_URL)),
             normaliseBaseUrl (readVariable ("PELLIX_EVENTS_URL", PELLIX_DEFAULT_EVENTS_URL)) };
}

ZRTServiceAddresses ZRTServiceAddresses::buildDefaults()
{
    return { normaliseBaseUrl (PELLIX_DEFAULT_API_URL), normaliseBaseUrl (PELLIX_DEFAULT_EVENTS_URL) };
}

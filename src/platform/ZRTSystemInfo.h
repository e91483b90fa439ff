#pragma once

#include <juce_core/juce_core.h>

/** Facts about the machine for the log banner and usage events. Any thread. */
class ZRTSystemInfo
{
public:
    /** "Linux " followed by the distribution's PRETTY_NAME from /etc/os-release (its NAME and
        VERSION_ID when that is missing), trimmed. */
    static juce::String getOperatingSystemName();

    /** VERSION_ID from /etc/os-release, empty when unknown. */
    static juce::String getOperatingSystemVersion();

    /** The CPU model text, empty when unknown. */
    static juce::String getCpuModel();

    /** The CPU vendor, one space and the model, trimmed as a whole. */
    static juce::String getCpuDescription();

    /** Parses os-release text (KEY=value lines, values optionally quoted). */
    static juce::StringPairArray parseOsRelease (const juce::String& text);
};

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

    /** 64 lower-case hexadecimal digits: the SHA-256 digest of an application key and the
        system's machine identifier (/etc/machine-id, else /var/lib/dbus/machine-id), so the raw
        identifier never leaves the machine. Without either file, the digest of the key alone.
        The same text on every call on one machine. */
    static juce::String getMachineID();

    /** The digest for a given raw identifier (dashes and surrounding white space removed). */
    static juce::String hashMachineIdentifier (const juce::String& rawIdentifier);
};

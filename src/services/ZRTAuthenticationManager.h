#pragma once

#include <juce_core/juce_core.h>

/** Machine identity for the log and usage events. */
class ZRTAuthenticationManager
{
public:
    /** 64 lower-case hexadecimal digits: the SHA-256 digest of an application key and the
        system's machine identifier (/etc/machine-id, else /var/lib/dbus/machine-id), so the raw
        identifier never leaves the machine. Without either file, the digest of the key alone.
        The same text on every call on one machine. Any thread. */
    static juce::String getMachineID();

    /** The digest for a given raw identifier (dashes and surrounding white space removed). */
    static juce::String hashMachineIdentifier (const juce::String& rawIdentifier);
};

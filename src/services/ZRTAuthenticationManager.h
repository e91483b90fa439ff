#pragma once

#include <juce_core/juce_core.h>

/** Machine identity for usage events. The identifier itself is the platform's
    (ZRTSystemInfo::getMachineID), which the logger reads there too. */
class ZRTAuthenticationManager
{
public:
    /** The platform's hashed machine identifier: 64 lower-case hexadecimal digits, the same text
        on every call on one machine. Any thread. */
    static juce::String getMachineID();
};

#pragma once

#include <juce_core/juce_core.h>

/** Where the machine-wide support folder lives on this platform. */
class ZRTSupportPaths
{
public:
    /** PELLIX_SUPPORT_DIR when set and not empty (it replaces the root whole; a relative path
        counts from the working folder), otherwise
        $XDG_DATA_HOME/Quorvel, otherwise ~/.local/share/Quorvel. Nothing is created. */
    static juce::File getSupportRoot();
};

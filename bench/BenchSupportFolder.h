#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

/** The processor writes its settings below PELLIX_SUPPORT_DIR: never into the user's folder.
    Benchmarks stay offline. */
inline void useTemporarySupportFolder()
{
    static const bool done = []
    {
        if (std::getenv ("PELLIX_SUPPORT_DIR") == nullptr)
        {
            const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("pellix-bench", {});
            folder.createDirectory();
            setenv ("PELLIX_SUPPORT_DIR", folder.getFullPathName().toRawUTF8(), 1);
        }

        setenv ("PELLIX_API_URL", "", 1);
        setenv ("PELLIX_EVENTS_URL", "", 1);
        return true;
    }();
    juce::ignoreUnused (done);
}

#pragma once

#include <juce_core/juce_core.h>

class ZRTProcessorInterface;

/** Compares major.minor.patch version texts and keeps the update check's remembered versions
    (LAST_IGNORED_VERSION, LAST_KNOWN_VERSION, LAST_FORCED_VERSION) in the global settings. */
class ZRTVersionHelpers
{
public:
    /** True when `newVersion` is newer than `baseVersion`. Both must be three dot-separated runs
        of digits (an empty part counts as 0), otherwise false; with `majorOnly` only the first
        part counts. A part too long for an int counts as the largest int. */
    static bool _newVersionGreater (const juce::String& baseVersion, const juce::String& newVersion, bool majorOnly);

    static void setLastIgnoredVersion (ZRTProcessorInterface* processorInterface, juce::String version);
    static juce::String getLastIgnoredVersion (ZRTProcessorInterface* processorInterface);
    static void resetLastIgnoredVersion (ZRTProcessorInterface* processorInterface);
    static juce::String getLastKnownVersion (ZRTProcessorInterface* processorInterface);
    static void setLastForcedVersion (ZRTProcessorInterface* processorInterface, juce::String version);
    static juce::String getLastForcedVersion (ZRTProcessorInterface* processorInterface);

private:
    static juce::String _getVersionSetting (ZRTProcessorInterface* processorInterface, const char* key);
};

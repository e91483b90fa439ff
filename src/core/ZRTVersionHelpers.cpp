/*
 * Compares three-part version texts numerically and keeps the update check's remembered versions
 * in the global settings. The comparison reads both texts part by part from the left, so the first
 * part that differs decides. The getters share one reader that asks for the setting with "0.0.0"
 * as its default and returns "0.0.0" when the processor yields no global info. The setters write
 * nothing in that case.
 */
#include "core/ZRTVersionHelpers.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorInterface.h"

#include <limits>

namespace
{
/** A run of digits as a number; an empty run is 0 and a run too long for an int saturates. */
long long readPart (const juce::String& part)
{
    long long value = 0;

    for (auto c : part)
    {
        // Subtracting '0' is valid because the caller has already limited the text to digits and
        // dots, and the split removes the dots. For example, "12" gives 1 and then 12.
        value = value * 10 + (c - '0');

        // Checking after every digit keeps the value below about ten times the int maximum, so the
        // long long itself cannot overflow.
        if (value > std::numeric_limits<int>::max())
            return std::numeric_limits<int>::max();
    }

    return value;
}
} // namespace

bool ZRTVersionHelpers::_newVersionGreater (const juce::String& baseVersion, const juce::String& newVersion, bool majorOnly)
{
    if (! baseVersion.containsOnly (".1234567890") || ! newVersion.containsOnly (".1234567890"))
        return false;

    const auto baseParts = juce::StringArray::fromTokens (baseVersion, ".", {});
    const auto newParts = juce::StringArray::fromTokens (newVersion, ".", {});

    if (baseParts.size() != 3 || newParts.size() != 3)
        return false;

    for (int i = 0; i < 3; ++i)
    {
        const auto basePart = readPart (baseParts[i]);
        const auto newPart = readPart (newParts[i]);

        // For example, with base "1.4.9" and new "1.10.0", part 0 is equal and part 1 is 10 > 4,
        // so the result is true. Comparing text instead would put "10" before "4".
        if (basePart != newPart)
            return newPart > basePart;

        // This is reached only when the first parts are equal, so with majorOnly a minor or patch
        // increase never counts as newer.
        if (majorOnly)
            return false;
    }

    // All three parts are equal, and the same version is not newer.
    return false;
}

juce::String ZRTVersionHelpers::_getVersionSetting (ZRTProcessorInterface* processorInterface, const char* key)
{
    if (auto* globalInfo = globalInfoOf (processorInterface))
        return globalInfo->getSetting (juce::Identifier (key), "0.0.0").toString();

    return "0.0.0";
}

void ZRTVersionHelpers::setLastIgnoredVersion (ZRTProcessorInterface* processorInterface, juce::String version)
{
    if (auto* globalInfo = globalInfoOf (processorInterface))
        globalInfo->setSetting (juce::Identifier ("LAST_IGNORED_VERSION"), version);
}

juce::String ZRTVersionHelpers::getLastIgnoredVersion (ZRTProcessorInterface* processorInterface)
{
    return _getVersionSetting (processorInterface, "LAST_IGNORED_VERSION");
}

void ZRTVersionHelpers::resetLastIgnoredVersion (ZRTProcessorInterface* processorInterface)
{
    // The reset stores the same text the getters fall back to, so every version above 0.0.0
    // compares as newer than it.
    setLastIgnoredVersion (processorInterface, "0.0.0");
}

juce::String ZRTVersionHelpers::getLastKnownVersion (ZRTProcessorInterface* processorInterface)
{
    return _getVersionSetting (processorInterface, "LAST_KNOWN_VERSION");
}

void ZRTVersionHelpers::setLastForcedVersion (ZRTProcessorInterface* processorInterface, juce::String version)
{
    if (auto* globalInfo = globalInfoOf (processorInterface))
        globalInfo->setSetting (juce::Identifier ("LAST_FORCED_VERSION"), version);
}

juce::String ZRTVersionHelpers::getLastForcedVersion (ZRTProcessorInterface* processorInterface)
{
    return _getVersionSetting (processorInterface, "LAST_FORCED_VERSION");
}

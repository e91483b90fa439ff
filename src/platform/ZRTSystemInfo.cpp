#include "platform/ZRTSystemInfo.h"

namespace
{
juce::StringPairArray readOsRelease()
{
    for (const auto* path : { "/etc/os-release", "/usr/lib/os-release" })
    {
        const juce::File file (path);

        if (file.existsAsFile())
            return ZRTSystemInfo::parseOsRelease (file.loadFileAsString());
    }

    return {};
}
} // namespace

juce::StringPairArray ZRTSystemInfo::parseOsRelease (const juce::String& text)
{
    juce::StringPairArray values;

    for (const auto& rawLine : juce::StringArray::fromLines (text))
    {
        const auto line = rawLine.trim();

        if (line.isEmpty() || line.startsWithChar ('#') || ! line.containsChar ('='))
            continue;

        const auto key = line.upToFirstOccurrenceOf ("=", false, false).trim();
        auto value = line.fromFirstOccurrenceOf ("=", false, false).trim();

        if (value.length() >= 2 && (value.startsWithChar ('"') || value.startsWithChar ('\''))
            && value.getLastCharacter() == value[0])
            value = value.substring (1, value.length() - 1);

        values.set (key, value.replace ("\\\"", "\"").replace ("\\\\", "\\"));
    }

    return values;
}

juce::String ZRTSystemInfo::getOperatingSystemName()
{
    const auto release = readOsRelease();
    auto description = release["PRETTY_NAME"];

    if (description.isEmpty())
        description = (release["NAME"] + " " + release["VERSION_ID"]).trim();

    return ("Linux " + description).trim();
}

juce::String ZRTSystemInfo::getOperatingSystemVersion()
{
    return readOsRelease()["VERSION_ID"];
}

juce::String ZRTSystemInfo::getCpuModel()
{
    return juce::SystemStats::getCpuModel().trim();
}

juce::String ZRTSystemInfo::getCpuDescription()
{
    return (juce::SystemStats::getCpuVendor() + " " + getCpuModel()).trim();
}

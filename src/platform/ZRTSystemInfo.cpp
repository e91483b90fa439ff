/*
 * Reads the distribution's and CPU's description and makes a hashed machine identifier. The
 * os-release file is parsed into key/value pairs by parseOsRelease, and the name and version
 * getters each read it again on every call. getMachineID takes the first non-empty machine-id file
 * and hands it to hashMachineIdentifier, which puts the key in front before taking the digest.
 */
#include "platform/ZRTSystemInfo.h"

#include "platform/ZRTSha256.h"

namespace
{
// Mixed into the machine identifier's digest so that ours cannot be matched with other
// programs' hashes of the same machine identifier.
constexpr const char* machineIdentityKey = "com.Quorvel.pellix/machine-identity/v1:";

juce::StringPairArray readOsRelease()
{
    // The first path that exists as a file wins, even when it is empty; the second is read only
    // when the first is not a file.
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

        // Only a matching pair is stripped: "Fedora" gives Fedora, while "Fedora' and a lone quote
        // stay as they are.
        if (value.length() >= 2 && (value.startsWithChar ('"') || value.startsWithChar ('\''))
            && value.getLastCharacter() == value[0])
            value = value.substring (1, value.length() - 1);

        // Escapes are undone after unquoting; a later line with the same key replaces the earlier
        // value.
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

juce::String ZRTSystemInfo::hashMachineIdentifier (const juce::String& rawIdentifier)
{
    // With dashes removed, an identifier written with or without them gives the same digest.
    const auto text = juce::String (machineIdentityKey) + rawIdentifier.trim().removeCharacters ("-");
    const auto utf8 = text.toStdString();
    return juce::String (ZRTSha256::hexDigest (utf8));
}

juce::String ZRTSystemInfo::getMachineID()
{
    for (const auto* path : { "/etc/machine-id", "/var/lib/dbus/machine-id" })
    {
        const juce::File file (path);

        if (! file.existsAsFile())
            continue;

        const auto identifier = file.loadFileAsString().trim();

        if (identifier.isNotEmpty())
            return hashMachineIdentifier (identifier);
    }

    // No file, or only empty ones: the digest of the key alone, still the same text on every call.
    return hashMachineIdentifier ({});
}

#include "services/ZRTAuthenticationManager.h"

#include "platform/ZRTSha256.h"

namespace
{
// Mixed into the digest so that our identifier cannot be matched with other programs' hashes
// of the same machine identifier.
constexpr const char* applicationKey = "com.Quorvel.pellix/machine-identity/v1:";
} // namespace

juce::String ZRTAuthenticationManager::hashMachineIdentifier (const juce::String& rawIdentifier)
{
    const auto text = juce::String (applicationKey) + rawIdentifier.trim().removeCharacters ("-");
    const auto utf8 = text.toStdString();
    return juce::String (ZRTSha256::hexDigest (utf8));
}

juce::String ZRTAuthenticationManager::getMachineID()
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

    return hashMachineIdentifier ({});
}

/*
 * Resolves the instance's API and events base addresses from the processor settings, falling back
 * to the environment, and builds or checks request addresses from them.
 */
#include "services/ZRTServiceEndpoints.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "core/ZRTProcessorInterface.h"
#include "shell/ZRTProcessorSettings.h"
#include "shell/ZRTServiceAddresses.h"

namespace
{
// The settings win when both the processor interface and its settings exist; otherwise, including
// a null interface, the addresses come from the environment.
ZRTServiceAddresses addressesOf (ZRTProcessorInterface* processorInterface)
{
    if (processorInterface != nullptr)
        if (auto* settings = processorInterface->getProcessorSettings())
            return settings->getServiceAddresses();

    return ZRTServiceAddresses::fromEnvironment();
}
} // namespace

juce::String ZRTServiceEndpoints::getApiBaseUrl (ZRTProcessorInterface* processorInterface)
{
    // isPointingToStaging() would choose the staging host; both roles use the configured address.
    return addressesOf (processorInterface).mApiBaseUrl;
}

juce::String ZRTServiceEndpoints::getEventsBaseUrl (ZRTProcessorInterface* processorInterface)
{
    return addressesOf (processorInterface).mEventsBaseUrl;
}

juce::String ZRTServiceEndpoints::join (const juce::String& baseUrl, const juce::String& path)
{
    // A blank or whitespace-only base means offline, so no address is formed instead of a bare
    // path.
    if (baseUrl.trim().isEmpty())
        return {};

    return ZRTServiceAddresses::normaliseBaseUrl (baseUrl) + path;
}

bool ZRTServiceEndpoints::isFetchableAddress (const juce::String& url)
{
    const auto lower = url.trim().toLowerCase();
    const bool httpScheme = lower.startsWith ("http://") || lower.startsWith ("https://");
    // The scheme test ignores case and surrounding whitespace; a scheme without a host is still
    // refused.
    return httpScheme && juce::URL (url.trim()).getDomain().isNotEmpty();
}

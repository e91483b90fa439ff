#pragma once

#include <juce_core/juce_core.h>

class ZRTProcessorInterface;

/** The base addresses of the maker's services for one instance, as the processor read them at
    construction. Staging and production share the one configured address on this platform; an
    empty result means offline. Any thread. */
namespace ZRTServiceEndpoints
{
juce::String getApiBaseUrl (ZRTProcessorInterface* processorInterface);
juce::String getEventsBaseUrl (ZRTProcessorInterface* processorInterface);

/** Base + path, or empty when the base is empty (offline). */
juce::String join (const juce::String& baseUrl, const juce::String& path);

/** Whether an address may be fetched at all: http or https with a host. */
bool isFetchableAddress (const juce::String& url);
} // namespace ZRTServiceEndpoints

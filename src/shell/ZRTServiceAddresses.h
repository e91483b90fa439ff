#pragma once

#include <juce_core/juce_core.h>

/** Base addresses of the online services (the API service with health and latest version, and
    the events service). They are taken from the environment variables "PELLIX_API_URL" and
    "PELLIX_EVENTS_URL" when a processor is constructed; a variable that is not set falls back
    to the build-time default (PELLIX_DEFAULT_API_URL / PELLIX_DEFAULT_EVENTS_URL, empty unless
    configured). A variable that is set but empty means offline, whatever the build default.

    An empty address means offline: requests to that service are not sent. Trailing slashes are
    removed so that endpoint paths ("/api/v1/health") can be appended as they are.

    Plain value type; any thread. */
struct ZRTServiceAddresses
{
    juce::String mApiBaseUrl;
    juce::String mEventsBaseUrl;

    bool isApiOffline() const noexcept { return mApiBaseUrl.isEmpty(); }
    bool isEventsOffline() const noexcept { return mEventsBaseUrl.isEmpty(); }

    /** Reads the environment now (falling back to the build-time defaults). Does not cache. */
    static ZRTServiceAddresses fromEnvironment();

    /** The build-time defaults alone, ignoring the environment. */
    static ZRTServiceAddresses buildDefaults();

    /** Trims blanks and trailing slashes from an address. */
    static juce::String normaliseBaseUrl (const juce::String& url);
};

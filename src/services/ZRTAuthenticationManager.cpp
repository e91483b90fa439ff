/*
 * Provides the platform machine identifier for usage events.
 */
#include "services/ZRTAuthenticationManager.h"

#include "platform/ZRTSystemInfo.h"

juce::String ZRTAuthenticationManager::getMachineID()
{
    return ZRTSystemInfo::getMachineID();
}

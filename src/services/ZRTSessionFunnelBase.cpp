/*
 * Gives every funnel a random identifier, text names for its entry point and completion used in
 * payloads, and a millisecond reading of the system clock.
 */
#include "services/ZRTSessionFunnelBase.h"

#include <chrono>

juce::String funnelEntryPointToString (ZRTFunnelEntryPoint entryPoint)
{
    switch (entryPoint)
    {
        case ZRTFunnelEntryPoint::ProductOpened: return "ProductOpened";
        case ZRTFunnelEntryPoint::Uninitialized: return "Uninitialized";
        // Values outside the named cases fall to "Unknown", so a payload always gets text.
        default:                                 return "Unknown";
    }
}

juce::String funnelCompletionToString (ZRTFunnelCompletion completion)
{
    switch (completion)
    {
        case ZRTFunnelCompletion::EngagementTimeout: return "EngagementTimeout";
        case ZRTFunnelCompletion::ProductExit:       return "ProductExit";
        case ZRTFunnelCompletion::Uninitialized:     return "Uninitialized";
        default:                                     return "Unknown";
    }
}

// The identifier is a fresh juce::Uuid with its hyphens removed and lower-cased.
ZRTFunnelBase::ZRTFunnelBase (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mFunnelId (juce::Uuid().toString().removeCharacters ("-").toLowerCase())
{
}

ZRTFunnelBase::~ZRTFunnelBase() = default;

juce::int64 ZRTFunnelBase::systemNowMs() noexcept
{
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    // Integer division truncates microseconds to whole milliseconds: 2500999 µs gives 2500 ms.
    return static_cast<juce::int64> (std::chrono::duration_cast<std::chrono::microseconds> (sinceEpoch).count() / 1000);
}

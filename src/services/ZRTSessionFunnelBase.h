#pragma once

#include "services/ZRTAnalyticsManagerInterface.h"
#include "core/ZRTProcessorAccess.h"

#include <juce_core/juce_core.h>

/** "ProductOpened", "Uninitialized"; any other value "Unknown". */
juce::String funnelEntryPointToString (ZRTFunnelEntryPoint entryPoint);
/** "EngagementTimeout", "ProductExit", "Uninitialized"; any other value "Unknown". */
juce::String funnelCompletionToString (ZRTFunnelCompletion completion);

/** A measured stretch of use with a start, a random identifier, an entry point and a
    completion. Message thread only, like everything that drives it. */
class ZRTFunnelBase : public ZRTProcessorAccess
{
public:
    explicit ZRTFunnelBase (ZRTProcessorInterface* processorInterface);
    virtual ~ZRTFunnelBase();

    /** The system clock in milliseconds since the epoch (seconds * 1000 + microseconds / 1000).
        Any thread, the audio thread included; never blocks or allocates. */
    static juce::int64 systemNowMs() noexcept;

    virtual void _funnelStarted() = 0;
    virtual void _funnelCompleted() = 0;

    juce::int64 getStartTime() const noexcept { return mStartTime; }
    void setStartTime (juce::int64 millisecondsSinceEpoch) noexcept { mStartTime = millisecondsSinceEpoch; }
    /** 32 lower-case hexadecimal digits, new for every funnel. */
    const juce::String& getFunnelId() const noexcept { return mFunnelId; }
    ZRTFunnelEntryPoint getEntryPoint() const noexcept { return mEntryPoint; }
    void setEntryPoint (ZRTFunnelEntryPoint entryPoint) noexcept { mEntryPoint = entryPoint; }
    ZRTFunnelCompletion getCompletion() const noexcept { return mCompletion; }
    void setCompletion (ZRTFunnelCompletion completion) noexcept { mCompletion = completion; }

protected:
    juce::int64 mStartTime = 0;
    juce::String mFunnelId;
    ZRTFunnelEntryPoint mEntryPoint = ZRTFunnelEntryPoint::Uninitialized;
    ZRTFunnelCompletion mCompletion = ZRTFunnelCompletion::Uninitialized;

    JUCE_DECLARE_NON_COPYABLE (ZRTFunnelBase)
};

#pragma once

#include "services/ZRTAnalyticsManagerInterface.h"
#include "shell/ZRTProcessorAccess.h"

#include <atomic>

/** Stand-in for the analytics manager until usage events exist: it sends nothing and never
    opens a session funnel, so the funnel operations have nothing to act on. It only totals the
    seconds of audible output it is told about, which tests can read. Any thread; lock-free. */
class ZRTAnalyticsManagerStandIn final : public ZRTAnalyticsManagerInterface,
                                         public ZRTProcessorAccess
{
public:
    explicit ZRTAnalyticsManagerStandIn (ZRTProcessorInterface* processorInterface);

    void sendEvent (std::string_view, ZRTJsonWrap) override {}
    const nlohmann::json& getCache() override { return mCache; }
    void completeSessionFunnel (ZRTFunnelCompletion) override {}
    void pushSessionEvent (ZRTEventType) override {}
    void pushClickEvent (std::string_view, ZRTJsonWrap) override {}
    void pushActiveAudioGenerated (float seconds) override;
    void pushEditEvent (ZRTCreationEditType) override {}

    double getTotalActiveAudioSeconds() const noexcept { return mActiveAudioSeconds.load(); }

private:
    nlohmann::json mCache;
    std::atomic<double> mActiveAudioSeconds { 0.0 };
};

#pragma once

#include "services/ZRTAnalyticsManagerInterface.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace pellix::test
{
/** Analytics that only remembers the session events it is told, in order (and calls
    `onSessionEvent` for each). Preset and sub-preset loads count on the message thread. */
class RecordingAnalytics final : public ZRTAnalyticsManagerInterface
{
public:
    std::function<void (ZRTEventType)> onSessionEvent;
    std::vector<ZRTEventType> sessionEvents;

    /** How many times `event` was pushed. */
    int count (ZRTEventType event) const
    {
        return static_cast<int> (std::count (sessionEvents.begin(), sessionEvents.end(), event));
    }

    void sendEvent (std::string_view, ZRTJsonWrap) override {}
    const nlohmann::json& getCache() override { return mCache; }
    void completeSessionFunnel (ZRTFunnelCompletion) override {}
    void pushSessionEvent (ZRTEventType event) override
    {
        sessionEvents.push_back (event);
        if (onSessionEvent)
            onSessionEvent (event);
    }
    void pushClickEvent (std::string_view, ZRTJsonWrap) override {}
    void pushActiveAudioGenerated (float) override {}
    void pushEditEvent (ZRTCreationEditType) override {}

private:
    nlohmann::json mCache = nlohmann::json::object();
};
} // namespace pellix::test

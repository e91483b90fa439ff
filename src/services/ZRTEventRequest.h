#pragma once

#include "services/ZRTRequestBase.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <string>
#include <string_view>

/** One usage event: POST <events service>/api/v2/events with the compact JSON body
    {"event_json": ..., "event_name": ...}. It runs on the background-download pool, never
    announces network activity, never reports or changes the connection state and never raises
    a connection issue. Its outcome only produces a log line (DEBUG on success, ERROR on
    failure, each with the event name and the pretty-printed event JSON).

    Construct it on any thread but the audio thread (it allocates); the constructor never throws
    for odd JSON content (invalid UTF-8 is replaced, not rejected). */
class ZRTEventRequest : public ZRTRequestBase
{
public:
    static constexpr const char* kEventsPath = "/api/v2/events";

    ZRTEventRequest (ZRTProcessorInterface* processorInterface, std::string_view eventName, const nlohmann::json& eventJson);

    bool isSilent() const override { return true; }

    const std::string& getEventName() const noexcept { return mEventName; }

    /** Whether the run has reached its callbacks (success or failure). Any thread. */
    bool hasFinished() const noexcept { return mFinished.load (std::memory_order_acquire); }

    /** The compact body text for an event; never throws (invalid UTF-8 is replaced). */
    static std::string buildBody (std::string_view eventName, const nlohmann::json& eventJson);

private:
    void _logOutcome (bool succeeded);

    std::string mEventName;
    nlohmann::json mEventJson;
    std::atomic<bool> mFinished { false };
};

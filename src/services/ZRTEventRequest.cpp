/*
 * Builds one JSON POST carrying an event name and its payload, and logs the outcome. The
 * constructor fixes the pool, the events address, the body and both callbacks. The two callbacks
 * go through `_logOutcome`, which writes a Debug line on success or an Error line on failure.
 * After logging, it marks the request finished.
 */
#include "services/ZRTEventRequest.h"

#include "core/ZRTLogger.h"
#include "services/ZRTRequestLoggingHelpers.h"
#include "services/ZRTServiceEndpoints.h"

ZRTEventRequest::ZRTEventRequest (ZRTProcessorInterface* processorInterface, std::string_view eventName,
                                  const nlohmann::json& eventJson)
    : ZRTRequestBase ("Event Request", processorInterface),
      mEventName (eventName),
      mEventJson (eventJson)
{
    // Events are posted from the background download pool.
    mPoolType = ZRTThreadPoolType::BackgroundDownload;
    // Staging and production share the one configured events address on this platform.
    mEndpoint = ZRTServiceEndpoints::join (ZRTServiceEndpoints::getEventsBaseUrl (processorInterface), kEventsPath);
    mUsePost = true;
    mContentType = "application/json";

    // The body is built once, here, so later changes to `mEventJson` do not change what is sent.
    const auto body = buildBody (mEventName, mEventJson);
    // The conversion uses the exact byte count, so the dump's UTF-8 bytes pass through unchanged.
    mBody = juce::String::fromUTF8 (body.data(), static_cast<int> (body.size()));

    mKind = ZRTRequestKind::StringResponse;
    // An event that cannot be delivered says nothing the user should hear about.
    mReportsConnectionStatus = false;
    mSuppressesConnectionIssues = true;

    mOnSuccess = [this] (const ZRTRequestResponse&) { _logOutcome (true); };
    mOnFailure = [this] (const ZRTRequestResponse&) { _logOutcome (false); };
}

std::string ZRTEventRequest::buildBody (std::string_view eventName, const nlohmann::json& eventJson)
{
    try
    {
        nlohmann::json body = nlohmann::json::object();
        body["event_name"] = std::string (eventName);
        body["event_json"] = eventJson;
        // This is a compact dump that replaces invalid UTF-8 instead of throwing. Any other
        // exception is logged and yields the body "{}".
        return body.dump (-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    catch (const std::exception& e)
    {
        ZRTLogger::writeToLogStatic (juce::String ("event body could not be built: ") + e.what(), ZRTLogLevel::Error);
        return "{}";
    }
}

void ZRTEventRequest::_logOutcome (bool succeeded)
{
    // Runs on the pool thread that ran the request; nothing here may throw into the pool.
    try
    {
        const auto level = succeeded ? ZRTLogLevel::Debug : ZRTLogLevel::Error;
        auto* logger = mProcessorInterface != nullptr ? mProcessorInterface->getLogger() : nullptr;

        // Offline the request's own line says all there is to say.
        if (! wasOffline() && (logger == nullptr || logger->getLogLevel() <= level))
        {
            // Without a logger the line is always written; with one, only when its level admits
            // this level. The body is pretty-printed with a four-space indent.
            const auto pretty = mEventJson.dump (4, ' ', false, nlohmann::json::error_handler_t::replace);
            const auto text = ZRTRequestLoggingHelpers::getLogLinePreamble (mRequestId, mName)
                              + (succeeded ? "event post success: name=" : "event post failure: name=")
                              + juce::String::fromUTF8 (mEventName.data(), static_cast<int> (mEventName.size()))
                              + " body=" + juce::String::fromUTF8 (pretty.data(), static_cast<int> (pretty.size()));

            if (logger != nullptr)
                logger->writeToLog (text, level);
            else
                ZRTLogger::writeToLogStatic (text, level);
        }
    }
    catch (...)
    {
    }

    // The flag is set after logging, even when logging threw, so anyone watching `mFinished` sees
    // completion only after the outcome has been handled.
    mFinished.store (true, std::memory_order_release);
}

/*
 * Keeps a cache holding two empty-string entries and a running total of audible seconds; every
 * other analytics call does nothing.
 */
#include "shell/standins/ZRTAnalyticsManagerStandIn.h"

ZRTAnalyticsManagerStandIn::ZRTAnalyticsManagerStandIn (ZRTProcessorInterface* processorInterface)
    : ZRTProcessorAccess (processorInterface),
      mCache (nlohmann::json::object ({ { "last_view_opened", "" }, { "last_panel_opened", "" } }))
{
}

void ZRTAnalyticsManagerStandIn::pushActiveAudioGenerated (float seconds)
{
    // A failed exchange reloads total and retries, so concurrent adds are never lost.
    auto total = mActiveAudioSeconds.load();
    while (! mActiveAudioSeconds.compare_exchange_weak (total, total + static_cast<double> (seconds)))
    {
    }
}

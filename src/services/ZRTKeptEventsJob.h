#pragma once

#include "core/ZRTProcessorAccess.h"
#include "core/ZRTThreadPoolJobBase.h"
#include "services/ZRTPendingEvents.h"

#include <vector>

/** Sends the usage events that earlier instances kept for the next start, one after another in
    the order they happened (so an end never overtakes its start), on the events' pool. An
    event that cannot leave (no connection, or the instance goes away first) is kept again;
    its age still counts. */
class ZRTKeptEventsJob : public ZRTThreadPoolJobBase,
                         public ZRTProcessorAccess
{
public:
    ZRTKeptEventsJob (ZRTProcessorInterface* processorInterface, std::vector<ZRTPendingEvents::Event> events);

    /** Pool thread. */
    JobStatus runJob() override;

private:
    std::vector<ZRTPendingEvents::Event> mEvents;
};

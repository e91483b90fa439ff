/*
 * Sends each kept event in turn through a blocking event request on the pool thread, and writes
 * back to the pending store any event that could not leave. Once the job is asked to exit, it
 * stores the current event and every later one unsent, then stops.
 */
#include "services/ZRTKeptEventsJob.h"

#include "services/ZRTEventRequest.h"

ZRTKeptEventsJob::ZRTKeptEventsJob (ZRTProcessorInterface* processorInterface, std::vector<ZRTPendingEvents::Event> events)
    : ZRTThreadPoolJobBase ("Kept Events Job", ZRTThreadPoolType::BackgroundDownload),
      ZRTProcessorAccess (processorInterface),
      mEvents (std::move (events))
{
}

ZRTThreadPoolJobBase::JobStatus ZRTKeptEventsJob::runJob()
{
    for (size_t i = 0; i < mEvents.size(); ++i)
    {
        const auto& event = mEvents[i];

        if (shouldExit())
        {
            // Files only: the instance may go meanwhile.
            const BlockingSection writeMayBlock;

            for (size_t j = i; j < mEvents.size(); ++j)
                ZRTPendingEvents::store (mEvents[j]);

            break;
        }

        ZRTEventRequest request (mProcessorInterface, event.name, event.json);
        const auto response = request.processBlocking();

        // Only a failed connection or an interrupted send keeps the event again; any other
        // outcome, a bad status included, drops it.
        if (response.status == ZRTRequestCompletionStatus::NetworkFailure
            || response.status == ZRTRequestCompletionStatus::EarlyTermination)
        {
            const BlockingSection writeMayBlock;
            ZRTPendingEvents::store (event);
        }
    }

    return jobHasFinished;
}

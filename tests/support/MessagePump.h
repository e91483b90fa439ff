#pragma once

#include <functional>
#include <memory>

namespace pellix::test
{
/** Runs the JUCE message loop on the calling (message) thread until `condition` holds or
    `timeoutMs` passed. Returns whether the condition held. Never assert on timing: use a
    generous bound and wait for the condition. */
bool pumpMessagesUntil (const std::function<bool()>& condition, int timeoutMs = 10000);

/** Runs the message loop for about `durationMs`, delivering whatever is posted meanwhile. */
void pumpMessagesFor (int durationMs);

/** Runs the message loop until every message posted before the call has been delivered (the
    queue is first in, first out: a marker posted now arrives after them), at most `timeoutMs`.
    Returns whether the marker arrived. Messages those deliveries post in turn may still wait. */
bool pumpPostedMessages (int timeoutMs = 30000);

/** Keeps the message thread busy while it exists and the loop is pumped: a timer every
    millisecond whose callback works for half of one, so that another thread that holds the
    message thread gains it only between two callbacks, as beside a host's busy user interface.
    (A message that posts the next one would never let the loop return: the framework delivers
    its queue until it is empty.) Made and destroyed on the message thread. */
class BusyMessageThread
{
public:
    BusyMessageThread();
    ~BusyMessageThread();

    /** Callbacks so far. Any thread. */
    int deliveries() const noexcept;

    BusyMessageThread (const BusyMessageThread&) = delete;
    BusyMessageThread& operator= (const BusyMessageThread&) = delete;

private:
    class Work;
    std::unique_ptr<Work> mWork;
};
} // namespace pellix::test

#pragma once

#include <functional>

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
} // namespace pellix::test

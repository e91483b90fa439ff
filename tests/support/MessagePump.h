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
} // namespace pellix::test

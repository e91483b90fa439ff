/*
 * Measures one request run on the steady clock from construction and logs its duration once,
 * either on an explicit finish() or at destruction.
 */
#include "services/ZRTRequestTimer.h"

ZRTRequestTimer::ZRTRequestTimer (std::function<void (const juce::String&)> log)
    : mLog (std::move (log)), mStart (std::chrono::steady_clock::now())
{
}

ZRTRequestTimer::~ZRTRequestTimer()
{
    // Makes sure the duration is still logged when no explicit finish() came first.
    finish();
}

double ZRTRequestTimer::getElapsedMilliseconds() const
{
    return std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - mStart).count();
}

void ZRTRequestTimer::finish()
{
    if (mFinished)
        return;

    mFinished = true;

    if (mLog)
        mLog ("processed in " + juce::String (getElapsedMilliseconds(), 1) + "ms");
}

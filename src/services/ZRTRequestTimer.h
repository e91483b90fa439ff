#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <functional>

/** Times one request run and logs its duration once ("processed in 12.3ms"). */
class ZRTRequestTimer
{
public:
    /** `log` receives the finished line (without preamble). */
    explicit ZRTRequestTimer (std::function<void (const juce::String&)> log);
    ~ZRTRequestTimer();

    /** Logs the elapsed time; later calls do nothing. */
    void finish();

    double getElapsedMilliseconds() const;

private:
    std::function<void (const juce::String&)> mLog;
    std::chrono::steady_clock::time_point mStart;
    bool mFinished = false;

    JUCE_DECLARE_NON_COPYABLE (ZRTRequestTimer)
};

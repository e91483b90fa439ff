#pragma once

#include "ui/foundation/ZRTComponent.h"

/** The developer read-out of the processing load: a rounded bar with a percentage that fills and
    turns from purple to red as the load rises; a click lists the sample rate, block size and
    latency. It shows, measures and reacts only while the processor-profiling developer feature is
    on, and switches the measurement off when it goes.

    Message thread only. */
class ZRTCPUMeter : public ZRTComponent
{
public:
    /** Posted by the settings menu after it toggled the profiling developer feature. */
    static const juce::String PROCESSOR_PROFILING_CHANGED;

    explicit ZRTCPUMeter (ZRTProcessorInterface* processorInterface);
    ~ZRTCPUMeter() override;

    /** Reads the developer feature and applies it: measurement, per-frame reading, hover
        repaints. Entering the profiling state restarts the readings from 0. */
    void refreshProfilingState();

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void onVBlankCallback() override;
    void messageReceived (const ZRTMessage* message) override;

    bool isProfilingOn() const noexcept { return isProfiling; }
    float getCpuUsage() const noexcept { return cpuUsage; }

    /** The information menu: sample rate, block size and latency, all disabled. */
    juce::PopupMenu createInfoMenu() const;

    /** Purple up to 75 %, easing towards red up to 100 %, red from there. */
    static juce::Colour getBarColour (float level);
    /** The whole percentage followed by "%" (halves round up). */
    static juce::String getPercentageText (float level);
    /** "Latency: N samples (X.X ms)"; a sample rate that gives no finite time shows 0.0 ms. */
    static juce::String getLatencyText (int latencySamples, double sampleRate);

private:
    bool isProfiling = false;
    float cpuUsage = 0.0f;
    float lastDrawnUsage = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZRTCPUMeter)
};

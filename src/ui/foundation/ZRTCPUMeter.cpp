/*
 * Reads the processor-profiling developer feature from the global info and, while it is on,
 * switches the processor's CPU measurement, per-frame callbacks and hover repaints on; the
 * profiling-changed message re-reads it. Each frame polls the current usage and repaints only when
 * it moved noticeably. Paint draws the larger of the current reading and the one drawn last time,
 * as a clipped bar with a percentage. A click opens a menu of disabled information items, and
 * destruction switches the measurement off.
 */
#include "ui/foundation/ZRTCPUMeter.h"

#include "core/ZRTGlobalInfoInterface.h"
#include "definitions/ZRTInterfaceDefines.h"
#include "shell/ZRTProcessorProfiling.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>

namespace Colors = ZRTInterfaceDefines::Colors;

const juce::String ZRTCPUMeter::PROCESSOR_PROFILING_CHANGED { "PROCESSOR_PROFILING_CHANGED" };

namespace
{
/** The single-precision rational sine approximation of the framework's fast-math helpers. */
float fastSin (float x) noexcept
{
    const auto x2 = x * x;
    const auto numerator = -x * (-11511339840.0f + x2 * (1640635920.0f + x2 * (-52785432.0f + x2 * 479249.0f)));
    const auto denominator = 11511339840.0f + x2 * (277920720.0f + x2 * (3177720.0f + x2 * 18361.0f));
    return numerator / denominator;
}
} // namespace

ZRTCPUMeter::ZRTCPUMeter (ZRTProcessorInterface* processorInterface)
    : ZRTComponent (processorInterface)
{
    refreshProfilingState();
    listenToMessage (PROCESSOR_PROFILING_CHANGED);
}

ZRTCPUMeter::~ZRTCPUMeter()
{
    // Without this the processor would keep measuring after the meter that reads it has gone.
    if (mProcessorInterface != nullptr)
        mProcessorInterface->setCPUProfilingActive (false);
}

void ZRTCPUMeter::refreshProfilingState()
{
    auto* globalInfo = mProcessorInterface != nullptr ? mProcessorInterface->getGlobalInfo() : nullptr;
    const auto on = globalInfo != nullptr && globalInfo->getDevFeatureValue (ZRTProcessorProfiling::PROCESSOR_PROFILING_ID);

    // Only a change of state resets the readings, so a stale peak from earlier profiling is never
    // held over by the maximum in paint.
    if (on != isProfiling)
    {
        isProfiling = on;
        cpuUsage = 0.0f;
        lastDrawnUsage = 0.0f;
    }

    // Applied on every refresh, even without a change, so the processor always follows the
    // feature.
    if (mProcessorInterface != nullptr)
        mProcessorInterface->setCPUProfilingActive (on);

    setCallVBlankCallback (on);
    setRepaintsOnMouseActivity (on);
    repaint();
}

void ZRTCPUMeter::messageReceived (const ZRTMessage*)
{
    refreshProfilingState();
}

void ZRTCPUMeter::onVBlankCallback()
{
    const auto usage = mProcessorInterface != nullptr ? mProcessorInterface->getCurrentCPUUsage() : 0.0f;

    // Changes of 0.01 or less cause no repaint: 0.503 to 0.510 differs by 0.007 and is skipped.
    if (std::abs (cpuUsage - usage) <= 0.01f)
        return;

    cpuUsage = usage;
    repaint();
}

juce::Colour ZRTCPUMeter::getBarColour (float level)
{
    if (level >= 1.0f)
        return Colors::RED_100;

    if (level >= 0.75f)
    {
        // From 0.75 to 1 the angle runs from 0 to half pi, so the sine eases the mix from 0 to 1;
        // at 0.875 the angle is a quarter pi and the colour lies about 71 % of the way to red.
        const auto x = (level - 0.75f) * 4.0f * juce::MathConstants<float>::halfPi;
        return Colors::PURPS_200.interpolatedWith (Colors::RED_100, fastSin (x));
    }

    return Colors::PURPS_200;
}

juce::String ZRTCPUMeter::getPercentageText (float level)
{
    // Adding 0.5 before flooring rounds halves up: 0.125 gives 13 and 0.42 gives 42.
    return juce::String ((int) std::floor ((double) level * 100.0 + 1.5e-8 + 0.5)) + "%";
}

juce::String ZRTCPUMeter::getLatencyText (int latencySamples, double sampleRate)
{
    auto milliseconds = (double) latencySamples / sampleRate * 1000.0;

    // A sample rate of 0 gives an infinite or undefined time; otherwise 480 samples at 48000 Hz
    // show 10.0 ms.
    if (! std::isfinite (milliseconds))
        milliseconds = 0.0;

    return "Latency: " + juce::String (latencySamples) + " samples (" + juce::String (milliseconds, 1) + " ms)";
}

void ZRTCPUMeter::paint (juce::Graphics& g)
{
    if (! isProfiling)
        return;

    const juce::Graphics::ScopedSaveState state (g);
    const auto bounds = getLocalBounds().toFloat();

    juce::Path outline;
    outline.addRoundedRectangle (bounds, 4.0f);
    g.reduceClipRegion (outline);
    g.fillAll (Colors::MONO_800);

    // Keeping the previous reading means a single high reading still shows in the next paint
    // before the bar drops.
    const auto level = juce::jmax (cpuUsage, lastDrawnUsage);
    lastDrawnUsage = cpuUsage;

    g.setColour (getBarColour (level));
    // The clip set above keeps the bar inside the rounded outline, even for a level above 1.
    g.fillRect (bounds.withWidth (bounds.getWidth() * level));

    // This tint updates as the pointer moves only because hover repaints are switched on while
    // profiling.
    if (isMouseOver (false))
        g.fillAll (Colors::MONO_100.withAlpha ((juce::uint8) 0x1A));

    g.setFont (ZRTInterfaceDefines::Fonts::INTERTEXT_SM);
    g.setColour (Colors::MONO_100);
    g.drawText (getPercentageText (level), getLocalBounds(), juce::Justification::centred, true);
}

juce::PopupMenu ZRTCPUMeter::createInfoMenu() const
{
    auto* processor = mProcessorInterface != nullptr ? mProcessorInterface->getProcessor() : nullptr;
    const auto sampleRate = processor != nullptr ? processor->getSampleRate() : 0.0;
    const auto blockSize = processor != nullptr ? processor->getBlockSize() : 0;
    const auto latency = processor != nullptr ? processor->getLatencySamples() : 0;

    juce::PopupMenu menu;
    menu.addItem (1, "Sample rate: " + juce::String (juce::roundToInt (sampleRate)) + " Hz", false, false);
    menu.addItem (2, "Block size: " + juce::String (blockSize) + " samples", false, false);
    menu.addItem (3, getLatencyText (latency, sampleRate), false, false);
    return menu;
}

void ZRTCPUMeter::mouseDown (const juce::MouseEvent&)
{
    if (! isProfiling)
        return;

    // Nothing can be chosen. Once the menu closes the hover highlight is redrawn, unless the
    // meter went while the menu was open.
    createInfoMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (this),
                                    [safeThis = juce::Component::SafePointer<ZRTCPUMeter> (this)] (int) {
                                        if (safeThis != nullptr)
                                            safeThis->repaint();
                                    });
}

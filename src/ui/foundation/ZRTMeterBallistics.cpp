/*
 * Advances a left and a right meter channel by one display frame: each channel's peak is read from
 * the node's published meter slots, averaged, converted to decibels and approached by a fast and a
 * slow level, while a clip mark is lit and faded. updateLevels takes the frame length from the
 * global info and runs the same updateChannel step on each side through a Channel of references,
 * so every step writes straight back into the struct's members. needsRepaint is set whenever a
 * level or the clip mark changes.
 */
#include "ui/foundation/ZRTMeterBallistics.h"

#include "audio/graph/ZRTProcessorNodeBase.h"
#include "core/ZRTGlobalInfoInterface.h"

#include <cmath>

void ZRTMeterBallistics::setNodeCache (ZRTProcessorNodeBase* nodeToRead, const juce::String& leftKey, const juce::String& rightKey)
{
    node = nodeToRead;
    // Replaces any earlier keys with exactly one per channel.
    leftKeys = juce::StringArray (leftKey);
    rightKeys = juce::StringArray (rightKey);
}

void ZRTMeterBallistics::updateLevels()
{
    if (node == nullptr || processorInterface == nullptr)
        return;

    auto* globalInfo = processorInterface->getGlobalInfo();

    if (globalInfo == nullptr)
        return;

    // The steps assume exactly one call per frame interval.
    const auto frameSeconds = static_cast<float> (globalInfo->getFrameRateIntervalMilliseconds() / 1000.0);

    updateChannel ({ fastLevelLeft, slowLevelLeft, averageLeft, clipAlphaLeft, clipTimeLeft, leftKeys }, frameSeconds);
    updateChannel ({ fastLevelRight, slowLevelRight, averageRight, clipAlphaRight, clipTimeRight, rightKeys }, frameSeconds);
}

void ZRTMeterBallistics::resetLevels()
{
    fastLevelLeft = fastLevelRight = slowLevelLeft = slowLevelRight = minDecibels;
    clipTimeLeft = clipTimeRight = 1.0f;
    averageLeft = averageRight = 0.0f;
    clipAlphaLeft = clipAlphaRight = 0.0f;
    needsRepaint = true;
}

float ZRTMeterBallistics::readPeak (const juce::StringArray& keys) const
{
    auto peak = 0.0f;

    // Only the node's published slots are read: a key it does not publish reads as 0 and never
    // becomes an entry. A NaN leaves the peak as it was.
    for (const auto& key : keys)
        peak = juce::jmax (peak, node->getMeterValue (key));

    return peak;
}

// Moves half way toward the target, with a fall capped at maxFall. At 60 frames per second the
// fast cap is 1.5 dB: from 0 toward -60 the half step to -30 becomes -1.5. Rises are not capped:
// -60 toward 0 goes straight to -30.
float ZRTMeterBallistics::stepLevel (float level, float target, float maxFall) const
{
    auto next = (target + level) * 0.5f;

    if (next < level)
        next = juce::jmax (next, level - maxFall);

    return next < minDecibels ? minDecibels : juce::jmin (next, maxDecibels);
}

void ZRTMeterBallistics::updateChannel (Channel channel, float frameSeconds)
{
    const auto peak = readPeak (channel.keys);

    // A clip pins both levels at the top and restarts the fade one frame in, so the next frame
    // shows alpha 1 minus one frame.
    if (peak >= clipThreshold)
    {
        channel.clipAlpha = 1.0f;
        channel.clipTime = frameSeconds;
        channel.fastLevel = maxDecibels;
        channel.slowLevel = maxDecibels;
        needsRepaint = true;
        return;
    }

    if (channel.clipTime < 1.0f)
    {
        channel.clipAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - channel.clipTime);
        channel.clipTime += frameSeconds;
        needsRepaint = true;
    }
    else if (channel.clipAlpha != 0.0f)
    {
        // The fade's last step would leave a faint mark lit until the next clip.
        channel.clipAlpha = 0.0f;
        needsRepaint = true;
    }

    // Running average of the linear peak before the decibel conversion; zero or below maps to the
    // floor instead of the minus infinity from log10.
    channel.average = (peak + channel.average) * 0.5f;

    const auto target = channel.average > 0.0f
                            ? juce::jmax (minDecibels, 20.0f * std::log10 (channel.average))
                            : minDecibels;

    const auto fast = stepLevel (channel.fastLevel, target, fastFallDecibelsPerSecond * frameSeconds);
    const auto slow = stepLevel (channel.slowLevel, target, slowFallDecibelsPerSecond * frameSeconds);

    if (fast != channel.fastLevel || slow != channel.slowLevel)
    {
        channel.fastLevel = fast;
        channel.slowLevel = slow;
        needsRepaint = true;
    }
}

#pragma once

#include <juce_core/juce_core.h>

class ZRTComponent;
class ZRTProcessorInterface;
class ZRTProcessorNodeBase;

/** Turns the peak amplitudes a node publishes per processed block into meter levels in
    decibels, one step per display frame, for a left and a right channel: a fast and a slow level
    that rise by half the remaining distance per frame and fall at limited speeds, and a clip
    mark that lights at full scale and fades out over one second.

    The owner builds it in place (`{ .processorInterface = ..., .owner = this }`), calls
    `updateLevels` once per display frame and repaints when `needsRepaint` is set. Message thread
    only. The levels are read from the node's published meter slots, which the audio thread
    overwrites after every block; any value of the last frame will do. */
struct ZRTMeterBallistics
{
    /** Stores the node and the one key per channel whose published peaks are read. */
    void setNodeCache (ZRTProcessorNodeBase* nodeToRead, const juce::String& leftKey, const juce::String& rightKey);

    /** One frame of ballistics; nothing happens while no node is set. */
    void updateLevels();

    /** Back to silence: both levels of each channel at the floor, no clip mark, `needsRepaint`
        set. For owners that stop reading while hidden. */
    void resetLevels();

    ZRTProcessorInterface* processorInterface = nullptr;
    float minDecibels = -60.0f;
    float maxDecibels = 0.0f;
    /** Linear peak at or above which a channel counts as clipping. */
    float clipThreshold = 1.0f;
    float fastLevelLeft = -60.0f, fastLevelRight = -60.0f;
    float slowLevelLeft = -60.0f, slowLevelRight = -60.0f;
    float averageLeft = 0.0f, averageRight = 0.0f;
    float clipAlphaLeft = 0.0f, clipAlphaRight = 0.0f;
    /** Seconds since the last clip; 1 or more: no fade in progress. */
    float clipTimeLeft = 1.0f, clipTimeRight = 1.0f;
    juce::StringArray leftKeys {}, rightKeys {};
    ZRTProcessorNodeBase* node = nullptr;
    ZRTComponent* owner = nullptr;
    bool needsRepaint = true;

    /** Falls are limited to these speeds, whatever the frame rate. */
    static constexpr float fastFallDecibelsPerSecond = 90.0f;
    static constexpr float slowFallDecibelsPerSecond = 45.0f;

private:
    struct Channel
    {
        float& fastLevel;
        float& slowLevel;
        float& average;
        float& clipAlpha;
        float& clipTime;
        const juce::StringArray& keys;
    };

    void updateChannel (Channel channel, float frameSeconds);
    float readPeak (const juce::StringArray& keys) const;
    float stepLevel (float level, float target, float maxFall) const;
};
